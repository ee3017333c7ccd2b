// The driving scene "GamePlay": the controller PlayUI with every panel,
// camera, course and vehicle model it holds, the parking goal, the course
// boundary, the dialogs and their buttons.
//
// The scene opens in the showroom (showroom panel, showroom camera and garage
// on; driving controls and driving camera off), with every course and every
// vehicle model switched off: PlayUI switches on the stored model and the
// stored level's course on its first frame. The builder reads the stored
// level ("level_number") itself and stands every model, and the garage round
// it, at that course's start, so whichever model is shown is the one driven
// from there. Each model's autopilot holds that course's waypoints and stays
// off until a scenario or the player engages it.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class Button;
class Scene;
}  // namespace engine
namespace vehicle {
class VehicleCamera;
}

namespace scenes {

inline constexpr const char* kGamePlayScene = "GamePlay";
inline constexpr float kDefaultBoundaryY =
    -260;  // top of the boundary volume below every course but 12 and 14 (m)

void buildGamePlayScene(engine::Scene& scene);

// On the driving camera: points its VehicleCamera at the vehicle being driven,
// the active object tagged "Player", whenever it has none or the one it had
// was switched off (the showroom pages through ten models).
class FollowDrivenVehicle : public engine::Behaviour {
  BY_BEHAVIOUR(FollowDrivenVehicle)
 public:
  void update() override;

 private:
  void retarget();  // finds the camera and, when it needs one, the vehicle
  // Components stay on their object for its life, so once found it is kept.
  vehicle::VehicleCamera* camera_ = nullptr;
};

// On an on-screen driving button: while the button is held, adds `value` to
// the named control axis ("Throttle", "Steer", "Brake", "Handbrake") that the
// vehicle reads from the player's controls. The buttons of one axis add up.
class HoldAxisButton : public engine::Behaviour {
  BY_BEHAVIOUR(HoldAxisButton)
 public:
  const char* axis = "Throttle";
  float value = 1;

  void update() override;
  void onDisable() override;

 private:
  void follow();                      // takes the button's state into the axis
  engine::Button* button_ = nullptr;  // kept once found, as components stay for the object's life
  bool holding_ = false;              // `value` is in the axis now
};

}  // namespace scenes
