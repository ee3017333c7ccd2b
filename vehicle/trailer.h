// A trailer hitched to the vehicle whose object holds this behaviour: its own
// rigid body (on the object `body`, with its colliders) on unpowered raycast
// wheels that roll and grip sideways like the towing vehicle's, joined to the
// towing body by a Bullet 6-dof joint at the hitch: free in yaw up to the
// yaw limit, a few degrees of pitch and roll, no play along any axis. The
// two bodies do not collide with each other (a kingpin sits inside the
// tractor's deck).
//
// The hitch angle is the towing vehicle's heading minus the trailer's,
// seen from above: positive when the vehicle points to the right of the
// trailer (it is turning right, or the trailer has swung out to the left).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "vehicle/chassis.h"
#include "vehicle/wheel.h"

class btDynamicsWorld;
class btGeneric6DofSpring2Constraint;

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace vehicle {

class HeavyRaycastVehicle;
class VehicleController;
class VehicleRaycaster;

// Where the trailer hangs on: a kingpin over the tractor's rear axle, or a
// drawbar eye on a tow hitch behind the vehicle.
enum class HitchKind { Kingpin, Drawbar };

struct TrailerSettings {
  std::string name = "trailer";  // for logs
  HitchKind hitch = HitchKind::Kingpin;
  ChassisSettings chassis{8000, {0, -0.2f, 0}, 0};  // the trailer's body (air drag rides on the tower's)
  engine::Vec3 towPoint{0, 0.6f, -2.0f};   // the hitch on the towing vehicle, in its object's frame (m)
  engine::Vec3 hitchPoint{0, 0.6f, 4.5f};  // the same point on the trailer, in the trailer object's frame (m)
  float yawLimit = 80;                     // the joint's stop either way (deg)
  float pitchLimit = 4;                    // nose up or down at the hitch (deg)
  float rollLimit = 3;                     // lean against the tower (deg)
  float warningAngle = 60;                 // a hitch angle past this while reversing is warned of (deg)
  float jackknifeAngle = 75;               // at or past this the rig has jackknifed (deg); below yawLimit
  float rollingResistance = 0.012f;        // drag force per unit wheel load (-)
  // The joint's solver iterations; above the world's 10 the whole island runs
  // as many (BM_RigFrames/1: constraint solving).
  int solverIterations = 10;
  std::vector<WheelSettings> wheels = defaultWheels();

  // One axle of two wheels, 7 m behind the hitch point.
  static std::vector<WheelSettings> defaultWheels();
};

// Checks values the joint or the wheels cannot work with; throws SettingsError naming the field.
void validate(const TrailerSettings& settings);

// What the rig reads now; kept apart so a replay can snapshot it.
struct TrailerState {
  float hitchAngle = 0;  // signed, see above (rad)
  float hitchGap = 0;    // distance between the two bodies' hitch points (m); near 0 while the joint holds
  bool braking = false;  // the trailer's brakes are held (the tower is holding at rest)
};

enum class HitchStatus { Ok, Warning, Jackknifed };

// Warning: past the warning angle while reversing. Jackknifed: at or past the
// jackknife angle, whichever way the rig moves. Angle in degrees, signed.
HitchStatus hitchStatus(float hitchAngleDeg, bool reversing, const TrailerSettings& settings);

class Trailer : public engine::Behaviour {
  BY_BEHAVIOUR(Trailer)
 public:
  Trailer();
  ~Trailer() override;

  TrailerSettings settings;             // read when the hitch is built
  engine::SceneObject* body = nullptr;  // the trailer's object: a Rigidbody and its colliders

  bool hitched() const { return joint_ != nullptr; }
  const TrailerState& state() const { return state_; }
  float hitchAngleDeg() const;                     // state().hitchAngle in degrees
  HitchStatus status() const;                      // for the current angle and the tower's direction
  float trailerLength() const { return length_; }  // hitch point to the trailer's axle(s) (m)
  float towOffset() const { return offset_; }      // tow point behind the tower's rear axle (m)

  // Puts the trailer straight behind the tower, hitch on hitch, at rest.
  void placeBehind();

  // Bullet's joint while hitched, else null; for tests and benchmarks.
  btGeneric6DofSpring2Constraint* nativeJoint() const { return joint_.get(); }

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void fixedUpdate() override;

 private:
  bool ensureBuilt();
  void build();
  void teardown();
  void measure();

  engine::Rigidbody* towBody_ = nullptr;
  engine::Rigidbody* trailerBody_ = nullptr;
  VehicleController* tower_ = nullptr;
  TrailerState state_;
  float length_ = 0;
  float offset_ = 0;

  std::unique_ptr<VehicleRaycaster> raycaster_;
  std::unique_ptr<HeavyRaycastVehicle> wheels_;
  std::unique_ptr<btGeneric6DofSpring2Constraint> joint_;
  btDynamicsWorld* world_ = nullptr;
  const void* builtFor_[2] = {nullptr, nullptr};  // the native bodies the hitch was built between
};

}  // namespace vehicle
