// Audio sources on scene objects: play on enable, ends in game time, loops,
// the time scale, and the limits of volume and pitch.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/tests/audio_test_support.h"
#include "engine/core/time.h"

namespace engine {
namespace {

using test::constantClip;

constexpr double kFrame = 1.0 / 60.0;

// An engine with one speaker and no AudioSystem added, so the source moves itself on in update().
// Its clip is 0.1 s of a constant 0.5, the length the frame counts in these tests rest on.
struct SourceScene {
  Engine engine;
  SceneObject* object = nullptr;
  AudioSource* source = nullptr;

  explicit SourceScene(bool active = true) {
    object = &engine.scene().create("Speaker");
    source = &object->addComponent<AudioSource>();
    source->clip = constantClip(0.5f, 0.1);
    // playOnEnable is still false here, so building the scene starts no sound; a test that wants
    // one sets the flag first and switches the object on afterwards.
    object->setActive(active);
  }
};

TEST(AudioSource, PlayOnEnablePlaysWhenSwitchedOnAndStopsWhenSwitchedOff) {
  SourceScene s(false);
  s.source->playOnEnable = true;
  s.engine.frame(kFrame);
  EXPECT_FALSE(s.source->isPlaying());
  s.object->setActive(true);
  EXPECT_TRUE(s.source->isPlaying());
  const uint64_t first = s.source->voiceId();
  // Moves the position off 0. stop() leaves the position where it is, so the zero time checked
  // below can only come from the new play().
  s.engine.frame(kFrame);
  s.object->setActive(false);
  EXPECT_FALSE(s.source->isPlaying());
  s.object->setActive(true);
  EXPECT_TRUE(s.source->isPlaying());
  EXPECT_NE(s.source->voiceId(), first) << "a new play, from the start";
  EXPECT_DOUBLE_EQ(s.source->time(), 0);
}

TEST(AudioSource, APlainSourceWaitsForPlay) {
  SourceScene s;
  s.engine.frame(kFrame);
  EXPECT_FALSE(s.source->isPlaying());
  s.source->play();
  EXPECT_TRUE(s.source->isPlaying());
}

TEST(AudioSource, PlayDoesNothingWhenSwitchedOffOrWithoutSamples) {
  SourceScene off(false);
  off.source->play();
  EXPECT_FALSE(off.source->isPlaying());

  SourceScene none;
  // A null clip and a clip with no samples are turned away by separate conditions in play(), so
  // both are tried.
  none.source->clip = nullptr;
  none.source->play();
  EXPECT_FALSE(none.source->isPlaying());
  none.source->clip = test::clipOf({});
  none.source->play();
  EXPECT_FALSE(none.source->isPlaying());
}

struct EndCase {
  float pitch;
  int framesToEnd;  // frames of 1/60 s after play until it has stopped
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type.
void PrintTo(const EndCase& c, std::ostream* os) { *os << "pitch " << c.pitch; }

class OneShotEnd : public ::testing::TestWithParam<EndCase> {};

// A 0.1 s clip: six frames of 1/60 s at pitch 1, three at pitch 2.
TEST_P(OneShotEnd, StopsAtTheClipsEndInGameTime) {
  SourceScene s;
  s.source->setPitch(GetParam().pitch);
  s.engine.frame(kFrame);
  s.source->play();
  // Runs one frame fewer than the count, with the source still playing after each; the frame after
  // the loop must end it. At pitch 1 that last step works because 1/60 as a float lies slightly
  // above 1/60, so six of them just pass 0.1 s.
  for (int i = 1; i < GetParam().framesToEnd; ++i) {
    s.engine.frame(kFrame);
    ASSERT_TRUE(s.source->isPlaying()) << "frame " << i;
  }
  s.engine.frame(kFrame);
  EXPECT_FALSE(s.source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Pitches, OneShotEnd, ::testing::Values(EndCase{1, 6}, EndCase{2, 3}));

TEST(AudioSource, ALoopPlaysOnAndWrapsItsTime) {
  SourceScene s;
  s.source->loop = true;
  s.engine.frame(kFrame);
  s.source->play();
  s.engine.runFor(1.0, kFrame);
  EXPECT_TRUE(s.source->isPlaying());
  EXPECT_GE(s.source->time(), 0);
  EXPECT_LT(s.source->time(), 0.1);
  s.source->stop();
  EXPECT_FALSE(s.source->isPlaying());
}

// A loop's position is the remainder of the samples played by the clip's
// length, to the bit, whether a frame goes round it once or several times.
TEST(AudioSource, ALoopKeepsTheExactRemainderOfItsPosition) {
  struct Case {
    double clipSeconds;
    float pitch;
  };
  // A frame covers pitch / 60 seconds of clip. The first two cases stay under one clip length per
  // frame (0.017 s and 0.062 s of 0.1 s), while the last two go round about 13 and 3 times.
  for (const Case c : {Case{0.1, 1}, Case{0.1, 3.7f}, Case{0.005, 4}, Case{0.0071, 1.3f}}) {
    SourceScene s;
    s.source->clip = constantClip(0.5f, c.clipSeconds);
    s.source->loop = true;
    s.source->setPitch(c.pitch);
    s.engine.frame(kFrame);
    s.source->play();
    const double length = static_cast<double>(s.source->clip->samples.size());
    const double rate = s.source->clip->sampleRate;
    double position = 0;
    for (int i = 0; i < 200; ++i) {
      s.engine.frame(kFrame);
      // Repeats the arithmetic of advance() in the same order, with the frame time narrowed to
      // float first. Another order or a plain double could round differently and fail the exact
      // comparison.
      position += static_cast<double>(static_cast<float>(kFrame)) * c.pitch * rate;
      if (position >= length) position = std::fmod(position, length);
      ASSERT_EQ(s.source->time(), position / rate)
          << c.clipSeconds << " s at pitch " << c.pitch << ", frame " << i;
    }
  }
}

TEST(AudioSource, APausedGameHoldsGameSoundsButNotRealTimeOnes) {
  SourceScene world;
  world.engine.frame(kFrame);
  world.source->play();
  auto& uiObject = world.engine.scene().create("UiSpeaker");
  auto& ui = uiObject.addComponent<AudioSource>();
  ui.clip = world.source->clip;
  ui.ignoreTimeScale = true;
  ui.play();
  // The time scale is static and outlives the engine, so the test has to put it back to 1 before
  // it ends.
  Time::setTimeScale(0);
  world.engine.runFor(0.5, kFrame);
  EXPECT_TRUE(world.source->isPlaying()) << "held while the game is paused";
  EXPECT_DOUBLE_EQ(world.source->time(), 0);
  EXPECT_FLOAT_EQ(world.source->playbackRate(), 0);
  EXPECT_FALSE(ui.isPlaying()) << "real-time sounds end on time";
  Time::setTimeScale(1);
  // The held source resumes from 0, so 0.2 s is enough to finish its 0.1 s clip.
  world.engine.runFor(0.2, kFrame);
  EXPECT_FALSE(world.source->isPlaying());
}

TEST(AudioSource, SlowMotionSlowsTheSound) {
  SourceScene s;
  s.source->setPitch(2);
  Time::setTimeScale(0.25f);
  // playbackRate() reads the time scale when called, so no frame is needed: 2 x 0.25 = 0.5.
  EXPECT_FLOAT_EQ(s.source->playbackRate(), 0.5f);
  s.source->ignoreTimeScale = true;
  EXPECT_FLOAT_EQ(s.source->playbackRate(), 2.0f);
  Time::setTimeScale(1);
}

struct LimitCase {
  float in;
  float volume;
  float pitch;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.in; }

class SourceLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SourceLimits, VolumeAndPitchStayInRange) {
  SourceScene s;
  s.source->setVolume(GetParam().in);
  s.source->setPitch(GetParam().in);
  EXPECT_FLOAT_EQ(s.source->volume(), GetParam().volume);
  EXPECT_FLOAT_EQ(s.source->pitch(), GetParam().pitch);
}

INSTANTIATE_TEST_SUITE_P(Values, SourceLimits,
                         ::testing::Values(LimitCase{0.1f, 0.1f, AudioSource::kMinPitch},
                                           LimitCase{1.5f, 1, 1.5f}, LimitCase{-1, 0, AudioSource::kMinPitch},
                                           LimitCase{100, 1, AudioSource::kMaxPitch}, LimitCase{NAN, 0, 1}));

TEST(AudioSource, OnlyTheEnginesOwnPlayingSourcesAreListed) {
  SourceScene a;
  a.source->play();
  auto& quiet = a.engine.scene().create("Quiet").addComponent<AudioSource>();
  quiet.clip = a.source->clip;
  int heard = 0;
  AudioSource::forEachPlaying(a.engine, [&](const AudioSource& s) {
    EXPECT_EQ(&s, a.source);
    ++heard;
  });
  EXPECT_EQ(heard, 1);
  {
    // The list of sources is shared by all engines, so b's playing source sits in it beside a's
    // and only the engine check leaves it out.
    SourceScene b;
    b.source->play();
    heard = 0;
    AudioSource::forEachPlaying(a.engine, [&](const AudioSource&) { ++heard; });
    EXPECT_EQ(heard, 1) << "b's source is not a's";
  }
}

}  // namespace
}  // namespace engine
