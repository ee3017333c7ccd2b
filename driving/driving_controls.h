// The on-screen driving controls: the held buttons that feed the control
// axes, the steering wheel, and the choice between steering buttons and the
// wheel. Pedals, pause and the camera button stay the same in both.
#pragma once

#include <vector>

#include "driving/game_settings.h"
#include "engine/core/behaviour.h"
#include "vehicle/control_axes.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace driving {

// A steering wheel under the finger: grab it and turn it round its centre,
// as a real wheel; its turn, a share of `maxTurn` either way, is the direct
// steering axis (vehicle::axes::kSteerDirect, -1..1: the wheels follow it
// without the keys' ease) and the picture turns with it. Let go, and it springs back to
// the centre at `returnRate`, giving the axis back as it goes. The
// sensitivity setting scales how far it must turn for full lock.
class SteeringWheel : public engine::Behaviour {
  BY_BEHAVIOUR(SteeringWheel)
 public:
  float maxTurn = 135;     // turn for full lock at the plain sensitivity (deg)
  float returnRate = 540;  // how fast it springs back when let go (deg/s, real time)
  // A mark on the rim, turned with the wheel so its turn shows; may be null.
  engine::SceneObject* rimMark = nullptr;
  float rimRadius = 96;  // of the mark's path round the centre (reference pixels)

  void update() override;
  void onDisable() override;
  float steer() const { return steer_; }
  float turn() const { return turn_; }  // (deg), positive clockwise on screen, to the right

 private:
  void give(float steer);
  float fullLock() const;  // the turn at full lock now (deg)
  void placeRimMark();
  float steer_ = 0;  // what this wheel adds to the axis now
  float turn_ = 0;   // (deg)
  bool held_ = false;
  float grabAngle_ = 0;  // pointer's angle round the centre last frame (deg)
};

// On the driving-controls panel: shows the on-screen steering the player
// chose (a stored setting, GameSettings), buttons or the wheel.
class ControlLayout : public engine::Behaviour {
  BY_BEHAVIOUR(ControlLayout)
 public:
  std::vector<engine::SceneObject*> buttonsLayout;  // shown for buttons
  std::vector<engine::SceneObject*> wheelLayout;    // shown for the wheel

  ~ControlLayout() override;
  void awake() override;
  void useButtons();  // stores and shows the buttons
  void useWheel();    // stores and shows the wheel
  void apply();       // shows the stored layout
  void show(SteeringLayout layout);

  // Shows `layout` on the panel of the scene now loaded, if there is one.
  static void applyToLive(SteeringLayout layout);

 private:
  static inline ControlLayout* live_ = nullptr;
};

// Escape pauses while driving and resumes from the pause dialog.
class PauseKey : public engine::Behaviour {
  BY_BEHAVIOUR(PauseKey)
 public:
  void update() override;
};

// Backspace or the controller's Back retries the level (PlayUI::OnRetry)
// while one of `whileShown` is up: the driving controls, a dialog.
class RetryKey : public engine::Behaviour {
  BY_BEHAVIOUR(RetryKey)
 public:
  std::vector<engine::SceneObject*> whileShown;

  void update() override;
};

// On an on-screen driving button: while the button is held, adds `value` to
// the named control axis (vehicle/control_axes.h) that the vehicle reads from
// the player's controls. The buttons of one axis add up.
class HoldAxisButton : public engine::Behaviour {
  BY_BEHAVIOUR(HoldAxisButton)
 public:
  const char* axis = vehicle::axes::kThrottle;
  float value = 1;

  void update() override;
  void onDisable() override;

 private:
  void follow();                      // takes the button's state into the axis
  engine::Button* button_ = nullptr;  // kept once found, as components stay for the object's life
  bool holding_ = false;              // `value` is in the axis now
};

}  // namespace driving
