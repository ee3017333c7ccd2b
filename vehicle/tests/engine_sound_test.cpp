// The engine note follows the engine: pitch rises with the revs from idle to
// the limit, the pedal makes it louder, and on a truck that drives off the
// source's pitch and volume go up.
#include "vehicle/engine_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/audio_source.h"
#include "vehicle/tests/truck_fixture.h"

namespace vehicle {
namespace {

// noteAt turns rpm, pedal and engine settings into a pitch and a volume, and the first two tests
// call it directly, inside and beyond the normal range. The last test puts the component on a live
// truck and checks that running frames carries the same note to the audio source. Expected values
// are mostly taken from the sound's own fields, not fixed numbers.
TEST(EngineSound, PitchRisesWithTheRevsFromIdleToTheLimitAndNoFurther) {
  const EngineSound sound;
  const EngineSettings engine;
  EXPECT_FLOAT_EQ(sound.noteAt(engine.idleRpm, 0, engine).pitch, sound.idlePitch);
  EXPECT_FLOAT_EQ(sound.noteAt(engine.maxRpm, 0, engine).pitch, sound.limitPitch);
  float last = sound.noteAt(engine.idleRpm, 0, engine).pitch;
  // Each 50 rpm step must raise the pitch, which catches a flat stretch or a dip that the two end
  // points would hide.
  for (float rpm = engine.idleRpm + 50; rpm <= engine.maxRpm; rpm += 50) {
    const float pitch = sound.noteAt(rpm, 0, engine).pitch;
    ASSERT_GT(pitch, last) << rpm;
    last = pitch;
  }
  struct Outside {
    float rpm;
    float pitch;
  };
  // Revs outside the range hold the nearest end's pitch. NaN compares false with everything, so it
  // can slip through a simple clamp; here it must give the idle pitch.
  for (const Outside& o : {Outside{0, sound.idlePitch}, Outside{-500, sound.idlePitch},
                           Outside{engine.maxRpm * 3, sound.limitPitch}, Outside{NAN, sound.idlePitch}})
    EXPECT_FLOAT_EQ(sound.noteAt(o.rpm, 0, engine).pitch, o.pitch) << o.rpm;
  EXPECT_GE(sound.limitPitch, engine::AudioSource::kMinPitch);
  EXPECT_LE(sound.limitPitch, engine::AudioSource::kMaxPitch);
}

TEST(EngineSound, IsLouderWithRevsAndWithThePedalInEitherDirection) {
  const EngineSound sound;
  const EngineSettings engine;
  const float idle = sound.noteAt(engine.idleRpm, 0, engine).volume;
  EXPECT_FLOAT_EQ(idle, sound.idleVolume);
  EXPECT_GT(sound.noteAt(engine.maxRpm, 0, engine).volume, idle);
  EXPECT_GT(sound.noteAt(engine.idleRpm, 1, engine).volume, idle);
  // Only the size of the pedal counts, so reversing at full pedal is as loud as driving forward.
  EXPECT_FLOAT_EQ(sound.noteAt(engine.idleRpm, -1, engine).volume,
                  sound.noteAt(engine.idleRpm, 1, engine).volume);
  // A pedal of 5 is far out of range, and even at the rev limit the volume must not pass 1.
  EXPECT_LE(sound.noteAt(engine.maxRpm, 5, engine).volume, 1.0f);
}

TEST(EngineSound, DrivesTheTrucksLoopingSourceFromItsEngine) {
  testing::TruckScene s;
  auto& source = s.truck->addComponent<engine::AudioSource>();
  auto clip = std::make_shared<engine::AudioClip>();
  clip->samples.assign(4800, 0.1f);
  source.clip = clip;
  // Looping keeps this short clip playing through the whole run, which the isPlaying check relies
  // on.
  source.loop = true;
  source.play();  // the scene is live: the source was switched on as it was added
  auto& sound = s.truck->addComponent<EngineSound>();
  s.engine.runFor(0.5);
  ASSERT_TRUE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.pitch(), sound.idlePitch) << "standing at idle";
  EXPECT_FLOAT_EQ(source.volume(), sound.idleVolume);

  s.drive({.throttle = 1}, 3);
  EXPECT_GT(source.pitch(), sound.idlePitch + 0.1f) << "rpm " << s.controller->rpm();
  // The pedal is still held at 1 after the drive, so the note worked out from the current rpm must
  // equal what the source was last given.
  EXPECT_FLOAT_EQ(source.pitch(), sound.noteAt(s.controller->rpm(), 1, s.controller->settings.engine).pitch);
  // Full pedal adds throttleVolume to the idle volume; the 1% slack allows for a pedal effect that
  // is not quite complete.
  EXPECT_GT(source.volume(), sound.idleVolume + sound.throttleVolume * 0.99f);
}

}  // namespace
}  // namespace vehicle
