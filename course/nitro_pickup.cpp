#include "course/nitro_pickup.h"

#include "course/log_text.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "progress/object_names.h"

namespace course {
namespace {

constexpr float kPushFactor = 30000;   // acceleration per second of step: Δv = 30000 d² (m/s)
constexpr float kWideningRate = 0.1f;  // growth of `t` per second of game time
constexpr float kRestingView = 60;     // field of view after a widening (deg)

// From `from` towards `to` by `factor` clamped to 0..1; lands exactly on `to` at 1.
float towards(float from, float to, float factor) {
  factor = engine::clamp01(factor);
  return factor >= 1 ? to : from + (to - from) * factor;
}

}  // namespace

bool nos::NOS = false;

void nos::onTriggerEnter(engine::Collider& other) {
  // The vehicle's collider sits below its topmost object; a parentless collider is not one.
  engine::Transform* parent = other.object().transform.parent();
  if (!parent) return;
  engine::SceneObject& root = parent->root()->object();
  engine::Log::write("Nos :" + objectText(root));
  if (!root.compareTag(progress::names::kPlayerTag)) return;
  // The vehicle has several colliders below its root: one push as it enters, not one for each.
  if (inside_++ > 0) return;

  // Called from the physics step, so the frame time is the step length.
  const float d = engine::Time::deltaTime();
  if (auto* body = root.getComponent<engine::Rigidbody>())
    body->addForce(transform().forward() * (kPushFactor * d), engine::ForceMode::Acceleration);
  NOS = true;
  ++taken_;
  NOSDESTROY();
  engine::Log::write("Nos");
}

void nos::onTriggerExit(engine::Collider& other) {
  engine::Transform* parent = other.object().transform.parent();
  if (parent && parent->root()->object().compareTag(progress::names::kPlayerTag) && inside_ > 0) --inside_;
}

void nos::update() {
  if (!NOS) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Log::write(FloatLine("NOS :", camera->fieldOfView).text());
  const float target = static_cast<float>(Max);
  camera->fieldOfView = towards(camera->fieldOfView, target, t);
  t += engine::Time::deltaTime() * kWideningRate;
  if (camera->fieldOfView >= target) {
    NOS = false;
    camera->fieldOfView = kRestingView;
  }
}

void nos::NOSDESTROY() {
  if (auto* sprite = object().getComponent<engine::SpriteRenderer>()) sprite->enabled = false;
}

}  // namespace course
