// Pause and navigation of the driving scene: panels, time scale and volume,
// the ad calls in their order, the stored level on restarts, the scene loads
// and the flag that sends the main menu to its level page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driving_scene.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/web/device_feedback.h"
#include "placements/mediation_ads.h"
#include "progress/scene_flags.h"

namespace driving {
namespace {

using test_support::Calls;
using test_support::DrivingScene;
using Lines = std::vector<std::string>;

// What resuming, restarting from the pause dialog, going home and going next each leave in the
// journal: the big banner is hidden first, then the small one is shown.
const Calls kBigBannerToBanner{{"showBanner", {"big-1", "false"}}, {"showBanner", {"banner-1", "true"}}};

// A scene past its showroom, being driven.
void startDriving(DrivingScene& s) {
  // Loading runs the start sequence at once, so a test stores its level, model or flags before
  // calling this. Calls and log lines are cleared last, so that what the showroom caused is not
  // counted against the test.
  s.start();
  s.ui->ModleSelctionBtn();
  s.frames(1);
  s.clearCalls();
  s.log.lines.clear();
}

TEST(PauseNavigationTest, PauseThenResume) {
  {
    // The inner scope destroys this first scene, so the check after it sees what happens to the
    // screen hold when a drive ends without a pause.
    DrivingScene s;
    startDriving(s);
    EXPECT_TRUE(engine::DeviceFeedback::screenKeptOn()) << "the screen stays on while driving";
  }
  EXPECT_FALSE(engine::DeviceFeedback::screenKeptOn()) << "let go with the drive's scene";
  DrivingScene s;
  startDriving(s);

  s.ui->OnPause();
  EXPECT_FALSE(engine::DeviceFeedback::screenKeptOn());
  EXPECT_FALSE(s.rcPanel->activeSelf());
  EXPECT_TRUE(s.pausePanel->activeSelf());
  // Slowed almost to a stop but not to zero: a frame of 1/60 s moves scaled time on by less than
  // two microseconds. The vehicle control panel below uses a true zero.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0001f);
  EXPECT_EQ(engine::AudioListener::volume(), 0);
  // The order matters to the comparison: the interstitial is shown, the next one requested, and
  // only then are the banners swapped.
  EXPECT_EQ(s.calls(), (Calls{{"showInterstitial", {"end-1"}},
                              {"requestInterstitial", {"end-1", "", ""}},
                              {"showBanner", {"banner-1", "false"}},
                              {"showBanner", {"big-1", "true"}}}));
  EXPECT_EQ(s.lines(), (Lines{"Pauseee", "SBB DP"}));

  s.frames(3);  // the dialog stays up however long
  s.clearCalls();
  s.ui->OnResume();
  EXPECT_TRUE(s.rcPanel->activeSelf());
  EXPECT_FALSE(s.pausePanel->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_TRUE(engine::DeviceFeedback::screenKeptOn());
  EXPECT_EQ(s.calls(), kBigBannerToBanner);
  // Only the calls were cleared before resuming, not the log, so the two lines from the pause
  // still come first.
  EXPECT_EQ(s.lines(), (Lines{"Pauseee", "SBB DP", "HBB Bresume"}));
}

TEST(PauseNavigationTest, PauseLooksUpOuterOnlyWhenTheDelayFlagIsOne) {
  struct Case {
    int flag;
    bool delayed;
  };
  // The 2 shows that the flag is compared with 1 and not merely tested for being non-zero.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.flag);
    DrivingScene s;
    // Set after the scene is constructed, which opens the store, and before the drive starts.
    DrivingScene::setInt("EnableDelayForbuttonsOnDialogs", c.flag);
    startDriving(s);
    engine::SceneObject* before = s.garage;  // anything but "Outer"
    s.ui->outerr = before;
    s.ui->OnPause();
    EXPECT_EQ(s.ui->outerr, c.delayed ? s.outer : before);
    // The scene is built with this animator off, so it is on only if the pause switched it on.
    EXPECT_EQ(s.outer->getComponent<engine::Animator>()->enabled(), c.delayed);
  }
}

TEST(PauseNavigationTest, PauseWithoutAnOuterObjectStillPauses) {
  DrivingScene s;
  DrivingScene::setInt("EnableDelayForbuttonsOnDialogs", 1);
  startDriving(s);
  s.outer->setActive(false);  // look-ups find active objects only
  s.ui->OnPause();
  EXPECT_EQ(s.ui->outerr, nullptr);
  EXPECT_TRUE(s.pausePanel->activeSelf());
}

TEST(PauseNavigationTest, VehicleControlPanelStopsTimeCompletely) {
  DrivingScene s;
  startDriving(s);
  const float volume = 0.5f;
  // Half volume differs from both the 0 a pause sets and the 1 a resume sets, so either one being
  // applied here would show.
  engine::AudioListener::setVolume(volume);

  s.ui->ShowCarCpanel();
  EXPECT_EQ(s.controlPanelAnimator().currentState(), "CntPanel2");
  EXPECT_EQ(engine::Time::timeScale(), 0);
  const double before = engine::Time::time();
  s.frames(10);
  // Exact equality holds because ten frames at scale zero add nothing at all.
  EXPECT_EQ(engine::Time::time(), before);

  s.ui->HideCarCpanel();
  EXPECT_EQ(s.controlPanelAnimator().currentState(), "CntPanel3");
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), volume) << "the panel leaves the volume alone";
  EXPECT_TRUE(s.calls().empty());
}

TEST(PauseNavigationTest, RestartFromPausePlaysTheSameLevel) {
  DrivingScene s;
  DrivingScene::setInt("level_number", 4);
  startDriving(s);
  s.ui->OnPause();
  s.clearCalls();

  s.ui->OnRestart();
  EXPECT_EQ(s.gamePlayLoads, 1) << "the load waits for the end of the frame";
  EXPECT_EQ(s.calls(), kBigBannerToBanner);
  EXPECT_EQ(s.lines().back(), "HBB BR");
  s.frames(2);
  EXPECT_EQ(s.gamePlayLoads, 2);
  EXPECT_EQ(DrivingScene::getInt("level_number"), 4);
  EXPECT_EQ(s.coursesOn(), std::vector<int>{4});
  // The pause left time nearly stopped and the sound off; both must be back, or the reloaded level
  // would start that way.
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
}

TEST(PauseNavigationTest, RestartAfterCompletionReplaysTheCompletedLevel) {
  struct Case {
    int stored;  // what completion wrote
    int replayed;
  };
  // The restart steps the stored number back by one: 7 becomes 6, and 15 becomes 14.
  for (const Case c : {Case{7, 6}, Case{15, 14}}) {
    SCOPED_TRACE(c.stored);
    DrivingScene s;
    DrivingScene::setInt("level_number", c.replayed);
    startDriving(s);
    // Written after loading, so the scene is still on the replayed course while the store already
    // names the next one, as when a goal has just been reached.
    DrivingScene::setInt("level_number", c.stored);  // the goal's completion
    s.ui->OnCompleteRestart();
    EXPECT_EQ(DrivingScene::getInt("level_number"), c.replayed);
    EXPECT_EQ(s.lines().back(), "HBB BR");
    s.frames(2);
    EXPECT_EQ(s.gamePlayLoads, 2);
    EXPECT_EQ(s.coursesOn(), std::vector<int>{c.replayed});
    EXPECT_EQ(DrivingScene::getInt("level_number"), c.replayed) << "the new load reads, and leaves, it";
  }
}

TEST(PauseNavigationTest, RestartAfterCompletionOnlyRequestsTheBannerOnce) {
  DrivingScene s;
  startDriving(s);
  // The flag is process-wide and an earlier test may have set it, so it is cleared to make the
  // result independent of test order.
  placements::MediationAds::bannerInit = false;  // as in a run that has not requested it yet
  s.ui->OnCompleteRestart();
  EXPECT_EQ(s.calls(), (Calls{{"requestBanner", {"banner-1", "TopLeft", "320x50"}}}));
  s.frames(2);
  s.clearCalls();
  // The second press comes from a newly loaded scene, so the flag has outlived the load and stops
  // another request.
  s.ui->OnCompleteRestart();
  EXPECT_TRUE(s.calls().empty()) << "no banner is hidden either";
}

TEST(PauseNavigationTest, HomeAndNextOpenTheMainMenu) {
  struct Case {
    const char* name;
    void (PlayUI::*press)();
    bool nextClick;
    const char* line;
  };
  const Case cases[] = {
      {"home", &PlayUI::OnHome, false, "HBB BM"},
      {"next", &PlayUI::OnNext, true, "HBB BN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrivingScene s;
    startDriving(s);
    // Starting from the opposite value proves that the press writes the flag, rather than finding
    // it already right.
    progress::SceneFlags::isnextClick = !c.nextClick;  // left by an earlier press
    (s.ui->*c.press)();
    EXPECT_EQ(progress::SceneFlags::isnextClick, c.nextClick);
    EXPECT_EQ(s.calls(), kBigBannerToBanner);
    EXPECT_EQ(s.lines(), Lines{c.line});
    // The press only asks for the load; the scene changes during the next frame.
    EXPECT_EQ(s.e.scene().name(), "GamePlay");
    EXPECT_EQ(s.guiLoads, 0);
    s.frames(1);
    EXPECT_EQ(s.e.scene().name(), "GUI");
    EXPECT_EQ(s.guiLoads, 1);
    // Compared with the value noted while the menu was being built, since setting the flag any
    // later would be too late for it.
    EXPECT_EQ(s.nextClickWhenGuiBuilt, c.nextClick);
  }
  progress::SceneFlags::isnextClick = false;
}

TEST(PauseNavigationTest, CameraReverseAsksTheDrivenVehicleToPullTheCameraIn) {
  DrivingScene s;
  DrivingScene::setInt("MNum", 4);
  startDriving(s);
  const float from = s.drivingCamera().distance;
  // The pull-in ends at 17, so the camera has to start farther out for there to be any movement to
  // measure; the scene places it at 24.
  ASSERT_GT(from, 17);

  s.ui->cameraReverse();
  for (int m = 0; m < PlayUI::kModelCount; ++m) EXPECT_EQ(s.controllerOf(m).camreverser, m == 4) << m;
  s.run(0.5);
  // Half a second at 7 units a second is 3.5. The tolerance covers one 1/60 s step, about 0.12.
  EXPECT_NEAR(s.drivingCamera().distance, from - 3.5f, 0.15f);
  EXPECT_FALSE(s.models[4]->child(0)->activeSelf());
  s.run(1.0);
  EXPECT_FALSE(s.controllerOf(4).camreverser);
  EXPECT_LE(s.drivingCamera().distance, 17);
  // From 24 the pull takes about one second, so it has ended by now. It stops on the step that
  // reaches or passes 17, and the bound allows two steps of 7 / 60, about 0.23, below that.
  EXPECT_GT(s.drivingCamera().distance, 17 - 7.0f / 30);
}

}  // namespace
}  // namespace driving
