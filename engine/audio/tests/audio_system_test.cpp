// The audio system: what it publishes is what the mixer plays, it runs
// silent without a device, and with SDL's dummy device its thread mixes while
// the game changes sources.
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/tests/audio_test_support.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/application.h"

// Leak checking in sanitizer builds: SDL's D-Bus connection, made as its
// audio starts, keeps a little memory for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace engine {
namespace {

using test::constantClip;
using test::peak;

constexpr double kFrame = 1.0 / 60.0;

struct SystemScene {
  Engine engine;
  AudioSystem& audio;
  AudioSource* source;

  explicit SystemScene(bool openDevice = false) : audio(engine.addSystem<AudioSystem>(engine, openDevice)) {
    source = &engine.scene().create("Speaker").addComponent<AudioSource>();
    source->clip = constantClip(0.4f, 0.1);
  }
  std::vector<float> pull(size_t count) {
    std::vector<float> out(count);
    audio.pull(out);
    return out;
  }
};

TEST(AudioSystem, HeadlessEnginesOpenNoDeviceAndSayNothing) {
  test::LogCapture log;
  Engine headless;
  auto& audio = headless.addSystem<AudioSystem>(headless);
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_TRUE(audio.deviceError().empty());
  headless.runFor(0.2, kFrame);
  EXPECT_TRUE(log.lines.empty());
}

TEST(AudioSystem, PlaysWhatThePlayingSourcesSoundLike) {
  SystemScene s;
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_EQ(x, 0.0f) << "nothing plays yet";
  s.source->play();
  s.source->setVolume(0.5f);
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_FLOAT_EQ(x, 0.2f);
  AudioListener::setVolume(0);
  s.engine.frame(kFrame);
  const auto fading = s.pull(256);  // the change ramps over one buffer
  EXPECT_EQ(fading.back(), 0.0f);
  for (float x : s.pull(256)) ASSERT_EQ(x, 0.0f) << "the listener volume mutes it";
  AudioListener::setVolume(1);
  s.source->stop();
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_EQ(x, 0.0f) << "a stopped source is gone at once";
}

TEST(AudioSystem, TheMixerKeepsItsOwnPlaceInAVoiceAcrossFrames) {
  SystemScene s;
  std::vector<float> ramp(4800);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 10000.0f;
  s.source->clip = test::clipOf(ramp);
  s.source->play();
  s.engine.frame(kFrame);
  const auto first = s.pull(100);
  s.engine.frame(kFrame);  // the game's position moved on by a frame; the sound does not jump
  const auto second = s.pull(100);
  EXPECT_FLOAT_EQ(first[0], 0.0f);
  EXPECT_FLOAT_EQ(second[0], ramp[100]);
}

TEST(AudioSystem, OneShotsPlayOverAPausedGameEndInRealTimeAndFollowTheListenerVolume) {
  SystemScene s;
  Time::setTimeScale(0);
  s.audio.playOneShot(constantClip(0.3f, 0.05), 0.5f);
  EXPECT_EQ(s.audio.oneShotsPlaying(), 1);
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_FLOAT_EQ(x, 0.15f);
  s.engine.runFor(0.05, kFrame);
  EXPECT_EQ(s.audio.oneShotsPlaying(), 0);
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_EQ(x, 0.0f);

  AudioListener::setVolume(0);
  s.audio.playOneShot(constantClip(0.3f, 0.05), 0.5f);
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_EQ(x, 0.0f) << "muted";
  s.engine.runFor(0.05, kFrame);
  s.audio.playOneShot(nullptr);
  EXPECT_EQ(s.audio.oneShotsPlaying(), 0);
  AudioListener::setVolume(1);
  Time::setTimeScale(1);
}

TEST(AudioSystem, TheMixGainsScaleTheirGroupAtOnceAndOneShotsAsTheyStart) {
  SystemScene s;
  s.source->group = SoundGroup::Engine;
  s.source->play();
  AudioMix::setMaster(0.5f);
  AudioMix::setGroup(SoundGroup::Engine, 0.5f);
  s.engine.frame(kFrame);
  s.pull(256);  // the change from full gain ramps over one buffer
  for (float x : s.pull(256)) ASSERT_FLOAT_EQ(x, 0.1f) << "0.4 x master 0.5 x engine 0.5";
  AudioMix::setGroup(SoundGroup::Effects, 0);
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_FLOAT_EQ(x, 0.1f) << "another group's gain leaves it alone";

  s.source->stop();
  AudioMix::setGroup(SoundGroup::Effects, 1);
  s.audio.playOneShot(constantClip(0.4f, 0.05), 1, SoundGroup::Music);
  AudioMix::setGroup(SoundGroup::Music, 0);  // after the start: the one-shot keeps its gain
  s.engine.frame(kFrame);
  for (float x : s.pull(256)) ASSERT_FLOAT_EQ(x, 0.2f);

  AudioMix::setMaster(1);
  for (SoundGroup g : {SoundGroup::Effects, SoundGroup::Engine, SoundGroup::Music}) AudioMix::setGroup(g, 1);
}

TEST(AudioSystem, MixGainsAreClampedAndNotANumberIsFullGain) {
  AudioMix::setMaster(2);
  EXPECT_EQ(AudioMix::master(), 1);
  AudioMix::setGroup(SoundGroup::Music, -1);
  EXPECT_EQ(AudioMix::gain(SoundGroup::Music), 0);
  AudioMix::setGroup(SoundGroup::Music, std::nanf(""));
  EXPECT_EQ(AudioMix::gain(SoundGroup::Music), 1);
}

TEST(AudioSystem, WithoutADeviceItLogsOneLineAndSourcesStillEnd) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  test::LogCapture log;
  Engine windowed(EngineOptions{.headless = false});
  auto& audio = windowed.addSystem<AudioSystem>(windowed);
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_FALSE(audio.deviceError().empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("No audio device"), std::string::npos) << log.lines[0];

  auto& source = windowed.scene().create("Speaker").addComponent<AudioSource>();
  source.clip = constantClip(0.4f, 0.1);
  source.play();
  windowed.runFor(0.2, kFrame);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(log.lines.size(), 1u);
}

// SDL's dummy driver runs the device thread with nowhere to play to: the
// callback mixes on its own thread while the game thread starts, changes and
// stops sources (the sanitizer builds watch this).
TEST(AudioSystem, TheDeviceThreadMixesWhileTheGameChangesSources) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  test::LogCapture log;
  Engine windowed(EngineOptions{.headless = false});
  auto& audio = windowed.addSystem<AudioSystem>(windowed);
  if (!audio.deviceOpen()) GTEST_SKIP() << "no dummy audio driver: " << audio.deviceError();
  EXPECT_GT(audio.outputRate(), 0);

  std::vector<AudioSource*> sources;
  for (int i = 0; i < 8; ++i) {
    auto& s = windowed.scene().create("Speaker" + std::to_string(i)).addComponent<AudioSource>();
    s.clip = constantClip(0.1f * static_cast<float>(i % 3), 0.05 + 0.02 * i);
    s.loop = i % 2 == 0;
    sources.push_back(&s);
  }
  for (int frame = 0; frame < 90; ++frame) {
    AudioSource& s = *sources[static_cast<size_t>(frame) % sources.size()];
    if (frame % 3 == 0) s.play();
    if (frame % 7 == 0) s.stop();
    s.setPitch(0.5f + 0.05f * static_cast<float>(frame % 30));
    if (frame % 11 == 0) audio.playOneShot(constantClip(0.2f, 0.02));
    if (frame == 45) windowed.scene().create("Late").addComponent<AudioSource>();
    windowed.frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(log.lines.empty());
  // The dummy device asks in real time; a tenth of a second has certainly passed.
  EXPECT_GT(audio.samplesMixed(), static_cast<uint64_t>(audio.outputRate() / 10));
}

}  // namespace
}  // namespace engine
