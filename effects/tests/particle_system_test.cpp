/*
 * Checks how colours become bytes and how a particle system treats its list over time. Each
 * simulation test builds its own engine, fills a system through setParticles and, where ageing
 * matters, advances the clock with runFor before reading particles() back. Positions in that list
 * carry meaning: the assertions look particles up by index, so the order given must survive both
 * ageing and truncation.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects_test_support.h"
#include "engine/core/time.h"

namespace effects {
namespace {

using engine::Color;
using engine::Color32;
using engine::Particle;
using engine::ParticleSystem;

struct ColourCase {
  Color in;
  Color32 out;
};

class Color32Test : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Color32Test, ClampsAndRounds) { EXPECT_EQ(Color32::from(GetParam().in), GetParam().out); }

// Each channel is clamped to 0..1, scaled by 255 and rounded to nearest: 0.55 gives 140.25 and so
// 140, while 0.002 gives 0.51 and so 1. NaN has to come out as 0.
INSTANTIATE_TEST_SUITE_P(Rows, Color32Test,
                         ::testing::Values(ColourCase{{1, 1, 1, 0.6f}, {255, 255, 255, 153}},
                                           ColourCase{{-0.2f, 1.3f, 0.5f, 0}, {0, 255, 128, 0}},
                                           ColourCase{{0.55f, 0.002f, 0.998f, 1}, {140, 1, 254, 255}},
                                           ColourCase{{NAN, 0, 0, 1}, {0, 0, 0, 255}}));

TEST(ParticleSystemTest, ParticlesAgeAndMoveInGameTimeAndSpentOnesKeepTheirPlace) {
  engine::Engine e;
  engine::SceneObject& o = e.scene().create("Sky");
  ParticleSystem& ps = o.addComponent<ParticleSystem>();
  Particle a;
  a.velocity = {0, 0, 6};
  a.startLifetime = a.remainingLifetime = 1;
  Particle b;
  b.startLifetime = b.remainingLifetime = 0.05f;
  b.position = {3, 0, 0};
  const Particle both[] = {a, b};
  ps.setParticles(both);
  engine::Time::setTimeScale(0.5f);
  e.runFor(0.5);  // a quarter of a second of game time
  ASSERT_EQ(ps.particleCount(), 2);
  // A quarter second leaves 0.75 of the first lifetime and moves it 6 × 0.25 = 1.5 along z. The
  // second runs out after 0.05 s, stops at exactly 0 and still occupies index 1.
  EXPECT_NEAR(ps.particles()[0].remainingLifetime, 0.75, 1e-4);
  EXPECT_NEAR(ps.particles()[0].position.z, 1.5, 1e-4);
  EXPECT_EQ(ps.particles()[1].remainingLifetime, 0);
  EXPECT_EQ(ps.particles()[1].position.x, 3);
}

TEST(ParticleSystemTest, SwitchedOffObjectsDoNotAge) {
  engine::Engine e;
  engine::SceneObject& o = e.scene().create("Sky");
  ParticleSystem& ps = o.addComponent<ParticleSystem>();
  Particle a;
  a.remainingLifetime = 1;
  ps.setParticles(std::span<const Particle>(&a, 1));
  o.setActive(false);
  e.runFor(0.5);
  EXPECT_EQ(ps.particles()[0].remainingLifetime, 1);
}

TEST(ParticleSystemTest, SetParticlesKeepsAtMostTheMaximum) {
  engine::Engine e;
  ParticleSystem& ps = e.scene().create("Sky").addComponent<ParticleSystem>();
  ps.maxParticles = 3;
  std::vector<Particle> many(5);
  // The rotation serves as a label: finding 2 at index 2 shows that the first three were kept, in
  // order.
  for (size_t i = 0; i < many.size(); ++i) many[i].rotation = static_cast<float>(i);
  ps.setParticles(many);
  ASSERT_EQ(ps.particleCount(), 3);
  EXPECT_EQ(ps.particles()[2].rotation, 2);
  // A negative maximum has to behave as zero and empty the list.
  ps.maxParticles = -1;
  ps.setParticles(many);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystemTest, DestroyedSystemsLeaveTheSimulationAndTheOthersGoOn) {
  engine::Engine e;
  engine::SceneObject& doomed = e.scene().create("Doomed");
  doomed.addComponent<ParticleSystem>().setParticles(std::vector<Particle>(4));
  ParticleSystem& kept = e.scene().create("Kept").addComponent<ParticleSystem>();
  Particle a;
  a.remainingLifetime = 1;
  kept.setParticles(std::span<const Particle>(&a, 1));
  e.scene().destroy(doomed);
  e.runFor(0.5);  // a dangling entry would be touched here; the sanitizer run would stop
  EXPECT_NEAR(kept.particles()[0].remainingLifetime, 0.5, 1e-4);
}

}  // namespace
}  // namespace effects
