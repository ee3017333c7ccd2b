#include "scenes/vehicle_factory.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include "course/handle_tyre_grip.h"
#include "engine/base/files.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "progress/object_names.h"
#include "scenes/sound_wiring.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_settings.h"
#include "world/scene_look.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vec3;

Vec3 vec3(const nlohmann::json& j, Vec3 fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The body's look, read when the model is built: an object whose "size",
// "colour" and "cabColour", where given, are [x, y, z] of finite numbers.
void checkBody(const nlohmann::json& entry) {
  if (!entry.contains("body")) return;
  const nlohmann::json& body = entry["body"];
  if (!body.is_object()) throw std::runtime_error("body: expected an object");
  for (const char* key : {"size", "colour", "cabColour"}) {
    if (!body.contains(key)) continue;
    const nlohmann::json& v = body[key];
    bool ok = v.is_array() && v.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i)
      ok = v[i].is_number() && std::isfinite(v[i].get<double>()) &&
           std::fabs(v[i].get<double>()) <= std::numeric_limits<float>::max();
    if (!ok) throw std::runtime_error(std::string("body.") + key + ": expected [x, y, z] of numbers");
  }
}

Color colour(const nlohmann::json& j, Color fallback) {
  const Vec3 v = vec3(j, {fallback.r, fallback.g, fallback.b});
  return {v.x, v.y, v.z};
}

}  // namespace

std::vector<VehicleModel> loadVehicleModels(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(path + ": a folder, not the vehicle models file");
  const std::optional<std::string> text = engine::Files::readText(path);
  if (!text) throw std::runtime_error("cannot read the vehicle models in " + path);
  return parseVehicleModels(*text, path);
}

std::vector<VehicleModel> parseVehicleModels(const std::string& text, const std::string& path) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error(path + ": not valid JSON");
  if (!doc.is_object() || !doc.contains("vehicles") || !doc["vehicles"].is_array())
    throw std::runtime_error(path + ": expected {\"vehicles\": [...]}");
  if (doc["vehicles"].empty()) throw std::runtime_error(path + ": no vehicle models");
  std::vector<VehicleModel> models;
  for (const auto& entry : doc["vehicles"]) {
    if (!entry.is_object()) throw std::runtime_error(path + ": a vehicle model is a JSON object");
    const nlohmann::json name = entry.value("name", nlohmann::json("vehicle"));
    if (!name.is_string()) throw std::runtime_error(path + ": a vehicle model's name is a text");
    VehicleModel m{name.get<std::string>(), entry};
    try {
      vehicle::validate(vehicle::fromJson(entry));
      checkBody(entry);
    } catch (const std::exception& e) {
      throw std::runtime_error(path + ": " + m.name + ": " + e.what());
    }
    models.push_back(std::move(m));
  }
  return models;
}

engine::SceneObject& buildVehicle(engine::Scene& s, const VehicleModel& model, engine::SceneObject* parent) {
  const vehicle::VehicleSettings settings = vehicle::fromJson(model.entry);
  const nlohmann::json body = model.entry.value("body", nlohmann::json::object());
  const Vec3 size = vec3(body.value("size", nlohmann::json()), {2.3f, 1.4f, 6.5f});
  const Color paint = colour(body.value("colour", nlohmann::json()), {0.8f, 0.4f, 0.1f});
  const Color cabPaint = colour(body.value("cabColour", nlohmann::json()), {0.2f, 0.35f, 0.7f});

  // In a window the drawn model (below) shows the vehicle; the boxes stand in for it headless.
  const bool drawn = !engine::Application::headless();
  auto& root = s.create(model.name, parent);
  root.tag = progress::names::kPlayerTag;
  auto& rb = root.addComponent<engine::Rigidbody>();
  rb.setMass(settings.chassis.mass);
  // The hull: the load bed behind the cab.
  const float cabLength = std::min(2.0f, size.z * 0.3f);
  const Vec3 hullSize{size.x, size.y * 0.7f, size.z - cabLength};
  const Vec3 hullCentre{0, hullSize.y / 2 - 0.2f, -cabLength / 2};
  auto& hull = root.addComponent<engine::BoxCollider>();
  hull.size = hullSize;
  hull.center = hullCentre;
  if (!drawn)
    root.addComponent<engine::MeshRenderer>(engine::Primitive::Box, hullSize, paint).offset = hullCentre;

  // First child: hidden while the camera pulls in close.
  auto& roof = s.create("Roof", &root);
  roof.transform.setLocalPosition({0, size.y - 0.15f, size.z / 2 - cabLength / 2});
  if (!drawn)
    roof.addComponent<engine::MeshRenderer>(
        engine::Primitive::Box, Vec3{size.x * 0.9f, 0.15f, cabLength * 0.9f}, Color{0.95f, 0.65f, 0.1f});

  // The cab carries its own collider, so pickups see a collider below the vehicle's root.
  auto& cab = s.create("Cab", &root);
  const Vec3 cabSize{size.x, size.y, cabLength};
  cab.transform.setLocalPosition({0, cabSize.y / 2 - 0.2f, size.z / 2 - cabLength / 2});
  cab.addComponent<engine::BoxCollider>().size = cabSize;
  if (!drawn) cab.addComponent<engine::MeshRenderer>(engine::Primitive::Box, cabSize, cabPaint);
  // The cab camera's eye: at the top of the windscreen, just ahead of the cab so its box stays behind.
  auto& eye = s.create("DriverEye", &root);
  eye.transform.setLocalPosition({0, size.y - 0.1f, size.z / 2 + 0.25f});

  for (const auto& w : settings.wheels) {
    if (w.object.empty()) continue;
    auto& wheel = s.create(w.object, &root);
    wheel.transform.setLocalPosition(w.position - Vec3{0, w.suspensionRestLength, 0});
    auto& tyre = s.create("Tyre", &wheel);
    tyre.transform.setLocalEulerAngles({0, 0, 90});  // the cylinder stands on y; lay it on the axle
    if (!drawn)
      tyre.addComponent<engine::MeshRenderer>(
          engine::Primitive::Cylinder, Vec3{2 * w.radius, 0.5f, 2 * w.radius}, Color{0.1f, 0.1f, 0.11f});
  }

  // The drawn model: children without colliders, so the physics above stays as it is.
  if (drawn) world::showVehicle(s, root, model.entry);

  auto& controller = root.addComponent<vehicle::VehicleController>();
  controller.settings = settings;
  root.addComponent<course::HandleTyreGrip>();
  addEngineSound(root);
  return root;
}

}  // namespace scenes
