/*
 * Enters three member functions in the reflection registry under string names, each tied to its
 * class, so they can be called by name.
 */
#include "vehicle/vehicle_operations.h"

#include "engine/core/reflection.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

void registerVehicleOperations() {
  engine::Reflection::add<VehicleController>("camreturn", &VehicleController::camreturn);
  engine::Reflection::add<Autopilot>("engage", &Autopilot::engage);
  engine::Reflection::add<Autopilot>("release", &Autopilot::release);
}

}  // namespace vehicle
