#include "vehicle/raycast_vehicle.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <algorithm>
#include <utility>

#include "engine/core/math.h"

namespace vehicle {

namespace {

using RayHit = VehicleRaycaster::Hit;

// Exact ray against a box by the slab method: the entry point as a fraction of
// from→to and the face normal in world space. A ray starting inside misses.
bool rayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
  const btVector3 a = box.invXform(from);
  const btVector3 d = box.invXform(to) - a;
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(d[i]) < SIMD_EPSILON) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t1 = (-half[i] - a[i]) / d[i];
    btScalar t2 = (half[i] - a[i]) / d[i];
    btScalar s = -1;  // entering through the face on the negative side
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > enter) {
      enter = t1;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;
  btVector3 n(0, 0, 0);
  n[axis] = side;
  fraction = enter;
  normal = box.getBasis() * n;
  return true;
}

void castAgainst(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
                 const btVector3& from, const btVector3& to, RayHit& best) {
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      castAgainst(object, compound->getChildShape(i), pose * compound->getChildTransform(i), from, to, best);
    return;
  }
  btScalar fraction = 0;
  btVector3 normal;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    if (rayBox(pose, half, from, to, fraction, normal) && fraction < best.fraction)
      best = {fraction, normal, object};
    return;
  }
  // Meshes (exact ray-triangle tests in Bullet), spheres and capsules.
  btCollisionWorld::ClosestRayResultCallback one(from, to);
  btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
  rayFrom.setOrigin(from);
  rayTo.setOrigin(to);
  btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(object), shape, pose, one);
  if (one.hasHit() && one.m_closestHitFraction < best.fraction)
    best = {one.m_closestHitFraction, one.m_hitNormalWorld, object};
}

}  // namespace

// Bullet's ray test against convex shapes iterates to a tolerance, and on a
// large box (a road piece hundreds of metres long) its hit distance is off by
// millimetres to centimetres from one step to the next, or it misses: the
// springs then feel noise, the vehicle shakes at rest and the grounded flags
// flicker. So boxes are hit exactly here; other shapes go through Bullet.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
  btVector3 rayMin = from, rayMax = from;
  rayMin.setMin(to);
  rayMax.setMax(to);
  RayHit best;
  if (gathered_ && boxMin_.x() <= rayMin.x() && boxMin_.y() <= rayMin.y() && boxMin_.z() <= rayMin.z() &&
      rayMax.x() <= boxMax_.x() && rayMax.y() <= boxMax_.y() && rayMax.z() <= boxMax_.z()) {
    // Whatever the ray can hit has bounds that overlap the ray's, so it is among these.
    for (int i = 0; i < candidates_.size(); ++i) {
      const btCollisionObject* object = candidates_[i];
      castAgainst(object, object->getCollisionShape(), object->getWorldTransform(), from, to, best);
    }
  } else {
    best = walkBroadphase(from, to);
  }
  if (!best.object) return nullptr;
  result.m_hitPointInWorld = from.lerp(to, best.fraction);
  result.m_hitNormalInWorld = best.normal.normalized();
  result.m_distFraction = best.fraction;
  return const_cast<btCollisionObject*>(best.object);
}

VehicleRaycaster::Hit VehicleRaycaster::walkBroadphase(const btVector3& from, const btVector3& to) const {
  struct Visitor : btBroadphaseRayCallback {
    Visitor(const btVector3& a, const btVector3& b, const btCollisionObject* self)
        : from(a), to(b), self(self) {
      btVector3 dir = (b - a).normalized();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(b - a);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (object == self || !object->hasContactResponse()) return true;
      castAgainst(object, object->getCollisionShape(), object->getWorldTransform(), from, to, best);
      return true;
    }
    btVector3 from, to;
    const btCollisionObject* self;
    RayHit best;
  };
  Visitor visit(from, to, self_);
  world_->getBroadphase()->rayTest(from, to, visit);
  return visit.best;
}

void VehicleRaycaster::gather(const btVector3& boxMin, const btVector3& boxMax) {
  struct Collect : btBroadphaseAabbCallback {
    Collect(const btCollisionObject* self, btAlignedObjectArray<const btCollisionObject*>& out)
        : self(self), out(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (object != self && object->hasContactResponse()) out.push_back(object);
      return true;
    }
    const btCollisionObject* self;
    btAlignedObjectArray<const btCollisionObject*>& out;
  };
  candidates_.resize(0);
  Collect collect(self_, candidates_);
  world_->getBroadphase()->aabbTest(boxMin, boxMax, collect);
  boxMin_ = boxMin;
  boxMax_ = boxMax;
  gathered_ = true;
}

HeavyRaycastVehicle::HeavyRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis,
                                         VehicleRaycaster* raycaster)
    : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

btWheelInfo& HeavyRaycastVehicle::addTunedWheel(const WheelSettings& w, const btVector3& connection,
                                                int wheelCount, btScalar mass, bool front) {
  using engine::kPi;
  constexpr float kGravity = 9.81f;  // for sizing the suspension's force limit only (m/s^2)
  const btVehicleTuning tuning;
  btWheelInfo& info = addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionRestLength,
                               w.radius, tuning, front);
  const float omega = 2 * kPi * w.suspensionFrequency;
  const float n = static_cast<float>(wheelCount);
  info.m_suspensionStiffness = omega * omega / n;
  info.m_wheelsDampingCompression = 2 * w.suspensionDampingRatio * omega / n;
  info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
  info.m_maxSuspensionTravelCm = w.suspensionTravel * 100;
  info.m_maxSuspensionForce =
      3 * mass * kGravity;  // a hard landing may put three times the weight on one wheel
  info.m_frictionSlip = w.frictionSlip;
  info.m_rollInfluence = w.rollInfluence;
  return info;
}

void HeavyRaycastVehicle::setHold(bool hold) {
  if (hold && !holding_) anchor_ = getRigidBody()->getCenterOfMassPosition();
  holding_ = hold;
}

// The box around every wheel's ray this step, as btRaycastVehicle::rayCast
// casts them: from the hard point along the wheel's direction, rest length
// plus radius. A ray that ends up outside it is still cast in full.
void HeavyRaycastVehicle::gatherGround() {
  if (!raycaster_ || getNumWheels() == 0) return;
  const btTransform& chassis = getChassisWorldTransform();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (int i = 0; i < getNumWheels(); ++i) {
    const btWheelInfo& w = m_wheelInfo[i];
    const btVector3 from = chassis(w.m_chassisConnectionPointCS);
    const btVector3 to =
        from + chassis.getBasis() * w.m_wheelDirectionCS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
    lo.setMin(from);
    lo.setMin(to);
    hi.setMax(from);
    hi.setMax(to);
  }
  const btVector3 pad(0.01f, 0.01f, 0.01f);  // m, for rounding between this and Bullet's own sums
  raycaster_->gather(lo - pad, hi + pad);
}

void HeavyRaycastVehicle::updateVehicle(btScalar step) {
  // A frozen (kinematic) body has no mass for the springs to carry; the stock
  // update would divide by its zero inverse mass.
  if (getRigidBody()->getInvMass() == 0) return;
  gatherGround();
  btRaycastVehicle::updateVehicle(step);  // rays, springs, updateFriction below, wheel spin
  if (raycaster_) raycaster_->release();
  for (int i = 0; i < getNumWheels(); ++i)
    m_wheelInfo[i].m_rotation = btFmod(m_wheelInfo[i].m_rotation, SIMD_2_PI);

  btRigidBody& body = *getRigidBody();
  const btVector3 up = body.getCenterOfMassTransform().getBasis().getColumn(getUpAxis());
  const btVector3 com = body.getCenterOfMassPosition();
  for (const AntiRollBar& bar : antiRollBars) {
    const btWheelInfo& l = m_wheelInfo[bar.left];
    const btWheelInfo& r = m_wheelInfo[bar.right];
    const bool lOn = l.m_raycastInfo.m_isInContact;
    const bool rOn = r.m_raycastInfo.m_isInContact;
    const btScalar lCompression = lOn ? l.getSuspensionRestLength() - l.m_raycastInfo.m_suspensionLength : 0;
    const btScalar rCompression = rOn ? r.getSuspensionRestLength() - r.m_raycastInfo.m_suspensionLength : 0;
    // Lifts the body where it sits lower; each end pushes only through a wheel on the ground.
    const btScalar impulse = bar.stiffness * (lCompression - rCompression) * step;
    if (lOn) body.applyImpulse(up * impulse, l.m_raycastInfo.m_hardPointWS - com);
    if (rOn) body.applyImpulse(up * -impulse, r.m_raycastInfo.m_hardPointWS - com);
  }
}

// Tyre friction, replacing the stock version for two faults it has:
//
// 1. Shake at rest. The stock rolling/brake impulse is measured at the contact
//    patch, so it also reacts to the body pitching and rolling on its springs,
//    and it is applied there, far below the centre of mass, which makes the
//    body pitch again: braking at rest feeds the suspension and the vehicle
//    shakes and creeps. Every wheel's impulse is also found from the same
//    starting velocity, so together they overshoot. Here the brake impulse is
//    measured and applied at the contact lifted to the height of the centre of
//    mass (it cannot excite pitch or roll), and the impulses are solved one
//    wheel after another for a few passes, each seeing the velocity the others
//    left, so together they stop the body and no more.
// 2. Oversized forward impulse. The stock friction-circle clamp scales a
//    wheel's forward impulse only when its side impulse is non-zero, so a wheel
//    with exactly no side impulse (driving or braking dead straight) pushes with
//    unlimited force. Here every wheel is clamped to its friction circle.
void HeavyRaycastVehicle::updateFriction(btScalar step) {
  btRigidBody& body = *getRigidBody();
  const int n = getNumWheels();
  if (n == 0 || body.getInvMass() == 0 || step <= 0) return;

  const btVector3 up = body.getCenterOfMassTransform().getBasis().getColumn(getUpAxis());
  const btVector3 com = body.getCenterOfMassPosition();
  const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
  const btScalar invMass = body.getInvMass();
  const auto denominator = [&](const btVector3& dir, const btVector3& rel) {
    return invMass + dir.dot((invInertia * rel.cross(dir)).cross(rel));
  };

  // Hold at rest: the friction's velocity target leads back to the anchor
  // (a small, bounded pull), so gravity on a slope cannot add up to a creep.
  btVector3 holdVelocity(0, 0, 0);
  if (holding_) {
    btVector3 drift = com - anchor_;
    drift -= up * up.dot(drift);
    // Further than this is a teleport or a real shove, not a creep: hold where it is now.
    constexpr btScalar kMaxDrift = 0.3f;  // m
    if (drift.length() > kMaxDrift) {
      anchor_ = com;
      drift.setZero();
    }
    holdVelocity = drift * (btScalar(-0.2) / step);
  }

  btAlignedObjectArray<Contact>& contacts = contacts_;  // kept between steps: no allocation per step
  contacts.resize(0);
  for (int i = 0; i < n; ++i) {
    btWheelInfo& w = m_wheelInfo[i];
    w.m_skidInfo = 1;
    if (!w.m_raycastInfo.m_isInContact) continue;
    const btVector3& normal = w.m_raycastInfo.m_contactNormalWS;
    const btVector3 steerAxis = -w.m_raycastInfo.m_wheelDirectionWS;
    btVector3 axle = quatRotate(btQuaternion(steerAxis, w.m_steering), w.m_raycastInfo.m_wheelAxleWS);
    axle -= normal * axle.dot(normal);
    if (axle.length2() < SIMD_EPSILON) continue;
    axle.normalize();
    const btVector3 fwd = normal.cross(axle).normalized();

    const btVector3 r = w.m_raycastInfo.m_contactPointWS - com;
    const btVector3 height = up * up.dot(r);
    Contact c;
    c.wheel = i;
    c.fwd = fwd;
    c.axle = axle;
    c.rBrake = r - height;
    c.rSide = c.rBrake + height * w.m_rollInfluence;
    c.rDrive = r;
    c.denSide = denominator(axle, c.rSide);
    c.denFwd = denominator(fwd, c.rBrake);
    const btScalar load = std::min(w.m_wheelsSuspensionForce, w.m_maxSuspensionForce);
    c.maxImpulse = load * step * w.m_frictionSlip;
    const btScalar rolling = i < static_cast<int>(rollingResistance.size()) ? rollingResistance[i] : 0;
    c.braking = w.m_brake > 0 || w.m_engineForce == 0;
    c.drive = c.braking ? 0 : w.m_engineForce * step;
    c.brakeLimit = (w.m_brake + rolling * load) * step;
    contacts.push_back(c);
  }

  constexpr int kPasses = 4;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int k = 0; k < contacts.size(); ++k) {
      Contact& c = contacts[k];
      const btScalar sideTarget = c.axle.dot(holdVelocity);
      btScalar side = c.side - (c.axle.dot(body.getVelocityInLocalPoint(c.rSide)) - sideTarget) / c.denSide;
      btScalar forward = c.drive;
      if (c.braking) {
        const btScalar fwdTarget = c.fwd.dot(holdVelocity);
        forward = c.forward - (c.fwd.dot(body.getVelocityInLocalPoint(c.rBrake)) - fwdTarget) / c.denFwd;
        forward = std::clamp(forward, -c.brakeLimit, c.brakeLimit);
      }
      const btScalar total = btSqrt(side * side + forward * forward);
      c.skid = 1;
      if (total > c.maxImpulse) {
        c.skid = total > 0 ? c.maxImpulse / total : 0;
        side *= c.skid;
        forward *= c.skid;
      }
      body.applyImpulse(c.axle * (side - c.side), c.rSide);
      body.applyImpulse(c.fwd * (forward - c.forward), c.braking ? c.rBrake : c.rDrive);
      c.side = side;
      c.forward = forward;
    }
  }
  for (int k = 0; k < contacts.size(); ++k) m_wheelInfo[contacts[k].wheel].m_skidInfo = contacts[k].skid;
}

}  // namespace vehicle
