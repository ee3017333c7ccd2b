/*
 * Gathers the drawn parts of a course from its road, boundary height and seed. courseGround works
 * out one terrain layout, and buildCourseLook feeds it to both the terrain and the scenery so that
 * they agree on the ground.
 */
#include "world/course_look.h"

#include <algorithm>

#include "world/props.h"

namespace world {

TerrainLayout courseGround(const RoadPath& road, float boundaryY, uint32_t seed) {
  validate(road);
  TerrainLayout layout;
  layout.groundY = boundaryY;
  engine::Vec3 low = road.points.front(), high = low;
  for (const engine::Vec3& p : road.points) {
    // Height is zeroed from the first pass on, so the centre ends up at y = 0.
    low = {std::min(low.x, p.x), 0, std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), 0, std::max(high.z, p.z)};
  }
  layout.centre = (low + high) * 0.5f;
  layout.seed = seed;
  // Only a pointer is kept: the caller's road must outlive the layout, so never pass a temporary.
  layout.road = &road;
  const engine::Vec3 a = road.points[0], b = road.points[1];
  const engine::Vec3 forward = engine::Vec3{b.x - a.x, 0, b.z - a.z}.normalized();
  // A quarter turn in the ground plane: heading +z (0, 0, 1) gives +x (1, 0, 0).
  const engine::Vec3 right{forward.z, 0, -forward.x};
  layout.yard = a + right * kYardSide + forward * 30.0f;
  layout.yardRadius = kYardRadius;
  return layout;
}

CourseLook buildCourseLook(const RoadPath& road, float boundaryY, uint32_t seed) {
  const TerrainLayout layout = courseGround(road, boundaryY, seed);
  TerrainMeshes terrain = buildTerrain(layout);
  RoadMeshes deck = buildRoadMeshes(road, boundaryY);
  const auto share = [](engine::Mesh&& m) { return std::make_shared<const engine::Mesh>(std::move(m)); };
  // The members share one type, so this order must match CourseLook's declaration; a swap would
  // still compile.
  return {share(std::move(terrain.ground)),
          share(std::move(terrain.water)),
          share(std::move(deck.asphalt)),
          share(std::move(deck.ramps)),
          share(std::move(deck.markings)),
          share(std::move(deck.concrete)),
          share(sceneryMesh(placeScenery(road, layout)))};
}

}  // namespace world
