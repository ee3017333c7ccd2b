// The driving model on the vehicle's topmost object (the one holding the
// engine::Rigidbody and the body's collider). Once the scene is live it builds
// a Bullet raycast vehicle around the body and, every physics step, turns the
// current VehicleInput into engine torque through the gearbox, brake forces
// and a steering angle. Every frame it reads the player's controls (unless
// driven from code), eases their on/off steering, spins and steers the wheel objects (children, visual
// only) and serves the camera pull-in request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "vehicle/brakes.h"
#include "vehicle/steering.h"
#include "vehicle/transmission.h"
#include "vehicle/vehicle_engine.h"
#include "vehicle/vehicle_input.h"
#include "vehicle/vehicle_settings.h"

class btDynamicsWorld;

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace vehicle {

class HeavyRaycastVehicle;
class VehicleRaycaster;

class VehicleController : public engine::Behaviour {
  BY_BEHAVIOUR(VehicleController)
 public:
  VehicleController();
  ~VehicleController() override;

  // Read when the vehicle is built; after a change in a live scene call applySettings.
  VehicleSettings settings;
  // Replaces the settings and rebuilds the vehicle if it is built. Throws SettingsError.
  void applySettings(const VehicleSettings& newSettings);

  // True: every frame the input comes from the player's controls.
  // False: it stays what setInput gave (autopilot, tests, scenarios).
  bool playerInput = true;
  void setInput(const VehicleInput& input) { input_ = input; }
  const VehicleInput& input() const { return input_; }

  // Camera pull-in request: while set, every frame the vehicle's first child
  // is switched off and the driving camera (found by name) is pulled in by
  // 7 m per second of frame time; cleared once its distance is 17 m or less.
  bool camreverser = false;
  std::string drivingCameraName = "rccam";
  void camreturn() { camreverser = true; }

  // Wheels touching the ground: rear-left, front-left, rear-right, front-right
  // (a corner with several wheels counts when any of them touches).
  std::array<bool, 4> wheelsGrounded() const;
  bool wheelGrounded(int corner) const;  // index in the order above; false out of range

  float speed() const;  // along the vehicle's forward axis, negative backwards (m/s)
  float speedKmh() const { return speed() * 3.6f; }  // the same, for a speedometer (km/h)
  float rpm() const { return engine_.rpm(); }
  int gear() const { return transmission_.gear(); }       // -1 reverse, 1..n forward
  float steerAngle() const { return steering_.angle(); }  // (rad), positive right
  // Largest steering angle at the current speed (rad); the autopilot scales by it.
  float steeringLimit() const;
  float steeringLimit(float atSpeed) const;       // the same for a speed already read this step
  float wheelbase() const { return wheelbase_; }  // front to rear axle (m)
  bool holding() const;                           // the brakes hold the vehicle still at rest
  const std::vector<WheelState>& wheels() const { return wheelStates_; }

  bool built() const { return vehicle_ != nullptr; }
  // The Bullet vehicle while built, else null; for benchmarks and tests.
  HeavyRaycastVehicle* nativeVehicle() const { return vehicle_.get(); }

  void start() override;
  void onDisable() override;
  void onDestroy() override;
  void fixedUpdate() override;
  void update() override;

 private:
  bool ensureBuilt();
  void build();
  void teardown();
  void applyBodySettings();
  void drive(float dt);
  void takePlayerControls();
  void syncWheelObjects();
  void serveCameraRequest();

  engine::Rigidbody* body_ = nullptr;
  bool settingsValid_ = true;  // false after start found them unusable, until applySettings
  VehicleInput input_;
  VehicleEngine engine_;
  Transmission transmission_;
  Brakes brakes_;
  Steering steering_;
  SteeringEase steeringEase_;  // the player's on/off steering, eased

  std::unique_ptr<VehicleRaycaster> raycaster_;
  std::unique_ptr<HeavyRaycastVehicle> vehicle_;
  btDynamicsWorld* world_ = nullptr;
  const void* builtFor_ = nullptr;  // the native body the vehicle was built around

  std::vector<int> corner_;                         // per wheel: its Corner
  std::vector<engine::SceneObject*> wheelObjects_;  // per wheel, or null
  std::vector<engine::Quat> wheelRest_;  // per wheel: its object's rotation relative to the body at build
  std::vector<WheelState> wheelStates_;
  // Per wheel: what its object was last posed from and its transform's
  // version right after, so a frame without a physics step (or a parked
  // vehicle) leaves it be unless something else has changed it since.
  struct WheelPose {
    bool valid = false;
    uint64_t version = 0;
    float steer = 0, spin = 0, suspension = 0;
    engine::Vec3 mount{};  // the wheel's position in the settings
  };
  std::vector<WheelPose> wheelPoses_;
  float wheelbase_ = 0;
  float drivenRadius_ = 0.5f;
};

}  // namespace vehicle
