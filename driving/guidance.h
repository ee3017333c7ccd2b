// Guidance on the driving HUD: an arrow along the course's route, toward a
// point a little further on along it from where the vehicle is (and, near the
// goal, toward the goal itself), turned for the camera's view, and the
// distance to the goal in metres.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace driving {

// Of the path's points (the start, then the waypoints), the one a vehicle at
// `position` drives toward: the end of the stretch nearest to it, never one
// before `from`, so crossing near an earlier stretch does not send it back.
// Returns path.size() - 1 at most; 0 for an empty path.
int nextPathPoint(const std::vector<engine::Vec3>& path, engine::Vec3 position, int from);

// The point `ahead` metres further along the path (in the ground plane) from
// where `position` projects onto its stretch `stretchEnd - 1 .. stretchEnd`;
// past the path's end, its last point.
engine::Vec3 pointAlongPath(const std::vector<engine::Vec3>& path, engine::Vec3 position, int stretchEnd,
                            float ahead);

// The angle on screen from straight up to the direction of `to` seen from
// `from`, for a view looking along `viewForward`: positive clockwise (to the
// right), within -180..180 (deg). Heights are ignored.
float screenBearing(engine::Vec3 viewForward, engine::Vec3 from, engine::Vec3 to);

// The view's heading on the ground: its forward direction, or its up direction
// when it looks (nearly) straight down or up, made flat.
engine::Vec3 viewHeading(engine::Quat viewRotation);

class GuidanceHud : public engine::Behaviour {
  BY_BEHAVIOUR(GuidanceHud)
 public:
  std::vector<engine::Vec3> path;         // the course's start, then its waypoints (m, world)
  engine::SceneObject* viewer = nullptr;  // the driving camera, whose view the arrow is turned for
  engine::SceneObject* goal = nullptr;    // the parking goal
  engine::SceneObject* arrow = nullptr;   // the arrow icon's widget, turned by the bearing
  engine::Text* distanceText = nullptr;   // "GOAL 123 m"
  float goalRadius = 40;                  // nearer than this the arrow points at the goal (m)
  float lookAhead = 25;                   // how far along the route the arrow points (m)

  void update() override;

  int nextPoint() const { return next_; }
  engine::Vec3 target() const { return target_; }       // where the arrow points (m, world)
  float bearing() const { return bearing_; }            // of the arrow now (deg)
  float goalDistance() const { return goalDistance_; }  // (m)
  bool pointsAtGoal() const { return atGoal_; }

 private:
  engine::Transform* vehicle() const;
  int next_ = 0;
  float bearing_ = 0;
  engine::Vec3 target_{};
  float goalDistance_ = 0;
  long shownMetres_ = -1;  // what the distance text shows, so it is made only when it changes
  bool atGoal_ = false;
};

}  // namespace driving
