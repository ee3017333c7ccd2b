// Timed sequences as C++20 coroutines.
//
//   Routine blink() {
//     co_await seconds(5);       // scaled game time
//     co_await realSeconds(1.5); // real time, ignores the time scale
//     co_await nextFrame();
//     co_await until([&] { return ready; });
//     co_await other();          // runs another routine to its end
//   }
//   startRoutine(blink());
//
// A routine runs at once up to its first wait. A wait resumes on the first
// frame at or after its deadline, never in the frame it was begun. Routines
// belong to a behaviour and end when its object is switched off or destroyed.
#pragma once

#include <coroutine>
#include <functional>
#include <utility>

#include "engine/core/component_pool.h"
#include "engine/core/time.h"

namespace engine {

enum class WaitKind { None, ScaledTime, RealTime, NextFrame, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double deadline = 0;
  long long frame = 0;  // frame in which the wait began
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::coroutine_handle<promise_type> pendingChild;
    bool failed = false;

    // Frames come from the small-object pool: resuming thousands of routines
    // a frame then walks memory in sequence.
    static void* operator new(std::size_t bytes) { return allocateComponent(bytes); }
    static void operator delete(void* p, std::size_t bytes) { freeComponent(p, bytes); }

    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child until it ends.
  bool await_ready() const noexcept { return !handle_; }
  void await_suspend(Handle parent) noexcept { parent.promise().pendingChild = release(); }
  void await_resume() const noexcept {}

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
inline double scaledNow() { return activeTime->inFixedStep ? activeTime->fixedTime : activeTime->time; }
inline double realNow() { return activeTime->realtime; }
inline long long frameNow() { return activeTime->frameCount; }
}  // namespace detail

struct TimeWait {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    WaitState& w = h.promise().wait;
    w.kind = kind;
    w.deadline = (kind == WaitKind::RealTime ? detail::realNow() : detail::scaledNow()) + seconds;
    w.frame = detail::frameNow();
    if (w.predicate) w.predicate = nullptr;
  }
  void await_resume() const noexcept {}
};

struct PredicateWait {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    WaitState& w = h.promise().wait;
    w.kind = WaitKind::Until;
    w.frame = detail::frameNow();
    w.predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

inline TimeWait seconds(double s) { return {WaitKind::ScaledTime, s}; }
inline TimeWait realSeconds(double s) { return {WaitKind::RealTime, s}; }
inline TimeWait nextFrame() { return {WaitKind::NextFrame, 0}; }
inline PredicateWait until(std::function<bool()> predicate) { return {std::move(predicate)}; }

}  // namespace engine
