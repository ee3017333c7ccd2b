#include "vehicle/vehicle_controller.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/pedals.h"
#include "vehicle/player_controls.h"
#include "vehicle/raycast_vehicle.h"
#include "vehicle/vehicle_camera.h"

namespace vehicle {

namespace {
using engine::kPi;
constexpr float kPullInRate = 7;       // camera pull-in (m per second of frame time)
constexpr float kPullInDistance = 17;  // the pull-in request ends at or below this distance (m)

btVector3 toBt(engine::Vec3 v) { return {v.x, v.y, v.z}; }
}  // namespace

VehicleController::VehicleController()
    : engine_(settings.engine),
      transmission_(settings.transmission),
      brakes_(settings.brakes),
      steering_(settings.steering),
      steeringEase_(settings.steering) {}

VehicleController::~VehicleController() { teardown(); }

void VehicleController::applySettings(const VehicleSettings& newSettings) {
  validate(newSettings);
  settings = newSettings;
  settingsValid_ = true;
  teardown();
  transmission_.setGear(1);
  engine_.setRpm(settings.engine.idleRpm);
  steering_.setAngle(0);
  steeringEase_.reset();
  if (body_) {
    applyBodySettings();
    ensureBuilt();
  }
}

void VehicleController::start() {
  body_ = object().getComponent<engine::Rigidbody>();
  if (!body_) {
    engine::Log::warning("VehicleController on \"" + object().name +
                         "\": no Rigidbody on the object; not driving");
    return;
  }
  try {
    validate(settings);
  } catch (const SettingsError& e) {
    engine::Log::warning("VehicleController on \"" + object().name + "\": " + e.what() + "; not driving");
    settingsValid_ = false;
    return;
  }
  engine_.setRpm(settings.engine.idleRpm);
  applyBodySettings();
  ensureBuilt();
}

// Switched off, the body is left to the physics alone; the vehicle is built
// again on the first physics step after it is switched back on.
void VehicleController::onDisable() { teardown(); }
void VehicleController::onDestroy() { teardown(); }

void VehicleController::applyBodySettings() {
  body_->setMass(settings.chassis.mass);
  body_->setCenterOfMass(settings.chassis.centreOfMass);
}

bool VehicleController::ensureBuilt() {
  if (!body_ || !settingsValid_) return false;
  btRigidBody* native = body_->native();
  if (vehicle_ && builtFor_ != native) teardown();  // the body was rebuilt or left the world
  if (!native) return false;
  if (!vehicle_) build();
  // A parked vehicle must still answer the throttle, so the body never sleeps
  // (the physics world resets this whenever the body's mass settings change).
  if (vehicle_ && native->getActivationState() != DISABLE_DEACTIVATION)
    native->forceActivationState(DISABLE_DEACTIVATION);
  return vehicle_ != nullptr;
}

void VehicleController::build() {
  btRigidBody* chassis = body_->native();
  engine::PhysicsWorld& physics = body_->world() ? *body_->world() : engine::PhysicsWorld::get();
  world_ = physics.native();
  if (!chassis || !world_) return;

  raycaster_ = std::make_unique<VehicleRaycaster>(world_, chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<HeavyRaycastVehicle>(tuning, chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward, as the engine's transforms

  const auto& wheels = settings.wheels;
  const int n = static_cast<int>(wheels.size());
  const float mass = settings.chassis.mass;
  // The chassis frame is the body's centre of mass; wheel positions are in the object's frame.
  const engine::Vec3 com = body_->centerOfMass();

  float minZ = wheels.front().position.z, maxZ = minZ;
  for (const WheelSettings& w : wheels) {
    minZ = std::min(minZ, w.position.z);
    maxZ = std::max(maxZ, w.position.z);
  }
  const float midZ = 0.5f * (minZ + maxZ);

  corner_.assign(static_cast<size_t>(n), 0);
  wheelObjects_.assign(static_cast<size_t>(n), nullptr);
  wheelRest_.assign(static_cast<size_t>(n), engine::Quat::identity());
  wheelPoses_.assign(static_cast<size_t>(n), WheelPose{});
  wheelStates_.assign(static_cast<size_t>(n), WheelState{});
  vehicle_->rollingResistance.assign(static_cast<size_t>(n), settings.brakes.rollingResistance);

  float frontZ = 0, rearZ = 0, drivenRadius = 0;
  int fronts = 0, rears = 0, driven = 0;
  for (int i = 0; i < n; ++i) {
    const WheelSettings& w = wheels[static_cast<size_t>(i)];
    const bool front = w.position.z > midZ;
    const bool left = w.position.x < 0;
    const Corner c = left ? (front ? Corner::FrontLeft : Corner::RearLeft)
                          : (front ? Corner::FrontRight : Corner::RearRight);
    corner_[static_cast<size_t>(i)] = static_cast<int>(c);
    (front ? frontZ : rearZ) += w.position.z;
    (front ? fronts : rears) += 1;
    if (w.driven) {
      drivenRadius += w.radius;
      ++driven;
    }

    vehicle_->addTunedWheel(w, toBt(w.position - com), n, mass, front);

    if (!w.object.empty()) {
      engine::SceneObject* visual = object().findChild(w.object);
      if (!visual)
        engine::Log::warning("VehicleController on \"" + object().name + "\": no wheel object \"" + w.object +
                             "\"");
      wheelObjects_[static_cast<size_t>(i)] = visual;
      // Keeps the model's own orientation (a cylinder lying on its side) under the spin and steer.
      if (visual)
        wheelRest_[static_cast<size_t>(i)] =
            transform().rotation().conjugate() * visual->transform.rotation();
    }
  }
  wheelbase_ =
      (fronts && rears) ? frontZ / static_cast<float>(fronts) - rearZ / static_cast<float>(rears) : 0.0f;
  drivenRadius_ = driven ? drivenRadius / static_cast<float>(driven) : 0.5f;

  for (const AntiRollBarSettings& bar : settings.antiRollBars) {
    const WheelSettings& l = wheels[static_cast<size_t>(bar.leftWheel)];
    const float omega = 2 * kPi * l.suspensionFrequency;
    const float wheelRate = mass / static_cast<float>(n) * omega * omega;  // N/m
    vehicle_->antiRollBars.push_back({bar.leftWheel, bar.rightWheel, bar.stiffness * wheelRate});
  }

  world_->addAction(vehicle_.get());
  builtFor_ = chassis;
}

void VehicleController::teardown() {
  if (vehicle_ && world_) world_->removeAction(vehicle_.get());
  vehicle_.reset();
  raycaster_.reset();
  world_ = nullptr;
  builtFor_ = nullptr;
}

float VehicleController::speed() const {
  if (!body_) return 0;
  return engine::dot(body_->velocity(), transform().forward());
}

float VehicleController::steeringLimit() const { return steeringLimit(speed()); }
float VehicleController::steeringLimit(float atSpeed) const { return steering_.limit(atSpeed, wheelbase_); }

bool VehicleController::holding() const { return vehicle_ && vehicle_->holding(); }

std::array<bool, 4> VehicleController::wheelsGrounded() const {
  std::array<bool, 4> out{};
  if (!vehicle_) return out;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    bool& flag = out[static_cast<size_t>(corner_[static_cast<size_t>(i)])];
    flag = flag || vehicle_->m_wheelInfo[i].m_raycastInfo.m_isInContact;
  }
  return out;
}

bool VehicleController::wheelGrounded(int corner) const {
  if (corner < 0 || corner > 3) return false;
  return wheelsGrounded()[static_cast<size_t>(corner)];
}

void VehicleController::fixedUpdate() {
  if (!ensureBuilt()) return;
  drive(engine::Time::deltaTime());
}

void VehicleController::drive(float dt) {
  const auto& wheels = settings.wheels;
  const int n = vehicle_->getNumWheels();
  // Read once: nothing below changes the body's motion before the step.
  const engine::Vec3 velocity = body_->velocity();
  const float v = engine::dot(velocity, transform().forward());  // speed()

  const Pedals pedals = resolvePedals(input_, v, transmission_.inReverse());
  transmission_.selectDirection(pedals.direction);

  // The engine turns with the driven wheels (no wheel slip in a raycast vehicle).
  const float wheelRpm = std::fabs(v) / drivenRadius_ * 60 / (2 * kPi);
  transmission_.update(wheelRpm * std::fabs(transmission_.totalRatio()), dt);
  const float ratio = transmission_.totalRatio();
  const bool engaged = transmission_.clutchEngaged() && ratio != 0;
  engine_.update(wheelRpm * std::fabs(ratio), pedals.drive, engaged, dt);

  int driven = 0;
  bool grounded = false;
  for (int i = 0; i < n; ++i) {
    driven += wheels[static_cast<size_t>(i)].driven ? 1 : 0;
    grounded = grounded || vehicle_->m_wheelInfo[i].m_raycastInfo.m_isInContact;
  }
  const float toWheels =
      settings.transmission.efficiency / drivenRadius_ / static_cast<float>(std::max(driven, 1));
  const float driveForce = engaged ? engine_.driveTorque(pedals.drive) * ratio * toWheels : 0.0f;
  const float engineBrakeForce =
      (engaged && pedals.drive <= 0) ? engine_.brakingTorque() * std::fabs(ratio) * toWheels : 0.0f;

  const bool hold = brakes_.shouldHold(v, pedals.drive, grounded);
  vehicle_->setHold(hold);

  // The player's sensitivity setting turns the wheels faster or slower; full lock stays the same.
  const float steerRate = playerInput ? PlayerControlSettings::steeringRate : 1.0f;
  steering_.update(input_.steer, v, wheelbase_, dt * steerRate);

  // A wheel's brake torque depends only on whether it has a handbrake.
  const float serviceTorque = brakes_.wheelTorque(pedals.brake, input_.handbrake, false);
  const float handbrakeTorque = brakes_.wheelTorque(pedals.brake, input_.handbrake, true);
  for (int i = 0; i < n; ++i) {
    const WheelSettings& w = wheels[static_cast<size_t>(i)];
    float brake = (w.handbrake ? handbrakeTorque : serviceTorque) / w.radius;
    if (w.driven) brake += engineBrakeForce;
    if (hold) brake = std::max(brake, settings.brakes.maxTorque / w.radius);
    // What applyEngineForce, setBrake and setSteeringValue do, without a call into Bullet each.
    btWheelInfo& info = vehicle_->m_wheelInfo[i];
    info.m_engineForce = w.driven && brake <= 0 ? driveForce : 0.0f;
    info.m_brake = brake;
    if (w.steered) {
      const int c = corner_[static_cast<size_t>(i)];
      const bool front =
          c == static_cast<int>(Corner::FrontLeft) || c == static_cast<int>(Corner::FrontRight);
      info.m_steering = front ? steering_.angle() : -steering_.angle();  // rear steer turns the other way
    }
  }

  // Air drag on the body.
  body_->addForce(velocity * (-settings.chassis.airDrag * velocity.length()));
}

void VehicleController::update() {
  if (playerInput) {
    takePlayerControls();
  } else {
    steeringEase_.reset();
  }
  serveCameraRequest();
  if (!vehicle_) return;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    const btWheelInfo& info = vehicle_->m_wheelInfo[i];
    WheelState& s = wheelStates_[static_cast<size_t>(i)];
    s.grounded = info.m_raycastInfo.m_isInContact;
    s.suspensionLength = info.m_raycastInfo.m_suspensionLength;
    s.steerAngle = info.m_steering;
    s.spin = info.m_rotation;
    s.load = info.m_wheelsSuspensionForce;
    s.skid = info.m_skidInfo;
  }
  syncWheelObjects();
}

// Keys and buttons ease the steering in and out, slower at speed; the stick
// and the on-screen wheel steer as they are. The player's sensitivity setting
// scales the ease.
void VehicleController::takePlayerControls() {
  const PlayerControlReading controls = readPlayerControls();
  notifyPlayerControls(controls);
  const float eased = steeringEase_.update(controls.steerEased, speed(), PlayerControlSettings::steeringRate,
                                           engine::Time::deltaTime());
  setInput({controls.throttle, std::clamp(eased + controls.steerDirect, -1.0f, 1.0f), 0, controls.handbrake});
}

// A wheel object turns by its steer about the body's up axis after its spin
// about the body's right axis.
void VehicleController::syncWheelObjects() {
  engine::Transform& body = transform();
  engine::Quat bodyRotation{};
  bool haveBodyRotation = false;
  const size_t n = wheelObjects_.size();
  for (size_t i = 0; i < n; ++i) {
    engine::SceneObject* visual = wheelObjects_[i];
    if (!visual) continue;
    const engine::Vec3& mount = settings.wheels[i].position;
    const WheelState& s = wheelStates_[i];
    engine::Transform& t = visual->transform;
    WheelPose& last = wheelPoses_[i];
    const bool direct = t.parent() == &body;
    // A direct child whose wheel has not moved since the last frame, and that
    // nothing else has changed since it was posed, already holds its pose.
    if (direct && last.valid && last.version == t.localVersion() && last.steer == s.steerAngle &&
        last.spin == s.spin && last.suspension == s.suspensionLength && last.mount == mount)
      continue;
    const engine::Vec3 local{mount.x, mount.y - s.suspensionLength, mount.z};
    const engine::Quat turn = engine::Quat::axisAngle(engine::Vec3::up(), s.steerAngle) *
                              engine::Quat::axisAngle(engine::Vec3::right(), s.spin);
    if (direct) {
      // A direct child takes the same pose in the body's frame, without the
      // round trip through world space.
      t.setLocalPositionAndRotation(local, turn * wheelRest_[i]);
      last.valid = true;
      last.version = t.localVersion();
      last.steer = s.steerAngle;
      last.spin = s.spin;
      last.suspension = s.suspensionLength;
      last.mount = mount;
      continue;
    }
    last.valid = false;
    if (!haveBodyRotation) {
      bodyRotation = body.rotation();
      haveBodyRotation = true;
    }
    t.setPositionAndRotation(body.transformPoint(local), bodyRotation * turn * wheelRest_[i]);
  }
}

void VehicleController::serveCameraRequest() {
  if (!camreverser) return;
  if (engine::SceneObject* first = object().child(0)) first->setActive(false);
  engine::SceneObject* camera = engine::Engine::current().find(drivingCameraName);
  VehicleCamera* follow = camera ? camera->getComponent<VehicleCamera>() : nullptr;
  if (!follow) return;  // tried again next frame
  follow->distance -= kPullInRate * engine::Time::deltaTime();
  if (follow->distance <= kPullInDistance) camreverser = false;
}

}  // namespace vehicle
