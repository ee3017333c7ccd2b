// Bullet's raycast vehicle with our own tyre friction, anti-roll bars and a
// hold at rest. Wheel force inputs: `m_engineForce` (N, along the wheel's
// heading) and `m_brake` (N, the largest braking force; the stock class
// reads it as an impulse instead).
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

#include "vehicle/wheel.h"

namespace vehicle {

// Casts the suspension rays against everything solid except the vehicle's own
// body; trigger volumes are not ground. Boxes are hit exactly (see the .cpp).
//
// Between gather and release, rays that lie inside the gathered box are tested
// against the objects found there by one broadphase query, instead of each ray
// walking the broadphase; any other ray walks it as usual. The answers are the
// same either way; nothing may move in between.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  struct Hit {
    btScalar fraction = 2;  // of from -> to; above 1 is none
    btVector3 normal{0, 1, 0};
    const btCollisionObject* object = nullptr;
  };

  VehicleRaycaster(btCollisionWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  void gather(const btVector3& boxMin, const btVector3& boxMax);
  void release() { gathered_ = false; }

 private:
  Hit walkBroadphase(const btVector3& from, const btVector3& to) const;

  btCollisionWorld* world_;
  const btCollisionObject* self_;
  bool gathered_ = false;
  btVector3 boxMin_{0, 0, 0}, boxMax_{0, 0, 0};
  btAlignedObjectArray<const btCollisionObject*> candidates_;
};

class HeavyRaycastVehicle : public btRaycastVehicle {
 public:
  struct AntiRollBar {
    int left = 0;
    int right = 1;
    btScalar stiffness = 0;  // (N/m)
  };

  HeavyRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, VehicleRaycaster* raycaster);

  // Adds a wheel at `connection` (from the body's centre of mass, m) with the
  // spring and damper rates of its settings for a body of `mass` (kg) on
  // `wheelCount` wheels: Bullet's rates are per kilogram of the whole body, so
  // a frequency gives the same ride from 3 t to 20 t.
  btWheelInfo& addTunedWheel(const WheelSettings& w, const btVector3& connection, int wheelCount,
                             btScalar mass, bool front);

  void updateVehicle(btScalar step) override;
  void updateFriction(btScalar step) override;

  std::vector<AntiRollBar> antiRollBars;
  std::vector<btScalar> rollingResistance;  // per wheel: drag force per unit wheel load (-)

  // While holding, the friction also pulls the body back to where the hold
  // began, so nothing (a slope, a small push) makes it creep.
  void setHold(bool hold);
  bool holding() const { return holding_; }

 private:
  void gatherGround();

  // A wheel on the ground, as the friction solves it.
  struct Contact {
    int wheel;
    btVector3 fwd, axle, rSide, rBrake, rDrive;
    btScalar denSide, denFwd;
    btScalar maxImpulse, drive, brakeLimit;
    bool braking;
    btScalar side = 0, forward = 0, skid = 1;
  };
  btAlignedObjectArray<Contact> contacts_;

  VehicleRaycaster* raycaster_;
  bool holding_ = false;
  btVector3 anchor_{0, 0, 0};
};

}  // namespace vehicle
