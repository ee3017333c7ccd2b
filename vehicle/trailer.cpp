/*
 * Hitches a trailer object behind the tower this component sits on, as two Bullet bodies tied by a
 * joint. start() finds the bodies, checks the settings and places the trailer; from then on
 * fixedUpdate() measures the hitch, puts a distant trailer back, and has ensureBuilt() create or
 * renew the joint and the unpowered wheels before setting the brakes. Joint, wheels and raycaster
 * live and die together between build() and teardown(), because they hold pointers to the native
 * bodies. Settings are given in each object's own frame and in degrees, while Bullet gets points
 * relative to the centre of mass and radians.
 */
#include "vehicle/trailer.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/raycast_vehicle.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle {

namespace {
constexpr float kDeg = engine::kDegToRad;
// A gap this wide is a teleport of the tower (a recovery, a scenario), not a
// stretched joint: the trailer is put back behind it instead of being yanked.
constexpr float kRehitchGap = 1.0f;  // (m)

btVector3 toBt(engine::Vec3 v) { return {v.x, v.y, v.z}; }

float heading(engine::Vec3 forward) { return std::atan2(forward.x, forward.z); }  // positive to the right

// Brings the difference of two headings back into -pi..pi. A tower at -170 deg and a trailer at
// 170 deg differ by -340 deg, which becomes 20 deg: the tower points slightly to the right, not
// almost a full turn to the left.
float wrapAngle(float a) {
  while (a > engine::kPi) a -= 2 * engine::kPi;
  while (a < -engine::kPi) a += 2 * engine::kPi;
  return a;
}

void positive(float v, const char* field) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero
  // and negative values.
  if (!(v > 0)) throw SettingsError(std::string("trailer settings: ") + field + ": must be positive");
}
}  // namespace

std::vector<WheelSettings> TrailerSettings::defaultWheels() {
  std::vector<WheelSettings> wheels(2);
  wheels[0].position = {-1.0f, -0.35f, -2.5f};
  wheels[1].position = {1.0f, -0.35f, -2.5f};
  return wheels;
}

// Throws SettingsError at the first value out of range and changes nothing, so a caller can check
// settings before touching a body.
void validate(const TrailerSettings& s) {
  positive(s.chassis.mass, "chassis.mass");
  positive(s.yawLimit, "yawLimit");
  if (s.yawLimit >= 90) throw SettingsError("trailer settings: yawLimit: must be below 90");
  positive(s.pitchLimit, "pitchLimit");
  positive(s.rollLimit, "rollLimit");
  if (s.pitchLimit >= 45 || s.rollLimit >= 45)
    throw SettingsError("trailer settings: pitchLimit and rollLimit: must be below 45");
  positive(s.warningAngle, "warningAngle");
  // Keeps the order warningAngle < jackknifeAngle < yawLimit. The joint stops the swing at
  // yawLimit, so a jackknife angle at or beyond it might never be reported.
  if (!(s.jackknifeAngle > s.warningAngle && s.jackknifeAngle < s.yawLimit))
    throw SettingsError("trailer settings: jackknifeAngle: must lie between warningAngle and yawLimit");
  if (s.rollingResistance < 0)
    throw SettingsError("trailer settings: rollingResistance: must not be negative");
  if (s.solverIterations < 1 || s.solverIterations > 200)
    throw SettingsError("trailer settings: solverIterations: must be 1..200");
  if (s.wheels.empty()) throw SettingsError("trailer settings: wheels: at least one is needed");
  for (const WheelSettings& w : s.wheels) {
    positive(w.radius, "wheels[].radius");
    positive(w.suspensionRestLength, "wheels[].suspensionRestLength");
    positive(w.suspensionFrequency, "wheels[].suspensionFrequency");
    positive(w.frictionSlip, "wheels[].frictionSlip");
  }
}

// Jackknifed applies in either direction of travel and wins over Warning, which needs reversing.
// With limits of 35 and 60 deg, 40 deg is Ok going forward and Warning in reverse; exactly 35 is
// still Ok, exactly 60 is Jackknifed.
HitchStatus hitchStatus(float hitchAngleDeg, bool reversing, const TrailerSettings& s) {
  const float a = std::fabs(hitchAngleDeg);
  if (a >= s.jackknifeAngle) return HitchStatus::Jackknifed;
  if (reversing && a > s.warningAngle) return HitchStatus::Warning;
  return HitchStatus::Ok;
}

Trailer::Trailer() = default;
Trailer::~Trailer() { teardown(); }

float Trailer::hitchAngleDeg() const { return state_.hitchAngle / kDeg; }

HitchStatus Trailer::status() const {
  // The small threshold keeps a tower that is merely settling at rest from counting as reversing.
  // Without a VehicleController there is no speed to read, so Warning is not reported.
  const bool reversing = tower_ && tower_->speed() < -0.05f;
  return hitchStatus(hitchAngleDeg(), reversing, settings);
}

void Trailer::start() {
  towBody_ = object().getComponent<engine::Rigidbody>();
  tower_ = object().getComponent<VehicleController>();
  trailerBody_ = body ? body->getComponent<engine::Rigidbody>() : nullptr;
  if (!towBody_ || !trailerBody_) {
    engine::Log::warning("Trailer on \"" + object().name + "\": no Rigidbody on the tower or the trailer");
    return;
  }
  try {
    validate(settings);
  } catch (const SettingsError& e) {
    engine::Log::warning("Trailer on \"" + object().name + "\": " + e.what() + "; not hitched");
    // With this pointer cleared, fixedUpdate() and ensureBuilt() return early, so refused settings
    // never reach the joint.
    trailerBody_ = nullptr;
    return;
  }
  // Mass and centre of mass go in before ensureBuilt(), since build() works out the wheel mounts
  // and the hitch frame from them.
  trailerBody_->setMass(settings.chassis.mass);
  trailerBody_->setCenterOfMass(settings.chassis.centreOfMass);
  placeBehind();
  ensureBuilt();
}

// The trailer goes and comes with its tower (the showroom switches vehicles on and off).
void Trailer::onEnable() {
  if (body) body->setActive(true);
}

void Trailer::onDisable() {
  // The joint and wheels refer to the trailer's native body, so they are removed before that body
  // is switched off. After switching on again, the next fixedUpdate() builds them anew.
  teardown();
  if (body) body->setActive(false);
}

void Trailer::onDestroy() { teardown(); }

void Trailer::placeBehind() {
  if (!body) return;
  const engine::Transform& t = transform();
  const engine::Quat rotation = t.rotation();
  // Solves for the trailer origin that lays hitchPoint on the tow point. With an unturned tower at
  // the origin, towPoint z -3 and hitchPoint z 4 put the trailer at z -7.
  const engine::Vec3 position = t.transformPoint(settings.towPoint) - rotation * settings.hitchPoint;
  body->transform.setPositionAndRotation(position, rotation);
  if (trailerBody_ && trailerBody_->native()) {
    trailerBody_->setPose(position, rotation);
    // Sharing the tower's velocity, with no spin of its own, keeps the joint from jerking a
    // trailer that was just placed behind a moving tower.
    trailerBody_->setVelocity(towBody_ ? towBody_->velocity() : engine::Vec3{});
    trailerBody_->setAngularVelocity({});
  }
}

// Returns true only when the joint exists for the current native bodies. It runs on each physics
// step, so a missing body just delays the build.
bool Trailer::ensureBuilt() {
  if (!towBody_ || !trailerBody_) return false;
  btRigidBody* a = towBody_->native();
  btRigidBody* b = trailerBody_->native();
  // This comes before the null check so that a joint made for a body that has since gone is
  // dropped too.
  if (joint_ && (builtFor_[0] != a || builtFor_[1] != b)) teardown();  // a body was rebuilt
  if (!a || !b) return false;
  if (!joint_) build();
  // Bullet puts bodies at rest to sleep; the state is checked on each call so that a change made
  // elsewhere does not last.
  if (joint_ && b->getActivationState() != DISABLE_DEACTIVATION)
    b->forceActivationState(DISABLE_DEACTIVATION);
  return joint_ != nullptr;
}

void Trailer::build() {
  btRigidBody* tow = towBody_->native();
  btRigidBody* trailer = trailerBody_->native();
  engine::PhysicsWorld& physics =
      trailerBody_->world() ? *trailerBody_->world() : engine::PhysicsWorld::get();
  world_ = physics.native();
  if (!world_) return;

  // Unpowered wheels on the trailer's body: the tower's raycast vehicle, with no engine and no steering.
  raycaster_ = std::make_unique<VehicleRaycaster>(world_, trailer);
  btRaycastVehicle::btVehicleTuning tuning;
  wheels_ = std::make_unique<HeavyRaycastVehicle>(tuning, trailer, raycaster_.get());
  wheels_->setCoordinateSystem(0, 1, 2);
  // Bullet's body frame has its origin at the centre of mass, so it is subtracted from the wheel
  // mounts here and from the hitch points below.
  const engine::Vec3 com = trailerBody_->centerOfMass();
  const int n = static_cast<int>(settings.wheels.size());
  float axleZ = 0;
  for (const WheelSettings& w : settings.wheels) {
    wheels_->addTunedWheel(w, toBt(w.position - com), n, settings.chassis.mass, false);
    axleZ += w.position.z / static_cast<float>(n);
  }
  wheels_->rollingResistance.assign(static_cast<size_t>(n), settings.rollingResistance);
  // Length from the hitch forward of the mean axle: hitchPoint z 4 with both wheels at z -2.5
  // gives 6.5.
  length_ = settings.hitchPoint.z - axleZ;
  offset_ = 0;
  if (tower_) {
    float rearZ = 0;
    int rears = 0;
    float minZ = 1e9f, maxZ = -1e9f;
    for (const WheelSettings& w : tower_->settings.wheels) {
      minZ = std::min(minZ, w.position.z);
      maxZ = std::max(maxZ, w.position.z);
    }
    // Wheels at or behind the middle of the wheelbase count as rear. For z 2, -1 and -2 the middle
    // is 0, so the rear mean is -1.5; a towPoint z of -2.5 then gives offset_ 1, positive when the
    // hitch is behind the rear axle.
    for (const WheelSettings& w : tower_->settings.wheels)
      if (w.position.z <= 0.5f * (minZ + maxZ)) {
        rearZ += w.position.z;
        ++rears;
      }
    if (rears) offset_ = rearZ / static_cast<float>(rears) - settings.towPoint.z;
  }

  // The joint: both frames at the hitch, axes as the bodies' (x right, y up,
  // z forward). Yaw comes first in the Euler order, so it may swing far; the
  // order's middle axis (pitch here) is the one Bullet keeps within 90 degrees.
  btTransform inTow = btTransform::getIdentity(), inTrailer = btTransform::getIdentity();
  inTow.setOrigin(toBt(settings.towPoint - towBody_->centerOfMass()));
  inTrailer.setOrigin(toBt(settings.hitchPoint - com));
  joint_ = std::make_unique<btGeneric6DofSpring2Constraint>(*tow, *trailer, inTow, inTrailer, RO_YXZ);
  // Equal lower and upper limits lock all three linear axes, leaving a ball joint that can only
  // turn within the angular limits.
  joint_->setLinearLowerLimit(btVector3(0, 0, 0));
  joint_->setLinearUpperLimit(btVector3(0, 0, 0));
  const btVector3 limit(settings.pitchLimit * kDeg, settings.yawLimit * kDeg, settings.rollLimit * kDeg);
  joint_->setAngularLowerLimit(-limit);
  joint_->setAngularUpperLimit(limit);
  joint_->setOverrideNumSolverIterations(settings.solverIterations);
  world_->addConstraint(joint_.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
  world_->addAction(wheels_.get());
  builtFor_[0] = tow;
  builtFor_[1] = trailer;
}

void Trailer::teardown() {
  // The world keeps plain pointers to the joint and the wheels, so both are taken out before they
  // are freed. The wheels go before the raycaster they point to. A repeated call finds everything
  // empty and does nothing.
  if (world_) {
    if (joint_) world_->removeConstraint(joint_.get());
    if (wheels_) world_->removeAction(wheels_.get());
  }
  joint_.reset();
  wheels_.reset();
  raycaster_.reset();
  world_ = nullptr;
  builtFor_[0] = builtFor_[1] = nullptr;
}

// Needs a non-null body, which fixedUpdate() checks first. The angle is positive when the tower
// points to the right of the trailer.
void Trailer::measure() {
  const engine::Transform& tow = transform();
  const engine::Transform& trailer = body->transform;
  state_.hitchAngle = wrapAngle(heading(tow.forward()) - heading(trailer.forward()));
  state_.hitchGap =
      distance(tow.transformPoint(settings.towPoint), trailer.transformPoint(settings.hitchPoint));
}

void Trailer::fixedUpdate() {
  if (!body || !trailerBody_) return;
  measure();
  // Done before ensureBuilt(), so a new joint is not made across a wide gap; measuring again makes
  // state_ describe the trailer where it now stands.
  if (state_.hitchGap > kRehitchGap) {
    placeBehind();
    measure();
  }
  if (!ensureBuilt()) return;
  // The trailer's brakes hold while the tower holds at rest, so a parked rig does not creep.
  state_.braking = tower_ && tower_->holding();
  const float brakeTorque = tower_ ? tower_->settings.brakes.maxTorque : 0.0f;
  for (int i = 0; i < wheels_->getNumWheels(); ++i) {
    btWheelInfo& info = wheels_->m_wheelInfo[i];
    info.m_engineForce = 0;
    // Torque over radius gives the force at the tread: 5000 N m on a 0.5 m wheel is 10000 N. Zero
    // is written when not holding, or the last brake force would stay on.
    info.m_brake = state_.braking ? brakeTorque / info.m_wheelsRadius : 0.0f;
  }
  wheels_->setHold(state_.braking);
}

}  // namespace vehicle
