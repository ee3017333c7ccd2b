// The cloud field's per-tick and per-build costs, each against the plainest
// loop that does the same amount of work.
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/clouds.h"
#include "effects/shadows.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// The default field (128 × 128 cells, two particles a cloud cell) at the
// highest density, so every one of the 32 768 particles exists.
struct DefaultField {
  engine::Engine e;
  engine::SceneObject* object;
  effects::Clouds* clouds;
  engine::ParticleSystem* particles;
  effects::Shadows* shadows;

  explicit DefaultField(bool withShadow) {
    engine::Log::setStderr(false);  // dense repaints log a line each
    object = &e.scene().create("Clouds");
    particles = &object->addComponent<engine::ParticleSystem>();
    clouds = &object->addComponent<effects::Clouds>();
    clouds->show_gui = false;
    clouds->density = 1;
    clouds->quality = 1000;
    shadows = nullptr;
    if (withShadow) {
      engine::SceneObject& child = e.scene().create("Shadow", object);
      child.addComponent<engine::Projector>();
      shadows = &child.addComponent<effects::Shadows>();
    }
    e.frame(kFrame);
  }
};

void BM_CloudDriftTick(benchmark::State& state) {
  DefaultField f(true);
  engine::TimeState& time = f.e.timeState();
  for (auto _ : state) {
    time.time += effects::Clouds::kTickInterval;
    f.clouds->UpdateOldps();
    benchmark::DoNotOptimize(f.particles->particles().data());
    benchmark::ClobberMemory();
  }
  state.counters["particles"] = static_cast<double>(f.particles->particleCount());
}
BENCHMARK(BM_CloudDriftTick);

// The same particles in one array, moved and renewed by a bare loop.
void BM_CloudDriftTick_Baseline(benchmark::State& state) {
  DefaultField f(false);
  std::vector<engine::Particle> particles = f.particles->particles();
  const float step = f.clouds->speed_k * static_cast<float>(effects::Clouds::kTickInterval);
  for (auto _ : state) {
    for (engine::Particle& p : particles) {
      p.position.z += step;
      if (p.remainingLifetime < 0.05f * p.startLifetime) p.remainingLifetime = p.startLifetime;
    }
    benchmark::DoNotOptimize(particles.data());
    benchmark::ClobberMemory();
  }
  state.counters["particles"] = static_cast<double>(particles.size());
}
BENCHMARK(BM_CloudDriftTick_Baseline);

void BM_ShadowRepaint(benchmark::State& state) {
  DefaultField f(true);
  f.clouds->density = 0.3f;  // the default placement: circles inside the border
  f.shadows->SetNoise();
  for (auto _ : state) {
    f.shadows->ApplyTexture();
    benchmark::DoNotOptimize(f.shadows->noiseTex->rgba.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShadowRepaint);

// A plain fill of a texture of the same size.
void BM_ShadowRepaint_Baseline(benchmark::State& state) {
  engine::Texture tex(256, 256);
  std::vector<engine::Color> pix(256 * 256);
  float g = 0.5f;
  for (auto _ : state) {
    for (engine::Color& c : pix) c = {g, g, g, 1};
    for (size_t i = 0; i < pix.size(); ++i) {
      const auto v = static_cast<uint8_t>(pix[i].r * 255);
      tex.rgba[i * 4] = tex.rgba[i * 4 + 1] = tex.rgba[i * 4 + 2] = v;
      tex.rgba[i * 4 + 3] = 255;
    }
    g = g > 0.9f ? 0.5f : g + 0.01f;
    benchmark::DoNotOptimize(tex.rgba.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShadowRepaint_Baseline);

}  // namespace
