// The driving camera's views for the player: on the driving camera, it shows
// the stored view (chase, near chase, cab, top-down, orbit) and cycles to the
// next one on the CAM button, the C key or the controller's Y (north) button,
// storing the choice. In the orbit view, a drag across the world (not on a
// button) or the right stick turns the camera round the vehicle. Keys and
// buttons act only while the driving controls show, so a dialog or the
// showroom never changes the view.
#pragma once

#include "driving/game_settings.h"
#include "engine/core/behaviour.h"

namespace vehicle {
class VehicleCamera;
}

namespace driving {

class CameraViews : public engine::Behaviour {
  BY_BEHAVIOUR(CameraViews)
 public:
  float dragDegreesPerPixel = 0.35f;  // orbit turn per window pixel dragged (deg)
  float stickDegreesPerSecond = 120;  // orbit turn at full right stick (deg/s, real time)
  float stickDeadZone = 0.2f;         // stick travel ignored round the centre (-)

  ~CameraViews() override;
  void awake() override;
  void start() override;  // shows the stored view
  void update() override;

  void next();                 // the next view, wrapping after orbit; stored
  void show(CameraView view);  // shows `view` without storing it
  CameraView view() const;
  // The one on the driving camera of the scene now loaded; null when there is none.
  static CameraViews* current() { return current_; }

 private:
  bool drivingControlsShown() const;
  vehicle::VehicleCamera* camera();
  vehicle::VehicleCamera* camera_ = nullptr;
  bool dragging_ = false;
  float lastX_ = 0, lastY_ = 0;
  static inline CameraViews* current_ = nullptr;
};

}  // namespace driving
