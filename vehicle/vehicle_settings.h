// Everything a designer tunes about one vehicle model, and its JSON form.
//
// JSON: every field may be left out and takes the default below. Angles are
// in degrees, vectors are [x, y, z] arrays in the vehicle object's frame
// (x right, y up, z forward). A wrong type or an impossible value throws
// SettingsError naming the field. Unknown fields inside the sections are
// errors (a typo would otherwise be silently ignored); unknown fields at the
// top level are allowed, so a model entry can carry showroom data beside them.
//
//   { "name": "...", "chassis": {...}, "engine": {...}, "transmission": {...},
//     "brakes": {...}, "steering": {...},
//     "wheelDefaults": {...},            applied to every wheel before its own fields;
//                                        with no "wheels", to the default four (which keep
//                                        their positions, roles and objects)
//     "wheels": [ {...}, ... ],          default: four wheels of a medium truck
//     "antiRollBars": [ {...}, ... ] }   default: one bar per axle found in the wheels
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "vehicle/anti_roll_bar.h"
#include "vehicle/brakes.h"
#include "vehicle/chassis.h"
#include "vehicle/steering.h"
#include "vehicle/transmission.h"
#include "vehicle/vehicle_engine.h"
#include "vehicle/wheel.h"

namespace engine {
class JsonField;
}

namespace vehicle {

struct VehicleSettings {
  std::string name = "truck";  // model name, for logs
  ChassisSettings chassis;
  EngineSettings engine;
  TransmissionSettings transmission;
  BrakeSettings brakes;
  SteeringSettings steering;
  std::vector<WheelSettings> wheels = defaultWheels();
  std::vector<AntiRollBarSettings> antiRollBars = defaultAntiRollBars(defaultWheels());

  // A medium two-axle truck: track 2.0 m, wheelbase 4.4 m, rear-wheel drive.
  static std::vector<WheelSettings> defaultWheels();
  // One bar of rate 1 for each axle: wheels paired left/right at about the same z.
  static std::vector<AntiRollBarSettings> defaultAntiRollBars(const std::vector<WheelSettings>& wheels);
};

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Errors are SettingsError "vehicle settings: PATH: problem".
VehicleSettings fromJson(const nlohmann::json& j);
// The same for a field of a content file: errors are engine::JsonError naming
// the file and the whole path ("vehicles.json: vehicles[2].engine.maxRpm: ..."),
// or SettingsError for a value the checks refuse.
VehicleSettings readSettings(const engine::JsonField& entry);
// One wheel's fields over `base` (unknown fields are errors); for other files with wheels.
WheelSettings readWheelSettings(const engine::JsonField& field, WheelSettings base = {});
nlohmann::json toJson(const VehicleSettings& settings);
// Checks values a physics step cannot work with; throws SettingsError.
void validate(const VehicleSettings& settings);

}  // namespace vehicle
