// Named operations of the vehicle behaviours, for delayed calls and scenario steps.
#pragma once

namespace vehicle {

// VehicleController.camreturn, Autopilot.engage, Autopilot.release.
void registerVehicleOperations();

}  // namespace vehicle
