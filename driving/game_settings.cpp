#include "driving/game_settings.h"

#include <algorithm>

#include "driving/camera_views.h"
#include "driving/driving_controls.h"
#include "effects/music_player.h"
#include "engine/audio/audio_mix.h"
#include "engine/prefs/prefs.h"
#include "progress/settings_keys.h"
#include "vehicle/player_controls.h"

namespace driving {
namespace {

using engine::PreferenceStore;
namespace keys = progress::keys;

constexpr int kFullVolume = 100;
constexpr int kPlainSensitivity = 100;

int storedPercent(const char* key, int fallback, int low, int high) {
  return std::clamp(static_cast<int>(PreferenceStore::getInt(key, fallback)), low, high);
}

int storePercent(const char* key, int percent, int low, int high) {
  const int value = std::clamp(percent, low, high);
  PreferenceStore::setInt(key, value);
  return value;
}

float gainOf(int percent) { return static_cast<float>(percent) / kFullVolume; }

void applyAudio() {
  engine::AudioMix::setMaster(gainOf(GameSettings::masterVolume()));
  engine::AudioMix::setGroup(engine::SoundGroup::Effects, gainOf(GameSettings::effectsVolume()));
  engine::AudioMix::setGroup(engine::SoundGroup::Engine, gainOf(GameSettings::engineVolume()));
}

}  // namespace

int GameSettings::masterVolume() { return storedPercent(keys::kMasterVolume, kFullVolume, 0, kFullVolume); }
void GameSettings::setMasterVolume(int percent) {
  engine::AudioMix::setMaster(gainOf(storePercent(keys::kMasterVolume, percent, 0, kFullVolume)));
}

int GameSettings::effectsVolume() { return storedPercent(keys::kEffectsVolume, kFullVolume, 0, kFullVolume); }
void GameSettings::setEffectsVolume(int percent) {
  engine::AudioMix::setGroup(engine::SoundGroup::Effects,
                             gainOf(storePercent(keys::kEffectsVolume, percent, 0, kFullVolume)));
}

int GameSettings::engineVolume() { return storedPercent(keys::kEngineVolume, kFullVolume, 0, kFullVolume); }
void GameSettings::setEngineVolume(int percent) {
  engine::AudioMix::setGroup(engine::SoundGroup::Engine,
                             gainOf(storePercent(keys::kEngineVolume, percent, 0, kFullVolume)));
}

bool GameSettings::musicOn() { return PreferenceStore::getInt(keys::kMusicOn, 1) != 0; }
void GameSettings::setMusicOn(bool on) {
  PreferenceStore::setInt(keys::kMusicOn, on ? 1 : 0);
  effects::MusicPlayer::setOn(on);
}

SteeringLayout GameSettings::steeringLayout() {
  return PreferenceStore::getInt(keys::kControlLayout, 0) == 1 ? SteeringLayout::Wheel
                                                               : SteeringLayout::Buttons;
}
void GameSettings::setSteeringLayout(SteeringLayout layout) {
  PreferenceStore::setInt(keys::kControlLayout, static_cast<int32_t>(layout));
  ControlLayout::applyToLive(layout);
}

int GameSettings::steeringSensitivity() {
  return storedPercent(keys::kSteeringSensitivity, kPlainSensitivity, kMinSensitivity, kMaxSensitivity);
}
void GameSettings::setSteeringSensitivity(int percent) {
  const int value = storePercent(keys::kSteeringSensitivity, percent, kMinSensitivity, kMaxSensitivity);
  vehicle::PlayerControlSettings::steeringRate = static_cast<float>(value) / kPlainSensitivity;
}

CameraView GameSettings::cameraView() {
  const int32_t stored = PreferenceStore::getInt(keys::kCameraView, 0);
  return stored >= 0 && stored < vehicle::VehicleCamera::kViewCount ? static_cast<CameraView>(stored)
                                                                    : CameraView::Chase;
}
void GameSettings::setCameraView(CameraView view) {
  PreferenceStore::setInt(keys::kCameraView, static_cast<int32_t>(view));
  if (CameraViews* live = CameraViews::current()) live->show(view);
}

progress::ParkingMode GameSettings::parkingMode() {
  return progress::parkingModeFromStored(PreferenceStore::getInt(keys::kParkingMode, 0));
}
void GameSettings::setParkingMode(progress::ParkingMode mode) {
  // The goal reads the stored mode as a level starts.
  PreferenceStore::setInt(keys::kParkingMode, static_cast<int32_t>(mode));
}

int GameSettings::graphicsQuality() {
  if (!PreferenceStore::hasKey(keys::kGraphicsQuality)) return -1;
  const int32_t stored = PreferenceStore::getInt(keys::kGraphicsQuality, -1);
  return stored >= 0 && stored <= 2 ? stored : -1;
}
void GameSettings::setGraphicsQuality(int level) {
  // The renderer reads the stored level and applies it from the next frame.
  PreferenceStore::setInt(keys::kGraphicsQuality, std::clamp(level, 0, 2));
}

void GameSettings::applyStored() {
  applyAudio();
  vehicle::PlayerControlSettings::steeringRate =
      static_cast<float>(steeringSensitivity()) / kPlainSensitivity;
}

}  // namespace driving
