#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::write(std::string("Routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::write("Routine ended by an exception");
  }
}


unsigned long long RoutineScheduler::start(Behaviour* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = owner;
  entry->top = h;
  Entry& e = *entry;
  routines_.push_back(std::move(entry));
  const unsigned long long id = e.id;
  // `e` stays valid: entries are heap-allocated and only removed in resume().
  if (!drive(e)) return 0;
  return id;
}

bool RoutineScheduler::drive(Entry& e) {
  e.running = true;
  ++depth_;
  while (!e.dead && e.top) {
    Routine::Handle top = e.top;
    top.promise().wait.kind = WaitKind::None;
    top.resume();
    if (e.dead) break;
    if (top.done()) {
      top.destroy();
      if (e.parents.empty()) {
        e.top = {};
        break;
      }
      e.top = e.parents.back();  // the parent's co_await returns now
      e.parents.pop_back();
      continue;
    }
    if (Routine::Handle child = std::exchange(top.promise().pendingChild, {})) {
      e.parents.push_back(top);
      e.top = child;
      continue;
    }
    break;  // waiting
  }
  --depth_;
  e.running = false;
  if (!e.top) e.dead = true;
  if (e.dead) {
    destroyEntry(e);
    return false;
  }
  return true;
}

void RoutineScheduler::destroyEntry(Entry& e) {
  if (!e.dead) e.dead = true;
  if (e.running) return;  // destroyed once its frame is no longer executing
  if (e.top) e.top.destroy();
  e.top = {};
  for (auto it = e.parents.rbegin(); it != e.parents.rend(); ++it) it->destroy();
  e.parents.clear();
  if (e.owner) {
    --e.owner->routineCount_;
    e.owner = nullptr;
  }
}

void RoutineScheduler::stop(unsigned long long id) {
  for (auto& e : routines_)
    if (e->id == id && !e->dead) {
      e->dead = true;
      destroyEntry(*e);
    }
}

void RoutineScheduler::stopAll(Behaviour* owner) {
  for (auto& e : routines_)
    if (e->owner == owner && !e->dead) {
      e->dead = true;
      destroyEntry(*e);
    }
}

void RoutineScheduler::addInvoke(Behaviour* owner, std::string name, double deadline, std::function<void()> call) {
  invokes_.push_back(std::make_unique<Invoke>(Invoke{owner, std::move(name), deadline, std::move(call)}));
}

void RoutineScheduler::cancelInvokes(Behaviour* owner, std::string_view name) {
  for (auto& inv : invokes_)
    if (inv->owner == owner && !inv->dead && (name.empty() || inv->name == name)) {
      inv->dead = true;
      --owner->invokeCount_;
    }
}

bool RoutineScheduler::isInvoking(const Behaviour* owner, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& inv) {
    return inv->owner == owner && !inv->dead && (name.empty() || inv->name == name);
  });
}

void RoutineScheduler::forgetOwner(Behaviour* owner) {
  stopAll(owner);
  cancelInvokes(owner, {});
  // A running routine of this owner is destroyed later; it must not touch the owner again.
  for (auto& e : routines_)
    if (e->owner == owner) e->owner = nullptr;
}

// Inline in the loop below: most routines wait out scaled time, tested first.
inline bool RoutineScheduler::ready(const WaitState& w, double scaledNow, double realNow, long long frame) {
  if (frame <= w.frame) return false;
  if (w.kind == WaitKind::ScaledTime) return scaledNow >= w.deadline;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::ScaledTime:
      return scaledNow >= w.deadline;
    case WaitKind::RealTime:
      return realNow >= w.deadline;
    case WaitKind::Until:
      return !w.predicate || w.predicate();
  }
  return true;
}

void RoutineScheduler::resume(double scaledNow, double realNow, long long frame) {
  // Routines and calls added while resuming wait for the next frame.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *routines_[i];
    if (e.dead || !e.top) continue;
    if (ready(e.top.promise().wait, scaledNow, realNow, frame)) drive(e);
  }
  const size_t invokeCount = invokes_.size();
  for (size_t i = 0; i < invokeCount; ++i) {
    Invoke& inv = *invokes_[i];
    if (inv.dead || scaledNow < inv.deadline) continue;
    inv.dead = true;
    --inv.owner->invokeCount_;
    auto call = std::move(inv.call);
    call();
  }
  if (depth_ == 0) {
    std::erase_if(routines_, [](const auto& e) { return e->dead && !e->running; });
    std::erase_if(invokes_, [](const auto& inv) { return inv->dead; });
  }
}

}  // namespace engine
