/*
 * Turns changes of a behaviour's switches into its hooks. Attaching, setEnabled() and
 * activeChanged() lead to refresh(), which compares the wanted state with the last one announced
 * and calls a hook only on a difference. Routines and delayed calls are handed to the engine's
 * scheduler, so they need engine_, which is set from registration until the end of detached().
 */
#include "engine/core/behaviour.h"

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::setEnabled(bool on) {
  enabled_ = on;
  refresh();
}

void Behaviour::refresh() {
  if (!engine_) return;  // not yet in a live scene
  SceneObject& o = object();
  if (o.activeInHierarchy() && !awoken_) {
    // Set before the call, so a refresh() caused from inside awake() does not run it twice.
    awoken_ = true;
    awake();
  }
  // Worked out after awake(), which may itself have disabled the behaviour or switched its object
  // off.
  const bool target = enabled_ && o.activeInHierarchy() && !o.destroyed();
  if (target == activeAndEnabled_) return;
  activeAndEnabled_ = target;
  if (target) {
    onEnable();
    if (!started_) engine_->queueStart(*this);
  } else {
    onDisable();
  }
}

void Behaviour::activeChanged(bool active) {
  // Switching the object off ends its routines; setEnabled(false) alone leaves them running.
  if (!active) stopAllRoutines();
  refresh();
}

void Behaviour::detached() {
  if (!engine_) return;
  if (activeAndEnabled_) {
    activeAndEnabled_ = false;
    onDisable();
  }
  // A behaviour whose object was never active got no awake(), so it gets no onDestroy() either.
  if (awoken_) onDestroy();
  engine_->routines().forgetOwner(this);
  engine_->unregisterBehaviour(*this);
  engine_ = nullptr;
}

RoutineId Behaviour::startRoutine(Routine routine) {
  if (!engine_ || !object().activeInHierarchy()) {
    Log::warning("Routine not started: \"" + object().name + "\" is switched off");
    return 0;
  }
  // Counted before the start, because the routine runs at once and may call stopAllRoutines(),
  // which does nothing at a count of zero.
  ++routineCount_;
  return engine_->routines().start(this, std::move(routine));
}

void Behaviour::stopRoutine(RoutineId id) {
  if (engine_ && id) engine_->routines().stop(id);
}

void Behaviour::stopAllRoutines() {
  if (engine_ && routineCount_ > 0) engine_->routines().stopAll(this);
}

void Behaviour::invoke(std::string_view name, double delay) {
  if (!engine_) return;
  const Operation* op = Reflection::find(className(), name);
  if (!op || op->isStatic) {
    Log::warning("Invoke: " + std::string(className()) + " has no operation \"" + std::string(name) + "\"");
    return;
  }
  ++invokeCount_;
  auto call = op->call;
  engine_->routines().addInvoke(this, std::string(name), Time::time() + delay,
                                [this, call] { call(this, std::monostate{}); });
}

void Behaviour::cancelInvoke(std::string_view name) {
  if (engine_ && invokeCount_ > 0) engine_->routines().cancelInvokes(this, name);
}

void Behaviour::cancelInvoke() { cancelInvoke(std::string_view{}); }

bool Behaviour::isInvoking(std::string_view name) const {
  return engine_ && invokeCount_ > 0 && engine_->routines().isInvoking(this, name);
}

}  // namespace engine
