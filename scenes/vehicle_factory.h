// Builds a drivable vehicle model from its entry in assets/vehicles.json: the
// topmost object (tagged "Player") holds the rigid body, the hull collider,
// the driving controller and the tyre grip; below it a roof (its first child,
// which the camera pull-in hides), a cab with a collider of its own, and the
// wheels.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace scenes {

struct VehicleModel {
  std::string name;
  nlohmann::json entry;  // the whole entry: driving settings and body
};

// Reads the models of a vehicles file; throws std::runtime_error naming the
// file and the model on a bad entry.
std::vector<VehicleModel> loadVehicleModels(const std::string& path);
// The same for the file's text; `path` only names it in the error.
std::vector<VehicleModel> parseVehicleModels(const std::string& text, const std::string& path);

engine::SceneObject& buildVehicle(engine::Scene& scene, const VehicleModel& model,
                                  engine::SceneObject* parent = nullptr);

}  // namespace scenes
