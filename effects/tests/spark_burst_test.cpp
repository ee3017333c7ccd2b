/*
 * Runs the spark burst on a live engine and checks its course through time and its repeatability.
 * The fixture builds an inactive object holding a particle system and the burst behaviour;
 * switching the object on stands for the arrival. The tests then step the engine and read the
 * particles directly, without drawing anything.
 */
#include "effects/spark_burst.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"

namespace effects {
namespace {

struct Burst {
  engine::Engine e;
  engine::SceneObject* object = nullptr;
  engine::ParticleSystem* particles = nullptr;

  // The object is switched off before the components are added, so the burst cannot start until a
  // test activates it.
  Burst() {
    object = &e.scene().create("shashka");
    object->transform.setPosition({10, 5, 0});
    object->setActive(false);
    particles = &object->addComponent<engine::ParticleSystem>();
    object->addComponent<SparkBurst>();
  }
  float lowest() const {
    // With no particles this stays at 1e9 and would pass a "higher than" check, so a test should
    // also confirm that sparks exist.
    float y = 1e9f;
    for (const engine::Particle& p : particles->particles()) y = std::min(y, p.position.y);
    return y;
  }
  int alive() const {
    int n = 0;
    for (const engine::Particle& p : particles->particles()) n += p.remainingLifetime > 0;
    return n;
  }
};

TEST(SparkBurstTest, SparksRiseFromTheBayFallBackAndGoOut) {
  Burst b;
  b.e.runFor(0.5);
  EXPECT_EQ(b.particles->particleCount(), 0) << "nothing before the arrival";
  b.object->setActive(true);
  // No frame runs between the activation and this check, so the whole burst must be thrown inside
  // setActive itself.
  ASSERT_EQ(b.particles->particleCount(), 140);
  b.e.runFor(0.5);
  EXPECT_GT(b.lowest(), 5.3f) << "every spark on its way up";
  EXPECT_EQ(b.alive(), 140);
  float rising = 0;
  for (const engine::Particle& p : b.particles->particles()) rising += p.velocity.y;
  EXPECT_GT(rising, 0);
  // Brings the time since the arrival to 2 s; the last run below brings it to 4 s.
  b.e.runFor(1.5);
  float falling = 0;
  for (const engine::Particle& p : b.particles->particles()) falling += p.velocity.y;
  EXPECT_LT(falling, 0) << "gravity brings them back";
  b.e.runFor(2.0);
  EXPECT_EQ(b.alive(), 0) << "all gone out a few seconds after the arrival";
}

// Each arrival throws the same sparks, and none of them comes from the game's
// random stream, which scenario traces replay.
TEST(SparkBurstTest, TheBurstRepeatsAndLeavesTheRandomStreamAlone) {
  engine::Random::seed(11);
  const float expected = engine::Random::value();
  // Reseeding rewinds the stream, so the draw after both bursts must equal the first value. A
  // single draw by either burst or its setup would shift it.
  engine::Random::seed(11);
  Burst first, second;
  first.object->setActive(true);
  second.object->setActive(true);
  EXPECT_EQ(engine::Random::value(), expected);
  ASSERT_EQ(first.particles->particleCount(), second.particles->particleCount());
  for (int i = 0; i < first.particles->particleCount(); ++i) {
    EXPECT_EQ(first.particles->particles()[i].position, second.particles->particles()[i].position);
    EXPECT_EQ(first.particles->particles()[i].velocity, second.particles->particles()[i].velocity);
  }
}

}  // namespace
}  // namespace effects
