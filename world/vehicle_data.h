// A vehicle's look from its model (world/vehicle_file.h): the body's style,
// size and colours, and the wheels where the driving model puts them.
#pragma once

#include "world/vehicle_file.h"
#include "world/vehicle_model.h"

namespace world {

// The model's body with its colours made linear, and the wheels' centres at
// their suspension's rest length below its top.
VehicleShape vehicleShape(const VehicleModel& model);

// Where the vehicle's roof object sits: over the data's cab at the front.
engine::Vec3 roofOrigin(engine::Vec3 bodySize);

}  // namespace world
