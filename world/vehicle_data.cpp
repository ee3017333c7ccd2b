#include "world/vehicle_data.h"

#include <algorithm>
#include <cmath>

#include "vehicle/vehicle_settings.h"

namespace world {
namespace {

engine::Vec3 vec3(const nlohmann::json& j, engine::Vec3 fallback) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The data's colours are as shown on screen (sRGB); vertex colours are linear light.
float linear(float srgb) {
  return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

engine::Color colour(const nlohmann::json& j, engine::Color fallback) {
  const engine::Vec3 v = vec3(j, {fallback.r, fallback.g, fallback.b});
  return {linear(v.x), linear(v.y), linear(v.z)};
}

}  // namespace

engine::Vec3 roofOrigin(engine::Vec3 size) {
  const float cabLength = std::min(2.0f, size.z * 0.3f);
  return {0, size.y - 0.15f, size.z / 2 - cabLength / 2};
}

VehicleShape vehicleShape(const nlohmann::json& entry) {
  const vehicle::VehicleSettings settings = vehicle::fromJson(entry);
  const nlohmann::json body = entry.value("body", nlohmann::json::object());
  VehicleShape shape;
  const nlohmann::json style = body.value("style", nlohmann::json());
  shape.style =
      style.is_string() ? bodyStyle(style.get<std::string>()).value_or(BodyStyle::Box) : BodyStyle::Box;
  shape.size = vec3(body.value("size", nlohmann::json()), {2.3f, 1.4f, 6.5f});
  shape.paint = colour(body.value("colour", nlohmann::json()), {0.8f, 0.4f, 0.1f});
  shape.cabPaint = colour(body.value("cabColour", nlohmann::json()), {0.2f, 0.35f, 0.7f});
  for (const auto& w : settings.wheels)
    shape.wheels.push_back({w.position - engine::Vec3{0, w.suspensionRestLength, 0}, w.radius});
  shape.roofOrigin = roofOrigin(shape.size);
  return shape;
}

}  // namespace world
