// The driving camera on the camera's own object. In the chase views it stays
// `distance` behind the target (measured along the ground) and `height` above
// it, swinging round after the target's heading with some damping, and looks
// at it; the other views ride in the cab, look straight down on the vehicle,
// or circle it. The game switches it off while something else flies the
// camera; while off it leaves the camera alone, and when switched on again it
// picks up from wherever the camera was left.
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
  // What the camera shows.
  enum class View {
    Chase,      // behind and above, at the chase distance and height
    NearChase,  // closer and lower behind
    Cab,        // at the driver's eye, looking where the vehicle points
    TopDown,    // straight down on the vehicle, its heading up the screen
    Orbit,      // round the vehicle at `orbitDistance`, turned by orbit()
  };
  static constexpr int kViewCount = 5;
  static constexpr float kChaseDistance = 24, kChaseHeight = 8;             // (m)
  static constexpr float kNearChaseDistance = 12, kNearChaseHeight = 4.5f;  // (m)

  engine::Transform* target = nullptr;  // what to follow; nothing moves while empty
  float distance = 24;                  // behind the target, along the ground (m)
  float height = 8;                     // above the target's origin (m)
  float lookHeight = 1.5f;              // the camera aims this far above the target's origin (m)
  float rotationDamping = 3;            // how quickly the camera swings round behind a turning target (1/s)
  float heightDamping = 2;              // how quickly it follows the target up and down (1/s)
  // Cab view: the eye is the target's child of this name, else this point in the target's frame (m).
  const char* eyeObject = "DriverEye";
  engine::Vec3 cabEye{0, 2.2f, 2};
  float topDownHeight = 40;  // above the target in the top-down view (m)
  float topDownLead = 9;     // the top-down view centres this far ahead of the target, to show the way on (m)
  float orbitDistance = 16;  // from the target in the orbit view (m)

  View view() const { return view_; }
  // Changes the view; a chase view sets `distance` and `height` to its own.
  void setView(View view);
  // Orbit view: turns round the target by these angles; the pitch stays
  // between 5 and 80 degrees above the ground (deg).
  void orbit(float yawDegrees, float pitchDegrees);
  float orbitYaw() const { return orbitYaw_; }      // from behind the target, positive to its right (deg)
  float orbitPitch() const { return orbitPitch_; }  // above the ground (deg)

  void onEnable() override;
  void lateUpdate() override;

 private:
  void pickUpFromCamera(engine::Vec3 targetPos);
  void follow(engine::Vec3 targetPos, float wantedYaw, float wantedY);  // the chase views
  void place(engine::Vec3 position, engine::Quat rotation);
  float rotationBlend(float dt);  // this frame's share of the way round, with the height's

  View view_ = View::Chase;
  float orbitYaw_ = 0, orbitPitch_ = 25;  // (deg)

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
