// The look of each vehicle, built from its data: a cab with windscreen, side
// windows, mirrors, bumpers and lamps, a body of its own kind behind it, tyres
// on rims, mudguards and exhaust stacks. Drawing only: the physics of the
// vehicle is its colliders, which these meshes leave as they are.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "world/trailer_file.h"

namespace world {

enum class BodyStyle { Box, Tipper, Bus, Tractor, Crane, Mixer, FireEngine, Tow, Logging, Flatbed };

// The style named in the vehicle data ("box", "tipper", "bus", "tractor",
// "crane", "mixer", "fire", "tow", "logging", "flatbed"); nothing for any other name.
std::optional<BodyStyle> bodyStyle(std::string_view name);

struct WheelShape {
  engine::Vec3 hub;  // the wheel's centre in the vehicle's frame (m)
  float radius = 0.5f;
};

struct VehicleShape {
  BodyStyle style = BodyStyle::Box;
  engine::Vec3 size{2.3f, 1.4f, 6.5f};  // width, height, length of the data's body (m)
  engine::Color paint{0.8f, 0.4f, 0.1f};
  engine::Color cabPaint{0.2f, 0.35f, 0.7f};
  std::vector<WheelShape> wheels;
  engine::Vec3 roofOrigin{};  // where the roof object sits in the vehicle's frame
};

struct VehicleMeshes {
  engine::Mesh body;   // paint, trim and frame, in the vehicle's frame (+z forward, +y up)
  engine::Mesh glass;  // windows
  engine::Mesh roof;   // in the roof object's frame; hidden when the camera pulls in
  engine::Mesh headLamps, tailLamps, brakeLamps, reverseLamps;
  std::vector<engine::Mesh>
      wheels;  // one per wheel, about its centre, axle along y (as the tyre object lies)
};

VehicleMeshes buildVehicleMeshes(const VehicleShape& shape);

// A trailer's look from its data: the box semi-trailer (a van body on a
// frame, landing legs, a rear bumper and lamps), the farm trailer (an open
// bed with sides on a drawbar) or the pole trailer (a bolster with stakes on
// a reach pole to the hitch). Its frame is the trailer object's.
struct TrailerShape {
  TrailerStyle style = TrailerStyle::Box;
  engine::Vec3 size{2.5f, 2.6f, 12.0f};  // the collider box: width, height, length (m)
  engine::Vec3 centre{0, 1.3f, 0};       // its centre (m)
  engine::Color paint{0.85f, 0.85f, 0.8f};
  engine::Vec3 hitchPoint{0, 1.3f, 5.0f};  // the kingpin or the drawbar's eye (m)
  std::vector<WheelShape> wheels;
  float groundY = -1.5f;  // where the tyres stand at rest (m)
};

struct TrailerMeshes {
  engine::Mesh body;                 // paint, trim and frame
  engine::Mesh tailLamps;            // red, at the rear
  std::vector<engine::Mesh> wheels;  // one per wheel, about its centre, axle along y
};

// The shape of a trailers-file entry: its body, its hitch, its wheels at rest.
TrailerShape trailerShape(const TrailerModel& model);
TrailerMeshes buildTrailerMeshes(const TrailerShape& shape);

inline constexpr float kTyreWidth = 0.5f;  // (m); big wheels are wider

}  // namespace world
