// The controller of the driving scene "GamePlay". One per load of the scene.
//
// It holds every panel, camera, course and vehicle model of the scene (set by
// the scene builder), and its public operations are bound to the scene's
// buttons:
//   - start: shows the stored vehicle model, the coin balance, lays out the
//     stored level and stops the vehicle-control button pulsing after 5 s;
//   - pause and navigation: pause/resume, the vehicle-control panel, the
//     restarts, home and next, the camera pull-in;
//   - the showroom: paging through the ten models, buying and selecting one.
// Every timed sequence counts game time, so the time scale stretches it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace driving {

class PlayUI : public engine::Behaviour {
  BY_BEHAVIOUR(PlayUI)
 public:
  static constexpr int kModelCount = 10;  // models 0..9; 0 is free
  static constexpr int kLevelCount = 15;  // levels 0..14

  engine::SceneObject* RcPanel = nullptr;     // driving-controls panel
  engine::SceneObject* PausePanel = nullptr;  // pause dialog
  engine::SceneObject* outerr = nullptr;      // set on pause: the object "Outer" (delayed dialog buttons)
  engine::SceneObject* CarSelectionPanel = nullptr;  // showroom panel
  engine::SceneObject* rccam = nullptr;              // driving camera
  engine::SceneObject* carscam = nullptr;            // showroom camera
  engine::SceneObject* buybtn = nullptr;             // showroom buy button
  engine::SceneObject* Selectbtn = nullptr;          // showroom select button
  engine::SceneObject* PurchasedText = nullptr;      // notice: purchase made
  engine::SceneObject* LowCashText = nullptr;        // notice: too few coins
  engine::SceneObject* SaveFailedText = nullptr;     // notice: the purchase could not be saved
  engine::SceneObject* LockImage = nullptr;          // lock over a model not owned
  engine::SceneObject* CarcPanell = nullptr;         // vehicle-control panel, with an Animator
  engine::SceneObject* CarcPanellbtn = nullptr;      // its opening button, with a ScalePulse
  engine::SceneObject* Endpoint = nullptr;           // the parking goal
  engine::SceneObject* boundery = nullptr;           // course boundary, lowered on levels 12 and 14
  engine::SceneObject* garage = nullptr;             // showroom set
  engine::SceneObject* Loadingg = nullptr;           // loading overlay for the first seconds of driving
  std::vector<engine::SceneObject*> levels;          // course roots, element i for level i (15)
  engine::SceneObject* school = nullptr;             // a school level's root: laid out instead of the
                                                     // stored course, the goal left where it stands
  std::vector<engine::SceneObject*> CarModle;        // vehicle models 0..9, each with a VehicleController
  std::vector<engine::SceneObject*> Endposes;        // goal placements; 0 and 3 are used (4)
  int32_t ModleNum = 0;                              // model shown (and then driven), 0..9
  engine::Text* cash = nullptr;                      // coin balance, " 1500"
  engine::Text* CashRequired = nullptr;              // showroom price

  // The controller of the current driving scene; null when there is none.
  static inline PlayUI* inst = nullptr;

  ~PlayUI() override;

  void awake() override;   // stores itself in `inst`
  void start() override;   // the start sequence
  void update() override;  // asks for 60 frames per second

  // Level layout: the course, the goal and, for levels 12 and 14, the boundary
  // of the level stored in "level_number"; values outside 0..14 change nothing.
  void LevelSelection();
  // Waits 5 s of game time, then stops the vehicle-control button pulsing.
  engine::Routine btnAnimoff();

  // Pause and navigation.
  void ShowCarCpanel();      // opens the vehicle-control panel; time scale 0
  void HideCarCpanel();      // closes it; time scale 1
  void OnPause();            // pause dialog, time scale 0.0001, volume 0, ads
  void OnResume();           // back to driving, time scale and volume 1
  void OnRestart();          // reloads "GamePlay" with the same level
  void OnRetry();            // reloads "GamePlay" straight into driving the same model (no showroom)
  void OnCompleteRestart();  // after completion: "level_number" - 1, reloads "GamePlay"
  void OnHome();             // main menu on its main panel (clears progress::SceneFlags::isnextClick)
  void OnNext();             // main menu on its level page (sets progress::SceneFlags::isnextClick)
  void cameraReverse();      // camera pull-in request of the vehicle driven

  // Showroom.
  void CarCheck();                 // buy/select/lock for the model shown
  void NextModleBtn();             // next model, 9 wraps to 0
  void PreviousModleBtn();         // previous model, 0 wraps to 9
  void buyCars();                  // buys the model shown when the balance is at least its price
  void textoff();                  // hides the purchase notices
  void ModleSelctionBtn();         // drives the model shown
  engine::Routine NextCar();       // started by NextModleBtn
  engine::Routine PreviousCar();   // started by PreviousModleBtn
  engine::Routine Loadinghidee();  // started by ModleSelctionBtn: hides the loading overlay after 4 s

 private:
  engine::SceneObject* model(int index) const;  // CarModle[index], null out of range
  void showOnly(int index);                     // every model off but `index`
  void stepModel(int delta);                    // the paging step, wrapping within 0..9
  void drive();                                 // showroom off, driving on, the clock started
};

}  // namespace driving
