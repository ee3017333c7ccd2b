// What a phone does for the player beside the picture: keeps the screen on
// while a drive runs, and buzzes briefly on a knock. In the browser these are
// the page's screen wake lock and vibration, where it has them; elsewhere
// nothing happens beyond the recorded state. Main thread only.
#pragma once

namespace engine {

class DeviceFeedback {
 public:
  // Asks that the screen stay on (true) or lets it sleep again (false). A
  // page hidden meanwhile loses the lock; it is asked for again on coming back
  // while still wanted.
  static void keepScreenOn(bool on);
  static bool screenKeptOn();  // the last wish

  // A short buzz of `ms` milliseconds (clamped to 1..200).
  static void vibrate(int ms);
  static int vibrations();  // buzzes asked for since the start: for tests
};

}  // namespace engine
