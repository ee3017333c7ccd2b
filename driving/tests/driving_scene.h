// A small driving scene for the PlayUI tests: the controller with every field
// wired to a plain object, built as the scene editor leaves it (showroom on,
// driving controls off, every course and model off), a preference store on a
// scratch file, the ad SDK's journal, and the log.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adsdk/ad_ids.h"
#include "driving/driving_operations.h"
#include "driving/play_ui.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/animator.h"
#include "engine/ui/scale_pulse.h"
#include "engine/ui/text.h"
#include "engine/window/engine_systems.h"
#include "progress/scene_flags.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace driving::test_support {

using engine::Vec3;
using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Where the scene puts things before the controller moves them.
inline constexpr Vec3 kSceneGoal{7, 8, 9};
// Differs from 180, 270 and the yaws in kPlacementYaws, the turns the level tests expect, so a
// goal the controller left alone can be told from one it turned.
inline constexpr float kSceneGoalYaw = 45;
inline constexpr Vec3 kSceneBoundary{11, -12, 13};
// All positions differ, so a goal's position shows which placement it was taken from.
inline constexpr std::array<Vec3, 4> kPlacements{{{10, 1, 20}, {30, 2, 40}, {50, 3, 60}, {-70, 4, -80}}};
// Entry i is the turn of kPlacements[i]. build() indexes both arrays up to kPlacements.size(), so
// they must keep the same length.
inline constexpr std::array<float, 4> kPlacementYaws{{30, 60, 90, 135}};

// Seconds per frame: run(0.5) comes to about 30 frames of this length.
inline constexpr double kFrame = 1.0 / 60.0;

// The ad unit identifiers the placement facade copies at its first use in
// the process; every test sets the same ones, before any ad call.
inline void configureAdUnits() {
  // These strings come back as the first argument in the SDK journal, so the expected calls in the
  // tests repeat them literally.
  adsdk::AdIDs::_bannerAdUnitId = "banner-1";
  adsdk::AdIDs::_BigBannerAdUnitId = "big-1";
  adsdk::AdIDs::_interstitialOnGpEndId = "end-1";
}

class DrivingScene {
 public:
  // Members are destroyed in reverse order after the destructor body has closed the store: first
  // the engine, then the folder holding the store's file, then the log capture.
  engine::test::LogCapture log;
  engine::test::TempFolder folder;
  engine::Engine e;
  engine::ads::MediationSdk* sdk = nullptr;

  // The current load of "GamePlay"; rewired on every load.
  PlayUI* ui = nullptr;
  engine::SceneObject* rcPanel = nullptr;
  engine::SceneObject* pausePanel = nullptr;
  engine::SceneObject* selectionPanel = nullptr;
  engine::SceneObject* rccam = nullptr;
  engine::SceneObject* carscam = nullptr;
  engine::SceneObject* buybtn = nullptr;
  engine::SceneObject* selectbtn = nullptr;
  engine::SceneObject* purchased = nullptr;
  engine::SceneObject* lowCash = nullptr;
  engine::SceneObject* saveFailed = nullptr;
  engine::SceneObject* lock = nullptr;
  engine::SceneObject* controlPanel = nullptr;
  engine::SceneObject* controlButton = nullptr;
  engine::SceneObject* goal = nullptr;
  engine::SceneObject* boundary = nullptr;
  engine::SceneObject* garage = nullptr;
  engine::SceneObject* loading = nullptr;
  engine::SceneObject* outer = nullptr;  // "Outer", its animator off
  std::vector<engine::SceneObject*> courses;
  std::vector<engine::SceneObject*> models;
  std::vector<engine::SceneObject*> placements;

  int gamePlayLoads = 0;
  int guiLoads = 0;
  bool nextClickWhenGuiBuilt = false;  // progress::SceneFlags::isnextClick as the main menu would find it

  DrivingScene() {
    registerDrivingOperations();  // as the game does before any scene exists
    configureAdUnits();
    EXPECT_TRUE(engine::PreferenceStore::open((folder / "prefs.db").string()));
    e.registerScene("Start", [](engine::Scene&) {});
    e.registerScene("GUI", [this](engine::Scene&) {
      ++guiLoads;
      nextClickWhenGuiBuilt = progress::SceneFlags::isnextClick;
    });
    e.registerScene("GamePlay", [this](engine::Scene& s) { build(s); });
    engine::installSystems(e);
    sdk = e.system<engine::ads::MediationSdk>();
  }
  ~DrivingScene() { engine::PreferenceStore::close(); }
  DrivingScene(const DrivingScene&) = delete;
  DrivingScene& operator=(const DrivingScene&) = delete;

  static void setInt(const char* key, int value) { engine::PreferenceStore::setInt(key, value); }
  static int getInt(const char* key) { return engine::PreferenceStore::getInt(key); }

  // Loads "GamePlay" and runs its first frame (the start sequence).
  void start() {
    // A failing ASSERT leaves start() but not the test that called it; the test would carry on
    // with ui still null.
    ASSERT_TRUE(e.loadSceneNow("GamePlay"));
    e.frame(kFrame);
  }
  // For steps that wait for the end of a frame, such as a scene load or a showroom page, where the
  // count matters and not the time.
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(kFrame);
  }
  // The seconds are those of the frames, not of game time: with the time scale at 0 the frames
  // still pass while game time stands still.
  void run(double seconds) { e.runFor(seconds, kFrame); }

  // Ad SDK calls from now on.
  void clearCalls() { sdk->journal().clear(); }
  // Turns the journal into plain pairs of operation and arguments, so that one EXPECT_EQ checks
  // calls, arguments and order together. The result is a copy and survives a later clearCalls().
  Calls calls() const {
    Calls out;
    for (const auto& c : sdk->journal().calls()) out.emplace_back(c.op, c.args);
    return out;
  }
  // The controller's own log lines, in order (the SDK's and the vehicle package's left out).
  std::vector<std::string> lines() const {
    // Lines are compared whole, so a message that merely contains one of these is left out. A new
    // log line of the controller has to be added here before lines() can report it.
    static const std::array<std::string_view, 6> kOwn{"Pauseee", "SBB DP", "HBB Bresume",
                                                      "HBB BR",  "HBB BM", "HBB BN"};
    std::vector<std::string> out;
    for (const std::string& l : log.lines)
      for (std::string_view own : kOwn)
        if (l == own) out.push_back(l);
    return out;
  }

  // Indices of the models switched on.
  std::vector<int> modelsOn() const {
    // Returns a list and not a single index, so that two models on at once, or none, show up in a
    // comparison.
    std::vector<int> on;
    for (size_t i = 0; i < models.size(); ++i)
      if (models[i]->activeSelf()) on.push_back(static_cast<int>(i));
    return on;
  }
  std::vector<int> coursesOn() const {
    std::vector<int> on;
    for (size_t i = 0; i < courses.size(); ++i)
      if (courses[i]->activeSelf()) on.push_back(static_cast<int>(i));
    return on;
  }
  // Neither the index nor the component is checked: call it after start() with a model from 0 to
  // PlayUI::kModelCount - 1.
  vehicle::VehicleController& controllerOf(int model) const {
    return *models[static_cast<size_t>(model)]->getComponent<vehicle::VehicleController>();
  }
  vehicle::VehicleCamera& drivingCamera() const { return *rccam->getComponent<vehicle::VehicleCamera>(); }
  engine::Animator& controlPanelAnimator() const { return *controlPanel->getComponent<engine::Animator>(); }
  engine::ScalePulse& pulse() const { return *controlButton->getComponent<engine::ScalePulse>(); }

 private:
  engine::SceneObject* object(engine::Scene& s, const char* name, bool on) {
    engine::SceneObject& o = s.create(name);
    o.setActive(on);
    return &o;
  }

  void build(engine::Scene& s) {
    ++gamePlayLoads;
    courses.clear();
    models.clear();
    placements.clear();

    rcPanel = object(s, "RcPanel", false);
    pausePanel = object(s, "PausePanel", false);
    selectionPanel = object(s, "CarSelectionPanel", true);
    rccam = object(s, "rccam", false);
    rccam->addComponent<vehicle::VehicleCamera>().distance = 24;
    carscam = object(s, "carscam", true);
    buybtn = object(s, "buybtn", false);
    selectbtn = object(s, "Selectbtn", true);
    purchased = object(s, "PurchasedText", false);
    lowCash = object(s, "LowCashText", false);
    saveFailed = object(s, "SaveFailedText", false);
    lock = object(s, "LockImage", false);
    controlPanel = object(s, "CarcPanell", true);
    auto& animator = controlPanel->addComponent<engine::Animator>();
    animator.addState("CntPanel2", {});
    animator.addState("CntPanel3", {});
    controlButton = object(s, "CarcPanellbtn", true);
    controlButton->addComponent<engine::ScalePulse>();
    goal = object(s, "Endpoint", true);
    goal->transform.setPositionAndRotation(kSceneGoal, engine::Quat::euler(0, kSceneGoalYaw, 0));
    boundary = object(s, "boundery", true);
    boundary->transform.setPosition(kSceneBoundary);
    garage = object(s, "garage", true);
    loading = object(s, "Loadingg", false);
    outer = object(s, "Outer", true);
    outer->addComponent<engine::Animator>().setEnabled(false);

    for (int i = 0; i < PlayUI::kLevelCount; ++i)
      courses.push_back(object(s, ("Level" + std::to_string(i)).c_str(), false));
    for (int i = 0; i < PlayUI::kModelCount; ++i) {
      engine::SceneObject* truck = object(s, ("Truck" + std::to_string(i)).c_str(), false);
      truck->addComponent<vehicle::VehicleController>();
      s.create("Body", truck);  // the first child, switched off by the camera pull-in
      models.push_back(truck);
    }
    for (size_t i = 0; i < kPlacements.size(); ++i) {
      engine::SceneObject* p = object(s, ("Endpos" + std::to_string(i)).c_str(), true);
      p->transform.setPositionAndRotation(kPlacements[i], engine::Quat::euler(0, kPlacementYaws[i], 0));
      placements.push_back(p);
    }

    engine::SceneObject& cashText = s.create("cash");
    engine::SceneObject& priceText = s.create("CashRequired");
    engine::SceneObject& controller = s.create("PlayUI");
    ui = &controller.addComponent<PlayUI>();
    ui->RcPanel = rcPanel;
    ui->PausePanel = pausePanel;
    ui->CarSelectionPanel = selectionPanel;
    ui->rccam = rccam;
    ui->carscam = carscam;
    ui->buybtn = buybtn;
    ui->Selectbtn = selectbtn;
    ui->PurchasedText = purchased;
    ui->LowCashText = lowCash;
    ui->SaveFailedText = saveFailed;
    ui->LockImage = lock;
    ui->CarcPanell = controlPanel;
    ui->CarcPanellbtn = controlButton;
    ui->Endpoint = goal;
    ui->boundery = boundary;
    ui->garage = garage;
    ui->Loadingg = loading;
    ui->levels = courses;
    ui->CarModle = models;
    ui->Endposes = placements;
    ui->cash = &cashText.addComponent<engine::Text>();
    ui->CashRequired = &priceText.addComponent<engine::Text>();
    ui->CashRequired->text = "price";
  }
};

// Positions within float rounding; rotations as the same turn (q and -q alike).
inline void expectNear(Vec3 actual, Vec3 expected) {
  // A thousandth of a unit per axis is far below the distance between any two positions the tests
  // tell apart.
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}
inline void expectSameTurn(engine::Quat actual, engine::Quat expected) {
  // The dot product of two unit quaternions is the cosine of half the angle between them. Equal
  // turns give 1, or -1 when one is negated; yaws of 180 and 270 give about 0.71 and fail.
  const float d =
      actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
  // A tolerance of 1e-5 on that cosine lets through a difference of roughly half a degree.
  EXPECT_NEAR(std::abs(d), 1.0f, 1e-5f);
}

}  // namespace driving::test_support
