// Game time. `deltaTime` is the real frame time (capped at 1/3 s) times the
// time scale; inside `fixedUpdate` it is the fixed step of 0.02 s of game time.
#pragma once

namespace engine {

struct TimeState {
  double time = 0;            // scaled game time since start
  double fixedTime = 0;       // game time of the current or last fixed step
  double unscaledTime = 0;    // capped real frame times, unscaled
  double realtime = 0;        // real seconds since start, uncapped
  float deltaTime = 0;        // scaled frame time
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  double fixedAccumulator = 0;
  long long frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static double time();  // the fixed step's time inside fixedUpdate
  static float deltaTime();
  static float fixedDeltaTime();
  static double unscaledTime();
  static float unscaledDeltaTime();
  static double realtimeSinceStartup();
  static float timeScale();
  static void setTimeScale(float scale);  // negative values are taken as 0
  static long long frameCount();
};

}  // namespace engine
