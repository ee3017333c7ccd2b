// Game time. `deltaTime` is the real frame time (capped at 1/3 s) times the
// time scale; inside `fixedUpdate` it is the fixed step of 0.02 s of game time.
#pragma once

namespace engine {

struct TimeState {
  double time = 0;          // scaled game time since start
  double fixedTime = 0;     // game time of the current or last fixed step
  double unscaledTime = 0;  // capped real frame times, unscaled
  double realtime = 0;      // real seconds since start, uncapped
  float deltaTime = 0;      // scaled frame time
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  double fixedAccumulator = 0;
  long long frameCount = 0;
  bool inFixedStep = false;
};

namespace detail {
// The running engine's clock; set by the engine.
extern const TimeState* activeTime;
}  // namespace detail

class Time {
 public:
  // The fixed step's time inside fixedUpdate.
  static double time() { return t().inFixedStep ? t().fixedTime : t().time; }
  static float deltaTime() { return t().inFixedStep ? t().fixedDeltaTime : t().deltaTime; }
  static float fixedDeltaTime() { return t().fixedDeltaTime; }
  static double unscaledTime() { return t().unscaledTime; }
  static float unscaledDeltaTime() { return t().unscaledDeltaTime; }
  static double realtimeSinceStartup() { return t().realtime; }
  static float timeScale() { return t().timeScale; }
  static void setTimeScale(float scale);  // negative values are taken as 0
  static long long frameCount() { return t().frameCount; }

 private:
  static const TimeState& t() { return *detail::activeTime; }
};

}  // namespace engine
