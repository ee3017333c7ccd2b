// Third-person driving camera on the camera's own object: stays `distance`
// behind the target (measured along the ground) and `height` above it,
// swinging round after the target's heading with some damping, and looks at
// it. The game switches it off while something else flies the camera; while
// off it leaves the camera alone, and when switched on again it picks up from
// wherever the camera was left.
#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace vehicle {

class VehicleCamera : public engine::Behaviour {
  BY_BEHAVIOUR(VehicleCamera)
 public:
  engine::Transform* target = nullptr;  // what to follow; nothing moves while empty
  float distance = 24;                  // behind the target, along the ground (m)
  float height = 8;                     // above the target's origin (m)
  float lookHeight = 1.5f;              // the camera aims this far above the target's origin (m)
  float rotationDamping = 3;            // how quickly the camera swings round behind a turning target (1/s)
  float heightDamping = 2;              // how quickly it follows the target up and down (1/s)

  void onEnable() override;
  void lateUpdate() override;

 private:
  void pickUpFromCamera(engine::Vec3 targetPos);

  bool placed_ = false;  // false until the first frame (snaps) or after a switch-off (resumes)
  bool everPlaced_ = false;
  float yaw_ = 0;  // heading the camera looks along (rad)
  float y_ = 0;    // camera height (m)
  // 1 - exp(-damping * dt) for the frame time and dampings they were made for.
  float blendDt_ = -1, blendRotation_ = 0, blendHeight_ = 0;
  float rotationBlend_ = 0, heightBlend_ = 0;
  // The target's position and heading as of its transform version below.
  const engine::Transform* seenTarget_ = nullptr;
  uint64_t seenVersion_ = 0;
  engine::Vec3 targetPos_{};
  bool targetHasHeading_ = false;  // false while it points straight up or down
  float targetYaw_ = 0;
};

}  // namespace vehicle
