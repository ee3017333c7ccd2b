// Scenery made in code: cones, concrete barriers with red and white stripes,
// bridge rails, light poles, trees, bushes, yard sheds and containers, the
// wind turbine, and the seeded placement of them round a course.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "world/road.h"
#include "world/terrain.h"

namespace world {

// Each prop stands on its origin (y = 0 at its foot) and faces +z, but for the
// barrier and the rail, which fill a box of `size` centred on their origin as
// the course's wall pieces do.
engine::Mesh coneMesh();
engine::Mesh barrierMesh(engine::Vec3 size);
engine::Mesh railMesh(engine::Vec3 size);
engine::Mesh lightPoleMesh(float height);
engine::Mesh pineMesh();
engine::Mesh broadTreeMesh();
engine::Mesh bushMesh();
engine::Mesh shedMesh();
engine::Mesh containerMesh(engine::Color colour);

// The wind turbine: the tower (foot at y = 0, `height` to the nacelle's axle),
// the nacelle (about the axle's end at the origin, facing +z), and the rotor:
// hub and three blades in the plane across +z, about the hub's centre.
engine::Mesh turbineTowerMesh(float height);
engine::Mesh nacelleMesh();
engine::Mesh rotorMesh(float bladeLength);

enum class PropKind { Cone, Barrier, LightPole, Pine, BroadTree, Bush, Shed, Container };

struct Prop {
  PropKind kind = PropKind::Cone;
  engine::Vec3 position{};  // its foot (m, world)
  float yaw = 0;            // (deg)
  float scale = 1;
  int variant = 0;  // picks among looks of one kind (a container's colour)
};

// Trees and bushes on the ground beside the road (never on it, under it or in
// a lake), light poles on the pillar caps, cones and barriers closing both
// ends of the road, sheds and containers in the yard. The same road, ground
// and seed always give the same props.
std::vector<Prop> placeScenery(const RoadPath& road, const TerrainLayout& ground);

// Every prop in one mesh in world coordinates, so a course's scenery is one draw.
engine::Mesh sceneryMesh(const std::vector<Prop>& props);

inline constexpr float kTreeClearance = 16;  // no tree or bush nearer the road's centre line (m)

}  // namespace world
