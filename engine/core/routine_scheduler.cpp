/*
 * Runs coroutines step by step and fires delayed calls. start() takes over a routine's frame and
 * drive() runs it to its first wait; after that, resume() hands an entry back to drive() once its
 * wait is over. An entry is a stack of coroutines of which the innermost runs. Ended routines and
 * calls stay in their lists, marked dead, because a loop further up may be holding an index;
 * resume() removes them at its end.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "engine/base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace engine {

// The exception stops here: the coroutine goes on to its final suspend and drive() sees it as
// done, so a parent awaiting it continues as after a normal end.
void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::warning(std::string("Routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::warning("Routine ended by an exception");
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
  const size_t index = routines_.size();
  routines_.push_back(std::move(entry));
  due_.push_back(-std::numeric_limits<double>::infinity());
  const unsigned long long id = e.id;
  // `e` and its index stay valid: entries are heap-allocated and only removed
  // in resume(), outside any routine.
  if (!drive(e)) return 0;
  // Written through the index, because a routine started inside drive() may have made due_
  // reallocate.
  due_[index] = dueOf(e);
  return id;
}

double RoutineScheduler::dueOf(const Entry& e) {
  const WaitState& w = e.top.promise().wait;
  return w.kind == WaitKind::ScaledTime ? w.deadline : -std::numeric_limits<double>::infinity();
}

bool RoutineScheduler::drive(Entry& e) {
  e.running = true;
  ++depth_;
  while (!e.dead && e.top) {
    Routine::Handle top = e.top;
    top.promise().wait.kind = WaitKind::None;
    top.resume();
    // The routine was stopped from within its own run; its frames go in destroyEntry() below.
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
    // With A awaiting B, A is pushed on parents and B runs at once; when B ends, A resumes in this
    // same loop, with no frame between.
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
  // A routine stopped during its own run passes here twice and counts twice, which only brings the
  // next sweep forward.
  ++endedSinceSweep_;
  if (e.running) return;  // destroyed once its frame is no longer executing
  // Innermost first, since a child may refer to locals of the parent that awaits it.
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

void RoutineScheduler::addInvoke(Behaviour* owner, std::string name, double deadline,
                                 std::function<void()> call) {
  invokes_.push_back(std::make_unique<Invoke>(Invoke{owner, std::move(name), deadline, std::move(call)}));
}

void RoutineScheduler::cancelInvokes(Behaviour* owner, std::string_view name) {
  for (auto& inv : invokes_)
    if (inv->owner == owner && !inv->dead && (name.empty() || inv->name == name)) {
      inv->dead = true;
      invokesEnded_ = true;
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

// Most routines wait out scaled time, tested first.
bool RoutineScheduler::ready(const WaitState& w, double scaledNow, double realNow, long long frame) {
  // A wait begun in frame 10 can end in frame 11 at the earliest, even with a deadline already
  // past.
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
    if (scaledNow < due_[i]) continue;  // its scaled deadline is still ahead
    Entry& e = *routines_[i];
    if (e.dead || !e.top) continue;
    // The right side of the assignment is evaluated first, so due_[i] is looked up after drive()
    // may have grown the vector. An ended entry gets infinity and is skipped from then on.
    if (ready(e.top.promise().wait, scaledNow, realNow, frame))
      due_[i] = drive(e) ? dueOf(e) : std::numeric_limits<double>::infinity();
  }
  const size_t invokeCount = invokes_.size();
  for (size_t i = 0; i < invokeCount; ++i) {
    Invoke& inv = *invokes_[i];
    if (inv.dead || scaledNow < inv.deadline) continue;
    // Marked and counted off before the call, so that the callback sees itself as no longer
    // pending, and cancelling there does not lower the count twice.
    inv.dead = true;
    invokesEnded_ = true;
    --inv.owner->invokeCount_;
    auto call = std::move(inv.call);
    call();
  }
  // Inside a running routine an outer drive() still refers to its entry, so nothing is removed at
  // this level.
  if (depth_ > 0) return;
  // Ended entries are swept out once they are half the list: sweeping moves
  // every later entry, and a behaviour may end one routine a frame.
  if (endedSinceSweep_ > 0 && 2 * endedSinceSweep_ >= routines_.size()) sweep();
  if (invokesEnded_) {
    invokesEnded_ = false;
    std::erase_if(invokes_, [](const auto& inv) { return inv->dead; });
  }
}

// Compacts both lists in step, so an index names the same entry in each. With 10 entries, 4 ended
// ones are left alone and 5 bring a sweep.
void RoutineScheduler::sweep() {
  endedSinceSweep_ = 0;
  size_t kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i]->dead && !routines_[i]->running) continue;
    if (routines_[i]->dead) ++endedSinceSweep_;  // swept once its frame is over
    if (kept != i) {
      routines_[kept] = std::move(routines_[i]);
      due_[kept] = due_[i];
    }
    ++kept;
  }
  routines_.resize(kept);
  due_.resize(kept);
}

size_t RoutineScheduler::size() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& e) { return !e->dead; }));
}

}  // namespace engine
