// A body moved by the physics world. Its colliders are those on its own object
// and on child objects up to the next rigid body below it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class btRigidBody;

namespace engine {

enum class ForceMode {
  Force,           // N, scaled by the step and the mass
  Acceleration,    // m/s², scaled by the step, ignores the mass
  Impulse,         // N s, scaled by the mass
  VelocityChange,  // m/s, ignores the mass
};

class PhysicsWorld;
struct BodyState;

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Settings, read when the body is built (the scene going live); setters apply
  // at once. Mass 0 behaves as kinematic. Switching kinematic on freezes the
  // body where it is; a body switched back on starts at rest.
  float mass() const { return mass_; }
  void setMass(float kg);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);  // kinematic bodies follow their transform and are not moved by forces
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  float drag = 0;             // linear damping per second: speed decays as exp(-drag t)
  float angularDrag = 0.05f;  // angular damping per second, likewise
  Vec3 centerOfMass() const { return centerOfMass_; }  // local, m, from the object's origin
  void setCenterOfMass(Vec3 local);

  Vec3 velocity() const;  // m/s, world
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // rad/s, world
  void setAngularVelocity(Vec3 w);
  Vec3 pointVelocity(Vec3 worldPoint) const;
  Vec3 worldCenterOfMass() const;

  // Forces act during the coming physics step; accumulated until then and
  // cleared after it. Ignored while kinematic.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // Places the body at once (teleport); velocity is kept.
  void setPose(Vec3 position, Quat rotation);
  void stop();  // zero linear and angular velocity
  void wakeUp();

  // For the vehicle package: null until the component is attached in a live
  // scene, then the same btRigidBody until it is detached, through collider
  // changes (its compound shape is swapped), kinematic switches and the object
  // being switched off (it leaves the world and comes back). Mass, inertia,
  // gravity, damping, friction and the kinematic flag belong to this component
  // and are applied again when they or the colliders change; the activation
  // state of a dynamic body is left as set.
  btRigidBody* native() const;
  PhysicsWorld* world() const { return world_; }

 protected:
  void attached() override;
  void detached() override;
  void activeChanged(bool active) override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1;
  bool kinematic_ = false;
  bool useGravity_ = true;
  Vec3 centerOfMass_{};
  PhysicsWorld* world_ = nullptr;
  BodyState* state_ = nullptr;  // owned by the world
};

}  // namespace engine
