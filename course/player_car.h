// Stunts on the player vehicle. Entering a "start_stunt" volume slows the game
// to 0.3, takes the driving camera from the vehicle package's controller and
// flies it towards one of three viewpoints while it keeps facing the vehicle;
// a sequence of timed routines moves the viewpoint on every 0.65 s of game time.
// Entering an "End_stunt" volume hands the camera back and restores normal speed.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}

namespace course {

class player_Car : public engine::Behaviour {
  BY_BEHAVIOUR(player_Car)
 public:
  engine::SceneObject* Player_Car_Camera = nullptr;  // driving camera: VehicleCamera and SmoothFollow1 on it
  int switcher = 0;                                  // current viewpoint, 0..2
  bool checker = false;                              // a stunt is in progress
  int stunts = 0;                                    // stunt volumes entered
  engine::SceneObject* stunt_point_One = nullptr;    // viewpoint 0
  engine::SceneObject* Stunt_Point_Two = nullptr;    // viewpoint 1
  engine::SceneObject* Stunt_Point_Three = nullptr;  // viewpoint 2

  void start() override;
  void update() override;  // the camera step, while a stunt is in progress
  void onTriggerEnter(engine::Collider& other) override;

  // The viewpoint sequence, each routine starting the next: 0.65 s of game
  // time on each viewpoint. The camera step starts Onesec on viewpoint 0
  // while none of the three runs.
  engine::Routine Onesec();   // then viewpoint 1, and Onesec1
  engine::Routine Onesec1();  // then viewpoint 2, and Onesec2
  engine::Routine Onesec2();  // then back to viewpoint 0

  // Logs "value" and `switcher`.
  void changeCameraPosition();

 private:
  struct SequenceStep;

  engine::SceneObject* viewpoint() const;  // for `switcher`; null when unset or out of range
  void setCameraControl(bool packageDrives);

  int sequenceRunning_ = 0;  // Onesec, Onesec1 and Onesec2 routines alive
};

}  // namespace course
