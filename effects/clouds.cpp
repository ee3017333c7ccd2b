/*
 * Turns a grid of noise scores into a field of cloud particles and drifts that field along z in
 * fixed ticks. Starting works in a strict order, as each step reads the one before: threshold and
 * speed, then cell scores, then particles, and last the drift routine. Base colours and sizes are
 * kept in arrays that run parallel to the particle list, so the darkness, transparency and size
 * sliders can be re-applied without a rebuild. Density and speed changes do rebuild, from the same
 * scores and at the distance already drifted.
 */
#include "effects/clouds.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "effects/effects_operations.h"
#include "engine/base/noise.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/graphics_quality.h"
#include "engine/render/particle_system.h"

namespace effects {
namespace {

using engine::Random;
using engine::Vec3;

// The clamp matters for the densest cells: a score above 1 gives a t above 1, which would
// otherwise push colours past their limits.
float lerp01(float a, float b, float t) { return a + (b - a) * engine::clamp01(t); }

// Uniform inside the unit sphere: points of the enclosing cube, the ones outside refused.
Vec3 insideUnitSphere() {
  // The sphere fills about 52% of the cube, so a point takes about two rounds on average.
  for (;;) {
    const float x = Random::range(-1.0f, 1.0f);
    const float y = Random::range(-1.0f, 1.0f);
    const float z = Random::range(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
  }
}

}  // namespace

// On the first enable built_ is still false and start launches the routine itself; without the
// test two drift routines would run side by side.
void Clouds::onEnable() {
  // Switching the object off ends its routines; the drift goes on when it is back.
  if (built_) startRoutine(driftTicks());
}

void Clouds::start() {
  treshold = treshold_old = 1 - density;
  particle_creation_k_value = 10 * density;

  // Negative sizes count as zero, and the product is formed in size_t so large grids do not
  // overflow an int. The defaults give 128 x 128 x 2 = 32768 slots.
  const size_t total = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * std::max(depth, 0);
  Rand.assign(total, Vec3{});
  Colors.assign(total, engine::Color{});
  cls_size.assign(total, 0.0f);
  noise = std::make_shared<NoiseGrid>(width, height);

  engine::ParticleSystem& ps = particleSystem();
  ps.maxParticles = 1000000;
  ps.startRotation = Random::range(0.0f, 360.0f);

  randomSeed_x = Random::range(1, 1000);
  randomSeed_y = Random::range(1, 1000);
  xOrg += static_cast<float>(randomSeed_x);
  yOrg += static_cast<float>(randomSeed_y);

  // The speed rule may replace clouds_lifetime, which Createps reads, so it comes first.
  CalcSpeed();
  CalcNoise();
  Createps();

  built_ = true;
  startRoutine(driftTicks());
}

engine::Routine Clouds::driftTicks() {
  // Ticks keep to a fixed grid of game time, one a frame at most, so a frame
  // that runs late does not push every later tick back.
  constexpr double kSlack = 1e-6;  // a tick due on a frame boundary is not put off a frame by rounding
  double next = engine::Time::time() + kTickInterval;
  for (;;) {
    co_await engine::seconds(next - engine::Time::time() - kSlack);
    UpdateOldps();
    const double now = engine::Time::time();
    // Skips the grid points a late frame has missed. A tick due at 0.05 that runs at 0.12 moves
    // next past 0.10 to 0.15; the single tick covers the whole gap because it moves by elapsed
    // time.
    do {
      next += kTickInterval;
    } while (next <= now + kSlack);
  }
}

void Clouds::CalcSpeed() {
  // With the panel on, faster days mean shorter lives and a drift that grows with the square: day
  // speed 2 gives a lifetime of 3 s and a factor of 2, which at scale 20 is 40 units per second.
  if (show_gui) {
    clouds_lifetime = lifetime_base / day_speed;
    speed_k_value = day_speed * day_speed * 0.5f;
  }
  speed_k = speed_k_value * clouds_scale;
}

void Clouds::CalcNoise() {
  NoiseGrid& grid = *noise;
  const float s = scale;
  for (int z = 0; z < grid.height(); ++z) {
    for (int x = 0; x < grid.width(); ++x) {
      const float u = (static_cast<float>(x) + xOrg) / static_cast<float>(width);
      const float v = (static_cast<float>(z) + yOrg) / static_cast<float>(height);
      // Each octave doubles the frequency and halves the weight, adding finer detail to the broad
      // shapes. Dividing by the grid size makes the grid span `scale` noise units however many
      // cells it has.
      grid(x, z) = engine::perlinNoise(u * s, v * s) + 0.5f * engine::perlinNoise(2 * u * s, 2 * v * s) +
                   0.25f * engine::perlinNoise(4 * u * s, 4 * v * s) +
                   0.125f * engine::perlinNoise(8 * u * s, 8 * v * s) - 0.3f;
    }
  }
}

void Clouds::Createps() {
  engine::ParticleSystem& ps = particleSystem();
  const NoiseGrid& grid = *noise;
  const int layers = std::max(depth, 0);
  const size_t total = static_cast<size_t>(grid.width()) * grid.height() * layers;
  if (Rand.size() != total) {  // the grid or the depth changed since start
    Rand.resize(total);
    Colors.resize(total);
    cls_size.resize(total);
  }

  // Starting from the live particles keeps whatever fields the loop below does not set.
  std::vector<engine::Particle> buffer(total);
  const auto& current = ps.particles();
  std::copy_n(current.begin(), std::min(current.size(), total), buffer.begin());

  const float k = particle_creation_k_value;
  // A cell passes when a draw from 0 to passRange is below 10, a chance of sqrt(quality) / k, at
  // most 1. At quality 10, density 0.3 gives a range of 9.5 and every eligible cell passes;
  // density 1 gives 31.6 and about a third do.
  const float passRange = 10 * k / std::sqrt(static_cast<float>(quality));
  const float sizeFactor = clouds_size * 2 * std::pow(k, 0.4f);
  const float fieldLength = clouds_scale * static_cast<float>(height);
  const float life = clouds_lifetime;
  const Vec3 origin = transform().position();

  size_t count = 0;
  for (int x = 0; x < grid.width(); ++x) {
    for (int z = 0; z < grid.height(); ++z) {
      const float n = grid(x, z);
      if (n < treshold) continue;
      if (Random::range(0.0f, passRange) >= 10) continue;
      for (int d = 0; d < layers; ++d) {
        // count grows only for accepted cells, so the particles, Colors, cls_size and Rand stay
        // packed and share one index.
        const size_t i = count + static_cast<size_t>(d);
        engine::Particle& p = buffer[i];
        // Density 0 puts the threshold at 1 and would divide by zero; such a field is all base height.
        const float t = treshold < 1 ? (n - treshold) / (1 - treshold) : 0.0f;
        const float dark = lerp01(0, darkness_max, t);
        const float a = lerp01(0.6f, Random::range(0.1f, 0.6f), t);

        const float f = Random::range(3.0f, 5.0f);
        // Below a score of 0.6 the size stops shrinking; 0.36 is 0.6 squared, so the two branches
        // meet without a jump.
        const float size = n > 0.6f ? f * n * n * sizeFactor : f * 0.36f * sizeFactor;
        p.size = size;
        cls_size[i] = size;

        Colors[i] = {1 - dark, 1 - dark, 1 - dark, a};
        p.color = engine::Color32::from(Colors[i]);

        Rand[i] = insideUnitSphere() / 2;

        // Adding the drift so far keeps a rebuilt field from jumping back to its start. One
        // subtraction is enough, since the drift is below one field length and the cell offset at
        // most half of one.
        float zc = distance_covered + clouds_scale * static_cast<float>(z - height / 2);
        if (zc > fieldLength) zc -= fieldLength;
        const float q = Random::range(0.0f, 1.0f);
        // Height is scaled by t, so cells at the threshold lie flat and dense ones billow. With
        // depth 2 and scale 20 the layers span -40 to 0 and 0 to 40, times t.
        p.position = origin +
                     Vec3{clouds_scale * static_cast<float>(x - width / 2),
                          2 * clouds_scale * (q + static_cast<float>(d - depth / 2)) * t, zc} +
                     Rand[i];

        p.startLifetime = Random::range(2 * life / 3, 4 * life / 3);
        // Random ages keep the particles from all reaching renewal on the same tick.
        p.remainingLifetime = lerp01(0.1f, p.startLifetime, Random::range(0.0f, 1.0f));

        p.randomSeed = static_cast<uint32_t>(Random::range(0, 6));
        p.rotation = Random::range(-180.0f, 180.0f);
      }
      count += static_cast<size_t>(layers);
    }
  }

  tellShadow("SetNoise");
  tellShadow("SetSpeed");
  ps.setParticles(std::span<const engine::Particle>(buffer.data(), count));
  // The buffer holds base colours and sizes, so both sliders must be re-applied, and only after
  // setParticles, because these calls edit the live particles.
  ChangeColor();
  ChangeSize();
}

void Clouds::UpdateOldps() {
  const float now = static_cast<float>(engine::Time::time());
  delta_t = now - old_t;
  old_t = now;

  // A lower graphics quality draws a thinner field; the simulation is the same.
  particleSystem().drawShare = engine::cloudDensityFactor();
  std::vector<engine::Particle>& particles = particleSystem().particles();

  const float fieldLength = clouds_scale * static_cast<float>(height);
  distance_covered += speed_k * delta_t;
  if (distance_covered >= fieldLength) distance_covered -= fieldLength;
  tellShadow("SetDistance");

  const float step = speed_k * delta_t;
  const float farEdge = transform().position().z + clouds_scale * static_cast<float>(height) / 2;
  for (engine::Particle& p : particles) {
    p.position.z += step;
    // Renews a particle in the last 5% of its life, since nothing else replaces it. One past the
    // far edge is sent back a field length only at this moment, so it can overrun the edge for the
    // rest of its current life.
    if (p.remainingLifetime < 0.05f * p.startLifetime) {
      p.remainingLifetime = p.startLifetime;
      if (p.position.z > farEdge) {
        p.position.z -= fieldLength;
        p.remainingLifetime = p.startLifetime;
      }
    }
  }
}

void Clouds::ChangeColor() {
  std::vector<engine::Particle>& particles = particleSystem().particles();
  // Colors has a slot for every possible particle, usually more than there are live ones; the
  // shorter length bounds the loop.
  const size_t n = std::min(particles.size(), Colors.size());
  for (size_t i = 0; i < n; ++i) {
    const engine::Color& c = Colors[i];
    // Always worked out from the base colour, so repeated calls do not add up: a base grey of 0.55
    // with darkness 0.2 gives 0.35 each time.
    particles[i].color = engine::Color32::from(
        {c.r - darkness_extra, c.g - darkness_extra, c.b - darkness_extra, c.a + transparency_extra});
  }
}

void Clouds::ChangeSize() {
  std::vector<engine::Particle>& particles = particleSystem().particles();
  const size_t n = std::min(particles.size(), cls_size.size());
  for (size_t i = 0; i < n; ++i) particles[i].size = cls_size[i] * cloud_size_extra;
}

void Clouds::DensitySlider(float value) {
  if (std::isnan(value)) return;
  // Rounds up to whole tenths: 3.2 becomes density 0.4 and threshold 0.6.
  density = std::ceil(std::clamp(value, 1.0f, 10.0f)) / 10;
  treshold = 1 - density;
  particle_creation_k_value = 10 * density;
  // The panel calls this on every pass, so the costly rebuild is kept for a threshold that really
  // changed.
  if (treshold != treshold_old) {
    treshold_old = treshold;
    Createps();
  }
}

void Clouds::DarknessSlider(float value) {
  if (std::isnan(value)) return;
  darkness_extra = std::clamp(value, 0.0f, 1.0f);
  if (darkness_extra != darkness_extra_old) {
    darkness_extra_old = darkness_extra;
    ChangeColor();
  }
}

void Clouds::TransparencySlider(float value) {
  if (std::isnan(value)) return;
  transparency_extra = std::clamp(value, -0.5f, 0.5f);
  if (transparency_extra != transparency_extra_old) {
    transparency_extra_old = transparency_extra;
    ChangeColor();
    tellShadow("ChangeShadow_transparency");
  }
}

void Clouds::SizeSlider(float value) {
  if (std::isnan(value)) return;
  cloud_size_extra = std::clamp(value, 0.5f, 2.0f);
  if (cloud_size_extra != cloud_size_extra_old) {
    cloud_size_extra_old = cloud_size_extra;
    ChangeSize();
  }
}

void Clouds::SpeedSlider(float value) {
  if (std::isnan(value)) return;
  day_speed = std::ceil(std::clamp(value, 1.0f, 10.0f));
  // day_speed_old starts at 0, below the slider's range, so the first pass rebuilds once. The
  // rebuild is needed because lifetimes are written into the particles there.
  if (day_speed != day_speed_old) {
    day_speed_old = day_speed;
    CalcSpeed();
    Createps();
  }
}

// Sending the fields through the slider methods clamps and applies values that were set directly,
// without a drag.
void Clouds::PanelPass() {
  DensitySlider(std::ceil(density * 10));
  DarknessSlider(darkness_extra);
  TransparencySlider(transparency_extra);
  SizeSlider(cloud_size_extra);
  SpeedSlider(std::ceil(day_speed));
}

void Clouds::onGui(engine::GuiPass pass) {
  if (!show_gui) return;
  // The sliders are drawn once a frame, in the paint pass, when the
  // immediate-mode layer has a frame open; every pass applies them.
  const ImGuiContext* gui = ImGui::GetCurrentContext();
  // Dear ImGui widgets may only be submitted between NewFrame and the end of the frame, and there
  // may be no context at all; then the values are applied without drawing.
  if (pass == engine::GuiPass::Paint && gui && gui->WithinFrameScope) {
    drawPanel();
  } else {
    PanelPass();
  }
}

void Clouds::drawPanel() {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({800, 70});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::Begin("##CloudsPanel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav);
  // Keeps the slider ids of several Clouds objects apart, as their panels share one window name.
  ImGui::PushID(this);
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 1));
  // A label in (x, 25, 200, 20) over a slider in (x, 45, 130, 20), window pixels.
  auto column = [](float x, const char* label, const char* id, float value, float lo, float hi) {
    ImGui::SetCursorPos({x, 25});
    ImGui::TextUnformatted(label);
    ImGui::SetCursorPos({x, 45});
    ImGui::SetNextItemWidth(130);
    // Edits the lambda's own copy; the field changes only through the slider method that receives
    // the returned value.
    ImGui::SliderFloat(id, &value, lo, hi, "", ImGuiSliderFlags_AlwaysClamp);
    return value;
  };
  const float densityValue = column(10, "Clouds Density:", "##density", std::ceil(density * 10), 1, 10);
  DensitySlider(densityValue);
  const float darknessValue = column(150, "Clouds Darkness:", "##darkness", darkness_extra, 0, 1);
  DarknessSlider(darknessValue);
  const float transparencyValue =
      column(300, "Clouds Transparency:", "##transparency", transparency_extra, -0.5f, 0.5f);
  TransparencySlider(transparencyValue);
  const float sizeValue = column(450, "Clouds Size:", "##size", cloud_size_extra, 0.5f, 2);
  SizeSlider(sizeValue);
  const float speedValue = column(600, "Clouds Speed and lifetime:", "##speed", std::ceil(day_speed), 1, 10);
  SpeedSlider(speedValue);
  ImGui::PopStyleColor();
  ImGui::PopID();
  ImGui::End();
  ImGui::PopStyleVar();
}

void Clouds::tellShadow(std::string_view message) {
  // An object without a Shadow child is fine: the message is dropped.
  if (engine::SceneObject* shadow = object().findChild("Shadow")) sendMessage(*shadow, message);
}

engine::ParticleSystem& Clouds::particleSystem() {
  if (auto* ps = object().getComponent<engine::ParticleSystem>()) return *ps;
  return object().addComponent<engine::ParticleSystem>();
}

}  // namespace effects
