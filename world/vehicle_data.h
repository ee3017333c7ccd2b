// A vehicle's look from its entry in assets/vehicles.json: the body's style,
// size and colours, and the wheels where the driving model puts them.
#pragma once

#include <nlohmann/json.hpp>

#include "world/vehicle_model.h"

namespace world {

// The entry's "body": "style" (box when missing or unknown), "size", "colour"
// and "cabColour" (screen colours, made linear; the factory's defaults when missing); the wheels' centres at
// their suspension's rest length below its top. Throws vehicle::SettingsError on
// an entry the driving model rejects.
VehicleShape vehicleShape(const nlohmann::json& entry);

// Where the vehicle's roof object sits: over the data's cab at the front.
engine::Vec3 roofOrigin(engine::Vec3 bodySize);

}  // namespace world
