// Extra grip and downforce on the player vehicle, on top of the vehicle
// package's own physics: every physics step a sideways force against lateral
// sliding and a downforce that grows with forward speed. After more than
// 0.3 s of game time with no wheel on the ground both stop and the vehicle is
// pulled down with twice its weight instead, so it lands sooner.
//
// Sits on the object holding the vehicle's rigid body and its
// vehicle::VehicleController; without the controller it does nothing.
#pragma once

#include <array>
#include <optional>

#include "engine/core/behaviour.h"

namespace engine {
class Rigidbody;
}
namespace vehicle {
class VehicleController;
}

namespace course {

class HandleTyreGrip : public engine::Behaviour {
  BY_BEHAVIOUR(HandleTyreGrip)
 public:
  float airTime = 0;        // game time since a wheel last touched the ground, counted per frame (s)
  int tiresOnGround = 0;    // wheels on the ground at the last frame, 0..4
  float xVel = 0;           // sideways velocity in the vehicle's axes, positive to its right (m/s)
  float tireGrip = 1000;    // grip coefficient
  float downforce = 55000;  // downforce coefficient
  float zVel = 0;           // forward velocity in the vehicle's axes (m/s)

  void update() override;       // the ground count
  void fixedUpdate() override;  // the forces

 protected:
  // Grounded flags rear-left, front-left, rear-right, front-right, from the
  // vehicle controller on this object; none without one.
  virtual std::optional<std::array<bool, 4>> groundedWheels() const;

 private:
  vehicle::VehicleController* controller() const { return controller_ ? controller_ : findController(); }
  engine::Rigidbody* body() const { return body_ ? body_ : findBody(); }
  vehicle::VehicleController* findController() const;
  engine::Rigidbody* findBody() const;
  mutable vehicle::VehicleController* controller_ = nullptr;
  mutable engine::Rigidbody* body_ = nullptr;
};

}  // namespace course
