// Keys and controller buttons for the screens between drives, so a player
// never needs the mouse there: Enter, Space or the controller's A (south)
// presses the chosen button; the arrows, WASD, the left stick or the
// shoulder buttons move the choice. Input on the frame a screen appears is
// left alone: the press that opened it must not also answer it.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace driving {

// Which way the player asked to move a choice this frame: -1 back (left or
// up), +1 on (right or down), 0 none; and whether they pressed "select".
struct MenuInput {
  int move = 0;
  bool select = false;
};
// Read from this frame's presses; the stick counts once per push past half way.
MenuInput readMenuInput(bool& stickWasPushed);

// On a dialog panel: its buttons in order, one of them chosen (shown by its
// `focusMarks[i]` object), the default chosen each time the panel appears.
class DialogKeys : public engine::Behaviour {
  BY_BEHAVIOUR(DialogKeys)
 public:
  std::vector<engine::Button*> buttons;
  std::vector<engine::SceneObject*> focusMarks;  // per button, shown while it is chosen; may be null
  int defaultChoice = 0;

  void onEnable() override;
  void update() override;
  int choice() const { return choice_; }

 private:
  void choose(int index);
  int choice_ = 0;
  bool fresh_ = true;  // the panel appeared this frame
  bool stick_ = false;
};

// On the showroom panel: left and right page through the models, select
// drives the model shown or, when it is locked, tries to buy it.
class ShowroomKeys : public engine::Behaviour {
  BY_BEHAVIOUR(ShowroomKeys)
 public:
  void onEnable() override { fresh_ = true; }
  void update() override;

 private:
  bool fresh_ = true;
  bool stick_ = false;
};

// The first drive's help: shown over the course once driving starts (after
// the loading overlay) until the player gives any input at all (a key, a
// click or touch, a controller button or stick, pressed or still held), then
// never again (a stored flag).
class DrivingHelp : public engine::Behaviour {
  BY_BEHAVIOUR(DrivingHelp)
 public:
  engine::SceneObject* overlay = nullptr;  // the help card, off in the scene
  bool everyDrive = false;                 // shown on every drive, the stored flag left alone (a lesson)

  void start() override;  // on the driving controls: their first showing
  void update() override;
  bool showing() const;

 private:
  bool pending_ = false;  // to be shown once loading ends
};

// Whether anything at all is pressed, held or pushed this frame. Held counts:
// a key or pedal held since before the help card came up drives the vehicle
// under it, so it must take the card away as a fresh press does.
bool anyInputNow();

}  // namespace driving
