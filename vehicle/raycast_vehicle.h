// Bullet's raycast vehicle with our own tyre friction, anti-roll bars and a
// hold at rest. Wheel force inputs: `m_engineForce` (N, along the wheel's
// heading) and `m_brake` (N, the largest braking force; the stock class
// reads it as an impulse instead).
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

namespace vehicle {

// Casts the suspension rays against everything solid except the vehicle's own
// body; trigger volumes are not ground. Boxes are hit exactly (see the .cpp).
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(btCollisionWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld* world_;
  const btCollisionObject* self_;
};

class HeavyRaycastVehicle : public btRaycastVehicle {
 public:
  struct AntiRollBar {
    int left = 0;
    int right = 1;
    btScalar stiffness = 0;  // (N/m)
  };

  HeavyRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster);

  void updateVehicle(btScalar step) override;
  void updateFriction(btScalar step) override;

  std::vector<AntiRollBar> antiRollBars;
  std::vector<btScalar> rollingResistance;  // per wheel: drag force per unit wheel load (-)

  // While holding, the friction also pulls the body back to where the hold
  // began, so nothing (a slope, a small push) makes it creep.
  void setHold(bool hold);
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
  btVector3 anchor_{0, 0, 0};
};

}  // namespace vehicle
