// The player's settings applied to the running game: each setter stores the
// setting (progress/player_settings.h holds the keys, ranges and defaults) and
// puts it into effect at once (the sound mix, the music, the steering, the
// on-screen controls and the driving camera of the scene now loaded).
#pragma once

#include <cstdint>

#include "progress/player_settings.h"
#include "vehicle/vehicle_camera.h"

namespace driving {

using progress::SteeringLayout;
using CameraView = vehicle::VehicleCamera::View;

class GameSettings {
 public:
  static constexpr int kMinSensitivity = progress::PlayerSettings::kMinSensitivity;  // (%)
  static constexpr int kMaxSensitivity = progress::PlayerSettings::kMaxSensitivity;  // (%)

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
