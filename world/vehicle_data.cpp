/*
 * Flattens a vehicle model into the shape the meshes are built from, converting both paints from
 * sRGB to linear light on the way, so later code must not convert them again.
 */
#include "world/vehicle_data.h"

#include <algorithm>
#include <cmath>

namespace world {
namespace {

// The data's colours are as shown on screen (sRGB); vertex colours are linear light.
float linear(float srgb) {
  return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

engine::Color linear(engine::Color c) { return {linear(c.r), linear(c.g), linear(c.b)}; }

}  // namespace

engine::Vec3 roofOrigin(engine::Vec3 size) {
  // Same rule as frameOf's cabLength; keep both equal. A 6.5 m body gives 1.95 m, so z is 3.25 -
  // 0.975 = 2.275.
  const float cabLength = std::min(2.0f, size.z * 0.3f);
  return {0, size.y - 0.15f, size.z / 2 - cabLength / 2};
}

VehicleShape vehicleShape(const VehicleModel& model) {
  VehicleShape shape;
  shape.style = model.body.style;
  shape.size = model.body.size;
  shape.paint = linear(model.body.colour);
  shape.cabPaint = linear(model.body.cabColour);
  for (const auto& w : model.settings.wheels)
    shape.wheels.push_back({w.position - engine::Vec3{0, w.suspensionRestLength, 0}, w.radius});
  shape.roofOrigin = roofOrigin(shape.size);
  return shape;
}

}  // namespace world
