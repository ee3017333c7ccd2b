// The game's sounds as the scenes wire them: a button click plays the click
// (in real time, so also over a paused game), the arrival and blast effects sound when they
// are switched on, and in the showroom only the model on show runs its engine.
#include "scenes/sound_wiring.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "driving/play_ui.h"
#include "effects/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/base/files.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_input.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"
#include "vehicle/engine_sound.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;

// A live engine with a silent audio system; pull() is what a device would play.
struct Speakers {
  engine::Engine engine;
  // The engine owns the system and this is just a reference to it. It has to stay declared after
  // the engine, as members are initialised in that order.
  engine::AudioSystem& audio = engine.addSystem<engine::AudioSystem>(engine, false);

  // Returns the highest absolute sample of the next buffer. Each call uses up the sound it reads,
  // so a second call hears what follows; the tests use this to throw away a buffer they don't want
  // to judge.
  float loudest(size_t samples = 2048) {
    std::vector<float> out(samples);
    audio.pull(out);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
  }
};

TEST(ClickSound, AButtonClickPlaysTheClickInRealTimeAndTheMutingDialogsSilenceIt) {
  scenes::connectClickSound();
  Speakers s;
  // At this scale 0.1 real seconds are only 0.00001 seconds of game time. A click timed by the
  // game clock would still be playing when the count is checked after the run below.
  engine::Time::setTimeScale(0.0001f);  // a paused game whose dialog still has the sound on
  auto& button = s.engine.scene().create("resumebtn").addComponent<engine::Button>();
  s.engine.frame(kFrame);
  EXPECT_EQ(s.loudest(), 0.0f);

  engine::Button* found = engine::findButton(s.engine, "resumebtn");  // as a scenario clicks it
  ASSERT_EQ(found, &button);
  ASSERT_TRUE(found->click());
  // The sound is registered within the click itself, before any frame; the frame and the pull that
  // follow make it audible.
  EXPECT_EQ(s.audio.oneShotsPlaying(), 1);
  s.engine.frame(kFrame);
  EXPECT_GT(s.loudest(), 0.1f);
  s.engine.runFor(0.1, kFrame);
  EXPECT_EQ(s.audio.oneShotsPlaying(), 0) << "the click ends in real time although the game is paused";

  // The pause button mutes the listener in its own click, so that click is silent.
  auto& pause = s.engine.scene().create("pausebtn").addComponent<engine::Button>();
  pause.addListener([] { engine::AudioListener::setVolume(0); });
  ASSERT_TRUE(pause.click());
  s.engine.frame(kFrame);
  // The first buffer after muting may still fade down from the old volume, so it is dropped and
  // the next one is judged.
  s.loudest();
  EXPECT_EQ(s.loudest(), 0.0f);
  // Volume and time scale are global and go back to their defaults here. The short run also lets
  // the muted click finish, since the count of 0 below would otherwise include it.
  engine::AudioListener::setVolume(1);
  engine::Time::setTimeScale(1);
  s.engine.runFor(0.1, kFrame);

  button.interactable = false;
  EXPECT_FALSE(button.click());
  EXPECT_EQ(s.audio.oneShotsPlaying(), 0) << "a click that does nothing makes no sound";
  // The click observer belongs to the Button class, not to this engine, so it is cleared before
  // the engine goes and doesn't carry over into the next test.
  engine::Button::setClickObserver({});
}

TEST(ClickSound, WithoutAnAudioSystemAClickIsSilentAndHarmless) {
  scenes::connectClickSound();
  engine::Engine e;
  auto& button = e.scene().create("Play").addComponent<engine::Button>();
  int clicks = 0;
  button.addListener([&] { ++clicks; });
  // The button's own listener must still run when there is nothing to play the click sound on.
  EXPECT_TRUE(button.click());
  EXPECT_EQ(clicks, 1);
  engine::Button::setClickObserver({});
}

// One effect to check: the function that puts the sound on an object and the one that returns its
// clip. Both are kept as pointers, so no clip is asked for until the test runs.
struct EffectCase {
  const char* name;
  void (*wire)(engine::SceneObject&);
  engine::ClipHandle (*clip)();
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class EffectSound : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectSound, PlaysOnceWhenItsObjectIsSwitchedOn) {
  const EffectCase& c = GetParam();
  Speakers s;
  auto& effect = s.engine.scene().create(c.name);
  // The object is off before the sound is attached, so any playing can only come from the later
  // switch-on; the half second of silence below confirms it.
  effect.setActive(false);
  c.wire(effect);
  auto* source = effect.getComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip, c.clip());
  s.engine.runFor(0.5, kFrame);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(s.loudest(), 0.0f);

  effect.setActive(true);
  // Switching the object on starts the source at once, with no frame in between.
  EXPECT_TRUE(source->isPlaying());
  s.engine.frame(kFrame);
  EXPECT_GT(s.loudest(), 0.05f);

  // Again, the listener muted as the effect comes on.
  effect.setActive(false);
  s.engine.frame(kFrame);
  // Uses up a buffer after the switch-off, so that the tail of the first playing isn't mistaken
  // for the second.
  s.loudest();
  engine::AudioListener::setVolume(0);
  effect.setActive(true);
  s.engine.frame(kFrame);
  s.loudest();  // the ramp down from the last buffer
  EXPECT_EQ(s.loudest(), 0.0f) << "every sound follows the listener volume";
  engine::AudioListener::setVolume(1);

  // Runs for the clip's whole length plus a margin of 0.1 seconds. The source must have stopped by
  // then without looping, while the object stays switched on: the end of the sound doesn't end the
  // effect.
  s.engine.runFor(c.clip()->seconds() + 0.1, kFrame);
  EXPECT_FALSE(source->isPlaying()) << "a one-shot";
  EXPECT_TRUE(effect.activeSelf());
  s.engine.frame(kFrame);
  s.loudest();
  EXPECT_EQ(s.loudest(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectSound,
                         ::testing::Values(EffectCase{"shashka", scenes::addArrivalSound,
                                                      effects::arrivalChimeClip},
                                           EffectCase{"Blast", scenes::addBlastSound, effects::blastClip}));

class ShowroomEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brambleyard-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::PreferenceStore::open((dir_ / "prefs.sqlite").string()));
    engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
    scenes::registerOperations();
    e_.registerScene(scenes::kGamePlayScene, scenes::buildGamePlayScene);
    e_.registerScene("GUI", [](engine::Scene&) {});
  }
  void TearDown() override {
    engine::PreferenceStore::close();
    fs::remove_all(dir_);
  }

  // The objects whose engine note plays.
  std::vector<const engine::SceneObject*> running() const {
    std::vector<const engine::SceneObject*> out;
    // Other sounds may be playing in the scene as well, so a source counts only if its clip is the
    // shared engine note.
    engine::AudioSource::forEachPlaying(e_, [&](const engine::AudioSource& s) {
      if (s.clip == effects::engineNoteClip()) out.push_back(&s.object());
    });
    return out;
  }

  engine::Engine e_;
  // A silent device, as in a window: clips are made only where they can be heard.
  engine::AudioSystem& audio_ = e_.addSystem<engine::AudioSystem>(e_, false);
  fs::path dir_;
};

TEST_F(ShowroomEngines, OnlyTheModelOnShowRunsItsEngine) {
  // The level and the model are read from the preferences as the scene comes up, so they are
  // stored before the load.
  engine::PreferenceStore::setInt("level_number", 0);
  engine::PreferenceStore::setInt("MNum", 2);
  ASSERT_TRUE(e_.loadSceneNow(scenes::kGamePlayScene));
  e_.runFor(0.2, kFrame);
  driving::PlayUI* ui = driving::PlayUI::inst;
  ASSERT_NE(ui, nullptr);
  // Every model carries a looping engine source, shown or not. The silence of the others therefore
  // has to come from their not being on show.
  for (const engine::SceneObject* model : ui->CarModle) {
    const auto* source = model->getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr) << model->name;
    EXPECT_TRUE(source->loop);
    EXPECT_NE(model->getComponent<vehicle::EngineSound>(), nullptr) << model->name;
  }
  // Comparing the whole list catches a missing engine as well as a second one running beside it.
  EXPECT_EQ(running(), (std::vector<const engine::SceneObject*>{ui->CarModle[2]}));

  // One step forward from model 2 shows model 3. The same exact comparison then proves that the
  // old engine stopped as the new one started.
  ui->NextModleBtn();
  e_.runFor(0.2, kFrame);
  EXPECT_EQ(running(), (std::vector<const engine::SceneObject*>{ui->CarModle[3]}));
}

// A headless engine has no AudioSystem: the wired sources get no clip, so
// none is made, and switching them on plays nothing.
TEST(HeadlessSound, WiresSourcesWithoutMakingClips) {
  engine::Engine headless;
  auto& vehicle = headless.scene().create("Truck");
  scenes::addEngineSound(vehicle);
  auto& chime = headless.scene().create("shashka");
  chime.setActive(false);
  scenes::addArrivalSound(chime);
  chime.setActive(true);
  for (engine::SceneObject* object : {&vehicle, &chime}) {
    const auto* source = object->getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr) << object->name;
    EXPECT_EQ(source->clip, nullptr) << object->name;
    EXPECT_FALSE(source->isPlaying()) << object->name;
  }
}

}  // namespace
