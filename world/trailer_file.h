// The trailers file, assets/trailers.json: each entry a trailer and the
// showroom model that tows it (a rig), read into plain data with every field
// checked:
//
//   {"trailers": [entry, ...]}   at least one entry, at most kMaxTrailers
//
// An entry's fields, all but "towedBy" optional (defaults: vehicle/trailer.h):
//   "name"            a string
//   "towedBy"         the index of the towing model in the vehicles file
//   "hitch"           "kingpin" or "drawbar"
//   "towPoint"        [x, y, z] on the towing model (m)
//   "hitchPoint"      [x, y, z] on the trailer (m)
//   "mass"            (kg);  "centreOfMass" [x, y, z] (m)
//   "yawLimit", "pitchLimit", "rollLimit", "warningAngle", "jackknifeAngle"  (deg)
//   "wheels"          [wheel, ...] as in the vehicles file; "steered" and "driven" are ignored
//   "body"            {"style": "box" | "farm" | "pole", "size": [w, h, l] (m),
//                      "centre": [x, y, z] of the collider (m), "colour": [r, g, b]}
// Unknown fields are errors. Errors are one line naming the file, the entry
// and the field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "vehicle/trailer.h"

namespace world {

inline constexpr std::size_t kMaxTrailerFileBytes = 1u << 20;
inline constexpr std::size_t kMaxTrailers = 32;

enum class TrailerStyle { Box, Farm, Pole };

struct TrailerBody {
  TrailerStyle style = TrailerStyle::Box;
  engine::Vec3 size{2.5f, 2.6f, 12.0f};      // width, height, length of the collider box (m)
  engine::Vec3 centre{0, 1.3f, 0};           // the box's centre in the trailer's frame (m)
  engine::Color colour{0.85f, 0.85f, 0.8f};  // as on screen (sRGB)
};

struct TrailerModel {
  int towedBy = 0;  // index of the towing model in the vehicles file
  vehicle::TrailerSettings settings;
  TrailerBody body;
};

// Throws engine::JsonError naming the file, the entry and the field.
std::vector<TrailerModel> loadTrailerModels(const std::string& path);
// The same for the file's text; `path` only names it in the error.
std::vector<TrailerModel> parseTrailerModels(std::string_view text, const std::string& path);

}  // namespace world
