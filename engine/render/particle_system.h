// Particles as plain data: a set that its owner writes directly, aged every
// frame. There is no emitter; whoever owns the system builds its particles.
// The OpenGL renderer draws the live ones instanced, as camera-facing quads;
// nothing here depends on it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

// A colour with 8 bits a channel, as particles are drawn.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;

  constexpr bool operator==(const Color32&) const = default;
  // Each channel clamped to 0..1, then scaled to 0..255 and rounded; not-a-number gives 0.
  static Color32 from(Color c);
  Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct Particle {
  Vec3 position{};              // world units, world space
  Vec3 velocity{};              // world units per second of game time
  float size = 1;               // world units, the same on all three axes
  Color32 color{};              // start colour
  float startLifetime = 1;      // s of game time
  float remainingLifetime = 1;  // s of game time; at 0 the particle is spent and not drawn
  float rotation = 0;           // degrees about the view axis
  uint32_t randomSeed = 0;      // picks a variant (sheet frame, noise phase) per particle
};

// Every frame, before the fixed steps, each particle moves by its velocity
// and its remaining lifetime runs down by the frame's game time. A spent
// particle stays in the set, at its index, until its owner renews or replaces
// it: owners that keep data per particle index rely on the order never changing.
class ParticleSystem : public Component {
 public:
  int maxParticles = 1000;  // setParticles keeps at most this many
  float startRotation =
      0;  // degrees; the system's setting for new particles (owners set each particle's own)
  // Share of the particles drawn, 0..1, picked evenly through the list and the
  // same ones every frame: a lighter field at a lower graphics quality.
  float drawShare = 1;

  std::vector<Particle>& particles() { return particles_; }
  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Replaces the whole set, keeping the first maxParticles entries.
  void setParticles(std::span<const Particle> particles);
  // Moves and ages every particle by `dt` seconds; spent ones stay at 0.
  void advance(float dt);

  ~ParticleSystem() override;

 protected:
  void attached() override;
  void detached() override;

 private:
  std::vector<Particle> particles_;
  class ParticleSimulation* simulation_ = nullptr;
};

// Ages the particle systems of active objects once a frame, at frame start.
// One of the engine's standard systems.
class ParticleSimulation : public System {
 public:
  explicit ParticleSimulation(Engine& engine) : engine_(&engine) {}
  static ParticleSimulation& of(Engine& engine);

  void frameStart() override;

  void add(ParticleSystem& system);
  void remove(ParticleSystem& system);

 private:
  Engine* engine_;
  std::vector<ParticleSystem*> systems_;
};

}  // namespace engine
