// Process-wide settings the game sets: audio volume, frame rate, quit, screen sleep.
#pragma once

#include <functional>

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
  // The game went out of the player's sight (a hidden page, a phone turned
  // upright, a minimised window): the handler the game set pauses whatever
  // is running, as its pause button would, and the player resumes it.
  static void sendToBackground();
  static void setBackgroundHandler(std::function<void()> handler);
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
