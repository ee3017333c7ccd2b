#include "driving/follow_driven_vehicle.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "progress/object_names.h"
#include "vehicle/vehicle_camera.h"

namespace driving {

void FollowDrivenVehicle::update() {
  // The common frame, a camera that follows a vehicle still switched on, returns
  // here before the rest is set up.
  if (camera_ && camera_->target && camera_->target->object().activeInHierarchy()) return;
  retarget();
}

void FollowDrivenVehicle::retarget() {
  if (!camera_) camera_ = object().getComponent<vehicle::VehicleCamera>();
  vehicle::VehicleCamera* follow = camera_;
  if (!follow) return;
  if (follow->target && follow->target->object().activeInHierarchy()) return;
  engine::SceneObject* driven = engine::Engine::current().findWithTag(progress::names::kPlayerTag);
  follow->target = driven ? &driven->transform : nullptr;
}

}  // namespace driving
