// The parking bay's lines and what they show. In Precise parking the goal
// completes a level only once the vehicle stands wholly inside the lines,
// nearly still and lined up with the bay, for a short hold; the goal writes the
// state here every physics step, and the bay's outline (and the HUD) read it.
// In Arcade parking the state stays Outside until arrival, then Parked.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {
class MeshInstance;
class MeshRenderer;
class SceneObject;
class Transform;
}  // namespace engine

namespace course {

enum class BayState {
  Outside,  // some of the vehicle is outside the lines, or no vehicle is there
  Inside,   // wholly inside, but moving or turned away from the bay's heading
  Parked,   // inside, still and aligned: the hold is counting down (or done)
};

// How a vehicle stands in a bay, from its footprint's corners.
struct ParkingCheck {
  bool inside = false;     // every corner within the lines
  bool still = false;      // speed under the limit
  bool aligned = false;    // heading within the limit of the bay's
  float accuracy = 0;      // 0..1: 1 centred and square, 0 on a line or at the angle limit
  float headingError = 0;  // from the bay's heading (deg, 0..180)
  bool parked() const { return inside && still && aligned; }
};

class ParkingBay : public engine::Behaviour {
  BY_BEHAVIOUR(ParkingBay)
 public:
  static constexpr float kMaxSpeed = 0.3f;       // (m/s)
  static constexpr float kMaxHeadingError = 10;  // (deg)
  static constexpr float kHoldSeconds = 1;       // game time the parked state must last (s)

  float width = 10;   // between the side lines, across the bay's heading (m)
  float length = 14;  // between the end lines, along the heading (m)
  // A line across the bay at this distance from its centre along its heading (m,
  // negative behind) that no part of the vehicle may cross; unset: none.
  std::optional<float> stopLine;
  engine::MeshRenderer* outline = nullptr;  // painted in the state's colour; null: nothing painted
  engine::MeshInstance* glow = nullptr;     // glows in the state's colour; null: no glow

  BayState state() const { return state_; }
  float holdLeft() const { return holdLeft_; }  // (s) of the countdown while Parked; 0 otherwise

  void show(BayState state, float holdLeft);

  // `corners`: the footprint in world space; `velocity` in m/s; `heading`: the
  // vehicle's forward axis. The bay is this object's position and heading.
  ParkingCheck check(const std::vector<engine::Vec3>& corners, engine::Vec3 velocity,
                     engine::Vec3 heading) const;

  // Each corner's margin to the nearest line (the stop line among them), in m,
  // negative outside: front left, front right, rear left, rear right of the
  // footprint's box in the vehicle's own frame (`vehicle`).
  std::array<float, 4> margins(const std::vector<engine::Vec3>& corners,
                               const engine::Transform& vehicle) const;

  static engine::Color colourOf(BayState state);

 private:
  BayState state_ = BayState::Outside;
  float holdLeft_ = 0;
};

// The corners, in world space, of every box collider on the vehicle and its
// children, seen from above: four per box at its base.
std::vector<engine::Vec3> footprintOf(const engine::SceneObject& vehicle);

}  // namespace course
