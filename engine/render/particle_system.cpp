/*
 * Moves and ages particles, and keeps the list of systems this is done for each frame. A system
 * enters the list when attached and leaves it when detached or destroyed. The list holds plain
 * pointers and owns nothing, so a system must leave it before its memory goes.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

Color32 Color32::from(Color c) {
  auto channel = [](float v) {
    // Not-a-number is caught first because lround has no defined result for it; 0.5 gives 127.5,
    // rounded to 128.
    return static_cast<uint8_t>(std::isnan(v) ? 0 : std::lround(clamp01(v) * 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void ParticleSystem::setParticles(std::span<const Particle> particles) {
  // A negative maxParticles is raised to 0 before the cast, which would otherwise turn it into a
  // huge limit.
  const size_t keep = std::min(particles.size(), static_cast<size_t>(std::max(maxParticles, 0)));
  particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(keep));
}

void ParticleSystem::advance(float dt) {
  for (Particle& p : particles_) {
    p.position += p.velocity * dt;
    p.remainingLifetime = std::max(p.remainingLifetime - dt, 0.0f);
  }
}

ParticleSystem::~ParticleSystem() {
  if (simulation_) simulation_->remove(*this);
}

void ParticleSystem::attached() {
  // A second entry in the list would advance the particles twice a frame.
  if (simulation_) return;
  simulation_ = &ParticleSimulation::of(object().scene().engine());
  simulation_->add(*this);
}

void ParticleSystem::detached() {
  if (simulation_) simulation_->remove(*this);
  simulation_ = nullptr;
}

ParticleSimulation& ParticleSimulation::of(Engine& engine) {
  return engine.require<ParticleSimulation>("particle simulation");
}

void ParticleSimulation::frameStart() {
  const float dt = engine_->timeState().deltaTime;
  for (ParticleSystem* s : systems_)
    if (s->object().activeInHierarchy()) s->advance(dt);
}

void ParticleSimulation::add(ParticleSystem& system) { systems_.push_back(&system); }

void ParticleSimulation::remove(ParticleSystem& system) { std::erase(systems_, &system); }

}  // namespace engine
