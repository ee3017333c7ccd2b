#include "effects/spark_burst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"

namespace effects {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDrag = 0.9f;         // share of its speed a spark loses per second in the air
constexpr float kFadeSeconds = 0.6f;  // the last part of a spark's life, fading out

// A fixed spread in [0, 1) for spark `i` and property `salt`: the burst looks
// the same every time and leaves the game's random stream alone, which the
// scenario traces depend on.
float spread(uint32_t i, uint32_t salt) {
  uint32_t h = i * 747796405u + salt * 2891336453u + 1u;
  h = ((h >> ((h >> 28u) + 4u)) ^ h) * 277803737u;
  h = (h >> 22u) ^ h;
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

void SparkBurst::onEnable() {
  auto* system = object().getComponent<engine::ParticleSystem>();
  if (!system) return;
  const engine::Vec3 centre = transform().position();
  const float climb = std::sqrt(2 * kGravity * std::max(height, 0.5f));
  std::vector<engine::Particle> burst(static_cast<size_t>(std::max(sparks, 0)));
  for (size_t n = 0; n < burst.size(); ++n) {
    const auto i = static_cast<uint32_t>(n);
    engine::Particle& p = burst[n];
    const float angle = 2 * engine::kPi * spread(i, 1);
    const float out = outward * (0.25f + 0.75f * spread(i, 2));
    const engine::Vec3 across{std::cos(angle), 0, std::sin(angle)};
    p.position = centre + across * (0.8f * spread(i, 3)) + engine::Vec3{0, 0.3f, 0};
    p.velocity = across * out + engine::Vec3{0, climb * (0.55f + 0.45f * spread(i, 4)), 0};
    p.size = size * (0.55f + 0.45f * spread(i, 5));
    p.color = colours.empty() ? engine::Color32{} : colours[n % colours.size()];
    p.startLifetime = p.remainingLifetime = lifetime * (0.65f + 0.35f * spread(i, 6));
    p.rotation = 360 * spread(i, 7);
    p.randomSeed = i;
  }
  system->maxParticles = std::max(system->maxParticles, sparks);
  system->setParticles(burst);
}

void SparkBurst::update() {
  auto* system = object().getComponent<engine::ParticleSystem>();
  if (!system) return;
  const float dt = engine::Time::deltaTime();
  const float keep = std::max(0.0f, 1 - kDrag * dt);
  for (engine::Particle& p : system->particles()) {
    if (!(p.remainingLifetime > 0)) continue;
    p.velocity = p.velocity * keep - engine::Vec3{0, kGravity * dt, 0};
    p.color.a =
        static_cast<uint8_t>(std::lround(255 * std::clamp(p.remainingLifetime / kFadeSeconds, 0.0f, 1.0f)));
  }
}

}  // namespace effects
