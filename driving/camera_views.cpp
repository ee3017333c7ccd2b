/*
 * Turns key, button, mouse and stick input into view changes and orbit turns on the VehicleCamera
 * of the same object. A view change takes a detour: next() hands the new view to GameSettings,
 * which stores it and calls show() on the instance in current_. update() asks the camera for its
 * view each frame instead of keeping a copy.
 */
#include "driving/camera_views.h"

#include <cmath>

#include "driving/play_ui.h"
#include "engine/base/replay_file.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/ui_input.h"
#include "vehicle/vehicle_camera.h"

namespace driving {
namespace {

using engine::Input;

// Values past the zone are not rescaled: with a zone of 0.2, 0.19 gives 0 and 0.2 gives 0.2.
float pastDeadZone(float value, float deadZone) { return std::fabs(value) < deadZone ? 0.0f : value; }

}  // namespace

CameraViews::~CameraViews() {
  // Another instance may have taken current_ since, and its pointer must survive.
  if (current_ == this) current_ = nullptr;
}

void CameraViews::awake() { current_ = this; }

void CameraViews::start() { show(GameSettings::cameraView()); }

vehicle::VehicleCamera* CameraViews::camera() {
  if (!camera_) camera_ = object().getComponent<vehicle::VehicleCamera>();
  return camera_;
}

CameraView CameraViews::view() const {
  // A const method cannot call camera(), so a component found here is not kept.
  const auto* follow = camera_ ? camera_ : object().getComponent<vehicle::VehicleCamera>();
  return follow ? follow->view() : CameraView::Chase;
}

void CameraViews::show(CameraView view) {
  if (vehicle::VehicleCamera* follow = camera()) follow->setView(view);
}

void CameraViews::next() {
  const int following = (static_cast<int>(view()) + 1) % vehicle::VehicleCamera::kViewCount;
  GameSettings::setCameraView(static_cast<CameraView>(following));
  engine::noteReplayAction(engine::ReplayAction::NextCamera);
}

bool CameraViews::drivingControlsShown() const {
  const PlayUI* ui = PlayUI::inst;
  return ui && ui->RcPanel && ui->RcPanel->activeInHierarchy();
}

void CameraViews::update() {
  if (!drivingControlsShown()) {
    // Ends the drag, so the pointer's travel while the controls were hidden never turns the
    // camera.
    dragging_ = false;
    return;
  }
  if (Input::keyDown(engine::Key::C) || Input::gamepadButtonDown(engine::GamepadButton::North)) next();

  vehicle::VehicleCamera* follow = camera();
  if (!follow || follow->view() != CameraView::Orbit) {
    dragging_ = false;
    return;
  }
  // A press that lands on no button starts a drag; buttons keep their presses.
  if (Input::mouseDown()) {
    const auto* ui = object().scene().engine().system<engine::UiInput>();
    dragging_ = !ui || !ui->pressedButton();
    // Starting from the press position makes the first frame's movement zero.
    lastX_ = Input::mouseX();
    lastY_ = Input::mouseY();
  } else if (!Input::mouseHeld()) {
    dragging_ = false;
  }
  // Pointer movement is already a distance, so no frame time enters: 100 pixels at 0.35 turn 35
  // degrees.
  if (dragging_) {
    // Dragging right swings the camera round to the vehicle's right; dragging down raises it.
    follow->orbit((Input::mouseX() - lastX_) * dragDegreesPerPixel,
                  (Input::mouseY() - lastY_) * dragDegreesPerPixel);
    lastX_ = Input::mouseX();
    lastY_ = Input::mouseY();
  }
  // The stick gives a rate, so it needs the frame time: 120 deg/s over a 0.02 s frame is 2.4
  // degrees.
  const float turn = stickDegreesPerSecond * engine::Time::unscaledDeltaTime();
  const float x = pastDeadZone(Input::gamepadAxis(engine::GamepadAxis::RightX), stickDeadZone);
  const float y = pastDeadZone(Input::gamepadAxis(engine::GamepadAxis::RightY), stickDeadZone);
  if (x != 0 || y != 0) follow->orbit(x * turn, y * turn);
}

}  // namespace driving
