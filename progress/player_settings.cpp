/*
 * Reads and writes the player's settings directly in the preference store, keeping no copy in
 * memory, so a change is seen by the very next read. Percentages share two helpers that clamp on
 * both reading and writing. Choices such as the layout or the camera view fall back to a default
 * instead, since the nearest number would be an unrelated choice.
 */
#include "progress/player_settings.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "engine/render/graphics_quality.h"
#include "progress/keys.h"
#include "vehicle/vehicle_camera.h"

namespace progress {
namespace {

using engine::PreferenceStore;

// The fallback covers an absent key and the clamp a stored value out of range. For sensitivity,
// absent reads 100, 200 reads 150 and 0 reads 50; the store itself is not corrected. low must not
// exceed high, as std::clamp requires.
int storedIn(const char* key, int fallback, int low, int high) {
  return std::clamp(static_cast<int>(PreferenceStore::getInt(key, fallback)), low, high);
}

int storeIn(const char* key, int value, int low, int high) {
  const int clamped = std::clamp(value, low, high);
  PreferenceStore::setInt(key, clamped);
  return clamped;
}

}  // namespace

using PS = PlayerSettings;

int PS::masterVolume() { return storedIn(keys::kMasterVolume, kFullVolume, 0, kFullVolume); }
int PS::setMasterVolume(int percent) { return storeIn(keys::kMasterVolume, percent, 0, kFullVolume); }
int PS::effectsVolume() { return storedIn(keys::kEffectsVolume, kFullVolume, 0, kFullVolume); }
int PS::setEffectsVolume(int percent) { return storeIn(keys::kEffectsVolume, percent, 0, kFullVolume); }
int PS::engineVolume() { return storedIn(keys::kEngineVolume, kFullVolume, 0, kFullVolume); }
int PS::setEngineVolume(int percent) { return storeIn(keys::kEngineVolume, percent, 0, kFullVolume); }

// Any stored value but 0 means on, and so does an absent key.
bool PS::musicOn() { return PreferenceStore::getInt(keys::kMusicOn, 1) != 0; }
void PS::setMusicOn(bool on) { PreferenceStore::setInt(keys::kMusicOn, on ? 1 : 0); }

SteeringLayout PS::steeringLayout() {
  return PreferenceStore::getInt(keys::kControlLayout, 0) == 1 ? SteeringLayout::Wheel
                                                               : SteeringLayout::Buttons;
}
void PS::setSteeringLayout(SteeringLayout layout) {
  PreferenceStore::setInt(keys::kControlLayout, static_cast<int32_t>(layout));
}

int PS::steeringSensitivity() {
  return storedIn(keys::kSteeringSensitivity, kPlainSensitivity, kMinSensitivity, kMaxSensitivity);
}
int PS::setSteeringSensitivity(int percent) {
  return storeIn(keys::kSteeringSensitivity, percent, kMinSensitivity, kMaxSensitivity);
}

// Out of range gives view 0, not the nearest: a stored 7 reads 0, not 4.
int PS::cameraView() {
  const int32_t stored = PreferenceStore::getInt(keys::kCameraView, 0);
  return stored >= 0 && stored < vehicle::VehicleCamera::kViewCount ? stored : 0;
}
void PS::setCameraView(int view) { PreferenceStore::setInt(keys::kCameraView, view); }

ParkingMode PS::parkingMode() {
  return parkingModeFromStored(PreferenceStore::getInt(keys::kParkingMode, 0));
}
void PS::setParkingMode(ParkingMode mode) {
  PreferenceStore::setInt(keys::kParkingMode, static_cast<int32_t>(mode));
}

// Level 0 is a real choice, so "never chosen" needs its own value, -1. A stored 3 also reads -1.
int PS::graphicsQuality() {
  if (!PreferenceStore::hasKey(engine::kGraphicsQualityKey)) return -1;
  const int32_t stored = PreferenceStore::getInt(engine::kGraphicsQualityKey, -1);
  return stored >= 0 && stored <= 2 ? stored : -1;
}
// Clamping means -1 cannot be stored from here: passing it chooses level 0 and does not return the
// choice to the renderer.
void PS::setGraphicsQuality(int level) {
  // The renderer reads the stored level and applies it from the next frame.
  PreferenceStore::setInt(engine::kGraphicsQualityKey, std::clamp(level, 0, 2));
}

}  // namespace progress
