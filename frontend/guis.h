// The controller of the main menu "GUI": the main panel (play, quit, rate-us,
// more-apps), three pages of level buttons, the loading panel with its bar and
// the quit dialog. It shows the coin balance, makes the unlocked levels
// usable, stores the chosen level and loads "GamePlay", calling the ad
// placements of MediationAds at each step. The scene binds its buttons to the
// public operations; there is no input handling here.
//
// What the scene provides: every level button starts not usable with its
// locked child (child index 1) showing; the loading bar's range reaches 20;
// level page 1 and `levels` start hidden, the main panel shown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Slider;
class Text;
}  // namespace engine

namespace frontend {

class GUIs : public engine::Behaviour {
  BY_BEHAVIOUR(GUIs)
 public:
  static constexpr int kLevelCount = 15;         // level buttons 0..14
  static constexpr int kSchoolCount = 3;         // school level buttons 1..3
  static constexpr float kLoadingBarRate = 4;    // bar units per second of game time
  static constexpr float kLoadingBarFull = 20;   // bar value at which "GamePlay" loads (5 s from 0)
  static constexpr double kLoadSeconds = 0.001;  // game time Onload waits before the load

  engine::SceneObject* MainPanel = nullptr;     // play, quit, rate-us, more-apps
  engine::SceneObject* LevelPanal = nullptr;    // level page 1
  engine::SceneObject* LevelPanel2 = nullptr;   // level page 2
  engine::SceneObject* levelPanel3 = nullptr;   // level page 3
  engine::SceneObject* SchoolPanel = nullptr;   // the school's page of levels
  engine::SceneObject* levels = nullptr;        // shown with level page 1, hidden when leaving the pages
  engine::SceneObject* LoadingPanel = nullptr;  // shown once a level has been chosen
  engine::SceneObject* QuitPanel = nullptr;     // quit dialog
  bool isloading = false;                       // the loading bar is running
  engine::Slider* loadingbar = nullptr;
  std::vector<engine::Button*> LevelNum;  // element i: the button of level i
  engine::Text* Cashin = nullptr;         // coin balance

  // What a level card shows of the level's record: its best time and stars.
  struct LevelRecord {
    engine::Text* bestTime = nullptr;       // "42.3 s"; empty before the first completion
    std::array<engine::Image*, 3> stars{};  // lit up to the stars earned
  };
  std::vector<LevelRecord> records;         // element i: the card of level i
  std::vector<engine::Button*> SchoolNum;   // element i: the button of school level i + 1
  std::vector<LevelRecord> schoolRecords;   // element i: the card of school level i + 1
  engine::Text* ParkingModeText = nullptr;  // the level page's parking-mode button caption

  // The stored "BundleIdentifier" as the menu's first frame found it.
  static inline std::string BundleIdentifier;
  // The live menu controller; null when there is none.
  static inline GUIs* inst = nullptr;

  ~GUIs() override;

  void awake() override;   // requests the standard banner, sets `inst`
  void start() override;   // ads, time scale and volume, balance, unlocks, level page
  void update() override;  // 60 frames per second; runs the loading bar

  void OnPlay();                  // main panel to level page 1
  void OnQuit();                  // opens the quit dialog
  void OnQuitYes();               // quits the application
  void OnQuitNo();                // closes the quit dialog
  void rateUs();                  // the game's page in the platform store
  void moreApps();                // the publisher page stored under "MoreApps"
  void LevelSelection(int num);   // chooses level `num` (no school level) and starts loading "GamePlay"
  void SchoolSelection(int num);  // chooses school level `num` (1..) and starts loading "GamePlay"
  void ShowCourses();             // the level pages' tab: courses, page 1
  void ShowSchool();              // the level pages' tab: the school
  void LevelBackbtn();            // level page 1 back to the main panel
  void levelp1();                 // page 2 back to page 1
  void levelp2();                 // page 1 to page 2
  void levelp3();                 // page 2 to page 3
  void levelp3back();             // page 3 back to page 2
  void ToggleParkingMode();       // Arcade <-> Precise, stored in "parking_mode"
  void showRecords();             // the level cards' best times and stars, from the store
  // Waits 0.001 s, swaps the big banner for the standard one, loads "GamePlay".
  engine::Routine Onload();

 private:
  void startLoading();     // the level pages off, the loading panel on, then "GamePlay"
  void showLevelHeader();  // `levels` on, its parking caption from the store
};

}  // namespace frontend
