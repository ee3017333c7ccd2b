// The on-screen driving controls: the held buttons that feed the control
// axes, and the choice in the vehicle-control panel between steering buttons
// and a steering wheel. Pedals, pause and the camera button stay the same in both.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace driving {

// A wheel under the finger: while it is held, the pointer's sideways offset
// from its centre, as a share of half its width, is the "Steer" axis (-1..1);
// the picture turns with it. Let go, and it gives the axis back.
class SteeringWheel : public engine::Behaviour {
  BY_BEHAVIOUR(SteeringWheel)
 public:
  float maxTurn = 120;  // how far the picture turns at full lock (degrees)

  void update() override;
  void onDisable() override;
  float steer() const { return steer_; }

 private:
  void give(float steer);
  float steer_ = 0;  // what this wheel adds to the axis now
};

// On the driving-controls panel: shows the chosen layout. The choice lasts for
// the run of the game, so every restart and level keeps it.
class ControlLayout : public engine::Behaviour {
  BY_BEHAVIOUR(ControlLayout)
 public:
  enum class Layout { Buttons, Wheel };
  static inline Layout chosen = Layout::Buttons;

  std::vector<engine::SceneObject*> buttonsLayout;  // shown for Layout::Buttons
  std::vector<engine::SceneObject*> wheelLayout;    // shown for Layout::Wheel

  void awake() override { apply(); }
  void useButtons();
  void useWheel();
  void apply();
};

// Escape pauses while driving and resumes from the pause dialog.
class PauseKey : public engine::Behaviour {
  BY_BEHAVIOUR(PauseKey)
 public:
  void update() override;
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
  [[gnu::noinline]] void follow();    // takes the button's state into the axis
  engine::Button* button_ = nullptr;  // kept once found, as components stay for the object's life
  bool holding_ = false;              // `value` is in the axis now
};

}  // namespace driving
