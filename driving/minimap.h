// A small top-down map of the course on the driving HUD: the road as a trail
// of marks, the hazards, the parking bay and the vehicle with a pip for its
// heading. The map is turned so the course's start heading points up and
// scaled so the whole course fits.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace engine {
class SceneObject;
}

namespace driving {

// A straight piece of road seen from above.
struct MapStrip {
  engine::Vec3 centre{};  // (m, world)
  float yaw = 0;          // heading along its length (deg)
  float length = 1;       // (m)
  float width = 1;        // (m)
};

// World ground positions to map positions (reference pixels from the map's
// centre, y up): turned so `upYaw` points up, scaled so `points` fit a square
// of `size` less `margin` on each side, centred on them.
class MapProjection {
 public:
  MapProjection(const std::vector<engine::Vec3>& points, float upYaw, float size, float margin);
  engine::Vec2 toMap(engine::Vec3 world) const;
  float scale() const { return scale_; }  // reference pixels per metre
  // A heading on the ground as an angle on the map, clockwise from up (deg).
  float mapHeading(float worldYaw) const { return worldYaw - upYaw_; }

 private:
  engine::Vec2 turned(engine::Vec3 world) const;  // about the world origin, before centring and scaling
  float upYaw_;
  engine::Vec2 centre_{};
  float scale_ = 1;
};

// Points along the middle of each strip, about `spacing` apart, with the
// strip's end points: the marks that draw the road.
std::vector<engine::Vec3> stripMarks(const std::vector<MapStrip>& strips, float spacing);

class Minimap : public engine::Behaviour {
  BY_BEHAVIOUR(Minimap)
 public:
  static constexpr float kMarkSpacing = 4;  // between road marks (m)

  std::vector<MapStrip> road;             // the course's road, ramps and bridges
  std::vector<engine::Vec3> hazards;      // spikes and the like (m, world)
  float upYaw = 0;                        // the heading that points up the map: the start's (deg)
  engine::Vec3 startPoint{};              // where the course starts (m, world)
  engine::SceneObject* viewer = nullptr;  // the driving camera: its VehicleCamera's target is the vehicle
  engine::SceneObject* goal = nullptr;    // the parking goal
  float size = 220;                       // the map's side (reference pixels)
  float margin = 14;                      // inside the edge (reference pixels)

  void start() override;  // lays the marks out; the map's own widget is this object
  void update() override;

  const MapProjection* projection() const { return projection_.get(); }
  engine::SceneObject* vehicleMark() const { return vehicle_; }
  engine::SceneObject* goalMark() const { return bay_; }
  int roadMarkCount() const { return roadMarks_; }

 private:
  engine::SceneObject& mark(const char* name, engine::Vec2 at, float diameter, engine::Color colour,
                            bool round);
  std::shared_ptr<MapProjection> projection_;
  engine::SceneObject* vehicle_ = nullptr;
  engine::SceneObject* heading_ = nullptr;
  engine::SceneObject* bay_ = nullptr;
  int roadMarks_ = 0;
};

}  // namespace driving
