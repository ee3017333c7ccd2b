// The driving camera's link to whichever vehicle is driven.
#pragma once

#include "engine/core/behaviour.h"

namespace vehicle {
class VehicleCamera;
}

namespace driving {

// On the driving camera: points its VehicleCamera at the vehicle being driven,
// the active object tagged "Player", whenever it has none or the one it had
// was switched off (the showroom pages through ten models).
class FollowDrivenVehicle : public engine::Behaviour {
  BY_BEHAVIOUR(FollowDrivenVehicle)
 public:
  void update() override;

 private:
  [[gnu::noinline]] void retarget();  // finds the camera and, when it needs one, the vehicle
  // Components stay on their object for its life, so once found it is kept.
  vehicle::VehicleCamera* camera_ = nullptr;
};

}  // namespace driving
