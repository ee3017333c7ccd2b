// The player's settings as stored: each read afresh from the preference store
// with its default and clamped to its range, and written back clamped. Only
// the store is touched here; driving/game_settings.h applies a change to the
// running game (the sound mix, the steering, the camera).
//
//   sound volumes     percent 0..100, default 100
//   music             on (default) or off
//   steering layout   buttons (default) or wheel
//   sensitivity       percent 50..150, default 100
//   camera view       0..4 (vehicle::VehicleCamera::View), default chase
//   parking mode      Arcade (default, anything stored but 1) or Precise
//   graphics quality  0..2, or -1 while never chosen (the renderer picks)
#pragma once

#include <cstdint>

namespace progress {

// Arcade: the level completes the moment the vehicle enters the goal.
// Precise: the vehicle must stand in the bay, aligned and still, for a moment.
enum class ParkingMode : int32_t { Arcade = 0, Precise = 1 };

// Reads a stored mode; anything but 1 is Arcade, the default.
inline ParkingMode parkingModeFromStored(int32_t stored) {
  return stored == static_cast<int32_t>(ParkingMode::Precise) ? ParkingMode::Precise : ParkingMode::Arcade;
}

enum class SteeringLayout : int32_t { Buttons = 0, Wheel = 1 };

class PlayerSettings {
 public:
  static constexpr int kFullVolume = 100;                            // (%)
  static constexpr int kPlainSensitivity = 100;                      // (%)
  static constexpr int kMinSensitivity = 50, kMaxSensitivity = 150;  // (%)

  // Each setter returns the value it stored (clamped).
  static int masterVolume();
  static int setMasterVolume(int percent);
  static int effectsVolume();
  static int setEffectsVolume(int percent);
  static int engineVolume();
  static int setEngineVolume(int percent);
  static bool musicOn();
  static void setMusicOn(bool on);

  static SteeringLayout steeringLayout();
  static void setSteeringLayout(SteeringLayout layout);
  static int steeringSensitivity();
  static int setSteeringSensitivity(int percent);
  static int cameraView();  // 0..4; a stored value out of range reads as 0
  static void setCameraView(int view);
  static ParkingMode parkingMode();
  static void setParkingMode(ParkingMode mode);
  static int graphicsQuality();
  static void setGraphicsQuality(int level);
};

}  // namespace progress
