// The vehicle models file, assets/vehicles.json, read into plain data with
// every field checked:
//
//   {"vehicles": [entry, ...]}   at least one entry, at most kMaxVehicleModels
//
// where an entry is a model's driving settings (vehicle/vehicle_settings.h),
// its "name" (a string, "vehicle" when missing) and its look, "body":
//   "style"       a body style name (world/vehicle_model.h); box when missing or unknown
//   "size"        [width, height, length] (m)
//   "colour"      [r, g, b] of the paint, as on screen (0..1)
//   "cabColour"   [r, g, b] of the cab
// each with the defaults below when missing. Errors are one line naming the
// file, the entry and the field; the file is at most kMaxVehicleFileBytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "vehicle/vehicle_settings.h"
#include "world/vehicle_model.h"

namespace world {

inline constexpr std::size_t kMaxVehicleFileBytes = 4u << 20;
inline constexpr std::size_t kMaxVehicleModels = 64;

struct VehicleBody {
  BodyStyle style = BodyStyle::Box;
  engine::Vec3 size{2.3f, 1.4f, 6.5f};         // width, height, length (m)
  engine::Color colour{0.8f, 0.4f, 0.1f};      // as on screen (sRGB)
  engine::Color cabColour{0.2f, 0.35f, 0.7f};  // as on screen (sRGB)
};

struct VehicleModel {
  std::string name = "vehicle";
  vehicle::VehicleSettings settings;
  VehicleBody body;
  std::string source;  // the entry's JSON text: equal entries share their meshes
};

// Reads the models of a vehicles file; throws std::runtime_error (engine::JsonError or
// vehicle::SettingsError) naming the file and the model on a bad entry.
std::vector<VehicleModel> loadVehicleModels(const std::string& path);
// The same for the file's text; `path` only names it in the error.
std::vector<VehicleModel> parseVehicleModels(std::string_view text, const std::string& path);

}  // namespace world
