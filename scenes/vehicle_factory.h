// Builds a drivable vehicle model from its entry of the vehicles file
// (world/vehicle_file.h): the topmost object (tagged "Player") holds the rigid
// body, the hull collider, the driving controller and the tyre grip; below it
// a roof (its first child, which the camera pull-in hides), a cab with a
// collider of its own, and the wheels.
#pragma once

#include "world/trailer_file.h"
#include "world/vehicle_file.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace scenes {

engine::SceneObject& buildVehicle(engine::Scene& scene, const world::VehicleModel& model,
                                  engine::SceneObject* parent = nullptr);

// Builds a trailer (a root object "Trailer": rigid body, its collider, its
// drawn body and wheels, primitives headless) and hitches it behind `tower`,
// which gets the vehicle::Trailer behaviour. The trailer comes and goes with
// the tower's object.
engine::SceneObject& buildTrailer(engine::Scene& scene, const world::TrailerModel& model,
                                  engine::SceneObject& tower);

}  // namespace scenes
