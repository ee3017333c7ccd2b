// Puts the drawn content on scene objects: the meshes of this folder as
// MeshInstance components on children without colliders, with their
// materials. Scene builders call these only when the game draws (not
// headless); every mesh is made once per process and shared by later loads.
#pragma once

#include "engine/core/math.h"
#include "world/road_path.h"
#include "world/trailer_file.h"
#include "world/vehicle_file.h"

namespace engine {
class MeshInstance;
class Scene;
class SceneObject;
}  // namespace engine

namespace world {

// Under a course's root, "Look": the ground to the horizon, lakes, the road
// deck with markings and pillars, and the scenery. `level` seeds the ground and
// the scenery, so each level always looks the same.
void showCourse(engine::Scene& scene, engine::SceneObject& root, const RoadPath& road, float boundaryY,
                int level);

// A wall piece of `size` (its box collider's): a barrier, or a rail when low (the bridges').
void showWall(engine::Scene& scene, engine::SceneObject& wall, engine::Vec3 size);
// A spike trap's volume of `size`, whose floor is the road.
void showSpikes(engine::Scene& scene, engine::SceneObject& trap, engine::Vec3 size);
// A nitro pickup whose centre is `aboveRoad` over the road.
void showNitroPad(engine::Scene& scene, engine::SceneObject& pickup, float aboveRoad);
// The painted bay and its glowing outline on the goal object: `width` across,
// `length` along its heading, the road `surfaceY` below the goal's centre.
// Hands back the glowing outline, whose emissive colour shows how a vehicle stands in the bay.
engine::MeshInstance& showBay(engine::Scene& scene, engine::SceneObject& goal, float width, float length,
                              float surfaceY);

// The vehicle built from `model` under its root: bodywork, glass, lamps (the
// brake and reverse ones lit by a vehicle::VehicleLamps on the root), the
// roof on its "Roof" child and tyres on each wheel's "Tyre" child.
void showVehicle(engine::Scene& scene, engine::SceneObject& root, const VehicleModel& model);

// The trailer built from `model` under its root: its body of the model's
// style and tail lamps, and tyres on the root's "TrailerWheel" children, in
// the order of the model's wheels.
void showTrailer(engine::Scene& scene, engine::SceneObject& root, const TrailerModel& model);

// The wind turbine: a tower from `groundY` up to the nacelle at `axle` (in the
// turbine's frame), and the three-bladed rotor on `firstBlade`, which turns it.
void showWindTurbine(engine::Scene& scene, engine::SceneObject& turbine, engine::SceneObject& firstBlade,
                     engine::Vec3 axle, float towerHeight, float bladeLength);

}  // namespace world
