// Process-wide settings the game sets: audio volume, frame rate, quit, screen sleep.
#pragma once

namespace engine {

class AudioListener {
 public:
  static float volume();
  static void setVolume(float volume);  // clamped to 0..1
};

class Application {
 public:
  static void quit();
  static bool quitRequested();
  static int targetFrameRate();  // -1: as fast as the display allows
  static void setTargetFrameRate(int fps);
  static bool headless();
};

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static int sleepTimeout();
  static void setSleepTimeout(int value);
  static int width();
  static int height();
};

}  // namespace engine
