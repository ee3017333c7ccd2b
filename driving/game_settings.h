// The player's settings: each read from the preference store with its
// default, written back clamped to its range, and applied to the running game
// at once (the sound mix, the music, the steering, the on-screen controls and
// the driving camera of the scene now loaded). Keys in progress/settings_keys.h
// and, for the parking mode, progress/play_keys.h.
#pragma once

#include <cstdint>

#include "progress/play_keys.h"
#include "vehicle/vehicle_camera.h"

namespace driving {

enum class SteeringLayout : int32_t { Buttons = 0, Wheel = 1 };
using CameraView = vehicle::VehicleCamera::View;

class GameSettings {
 public:
  static constexpr int kMinSensitivity = 50, kMaxSensitivity = 150;  // (%)

  static int masterVolume();  // (%) 0..100
  static void setMasterVolume(int percent);
  static int effectsVolume();  // (%) 0..100
  static void setEffectsVolume(int percent);
  static int engineVolume();  // (%) 0..100
  static void setEngineVolume(int percent);
  static bool musicOn();
  static void setMusicOn(bool on);

  static SteeringLayout steeringLayout();
  static void setSteeringLayout(SteeringLayout layout);
  static int steeringSensitivity();  // (%) 50..150
  static void setSteeringSensitivity(int percent);
  static CameraView cameraView();
  static void setCameraView(CameraView view);
  static progress::ParkingMode parkingMode();
  static void setParkingMode(progress::ParkingMode mode);

  // 0 low, 1 medium, 2 high; -1 while never chosen (the renderer picks for the machine).
  static int graphicsQuality();
  static void setGraphicsQuality(int level);

  // Puts the stored sound gains and steering sensitivity into the process-wide
  // state they act through; scenes call it as they start.
  static void applyStored();
};

}  // namespace driving
