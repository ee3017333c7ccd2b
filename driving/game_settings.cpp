/*
 * Joins the values kept by PlayerSettings to the live state they drive. Getters read the store,
 * while most setters write it and then push the value on to the mixer, music, steering or a live
 * component. applyStored() pushes only gains and steering sensitivity; the camera view and
 * steering layout are read by CameraViews::start() and ControlLayout::awake() when those
 * components come up.
 */
#include "driving/game_settings.h"

#include "driving/camera_views.h"
#include "driving/driving_controls.h"
#include "effects/music_player.h"
#include "engine/audio/audio_mix.h"
#include "vehicle/player_controls.h"

namespace driving {
namespace {

using progress::PlayerSettings;

float gainOf(int percent) { return static_cast<float>(percent) / PlayerSettings::kFullVolume; }

float steeringRateOf(int percent) { return static_cast<float>(percent) / PlayerSettings::kPlainSensitivity; }

}  // namespace

int GameSettings::masterVolume() { return PlayerSettings::masterVolume(); }
void GameSettings::setMasterVolume(int percent) {
  // The gain comes from the value the store's setter returns, not from the argument, so an
  // adjustment made there reaches the mix too.
  engine::AudioMix::setMaster(gainOf(PlayerSettings::setMasterVolume(percent)));
}

int GameSettings::effectsVolume() { return PlayerSettings::effectsVolume(); }
void GameSettings::setEffectsVolume(int percent) {
  engine::AudioMix::setGroup(engine::SoundGroup::Effects, gainOf(PlayerSettings::setEffectsVolume(percent)));
}

int GameSettings::engineVolume() { return PlayerSettings::engineVolume(); }
void GameSettings::setEngineVolume(int percent) {
  engine::AudioMix::setGroup(engine::SoundGroup::Engine, gainOf(PlayerSettings::setEngineVolume(percent)));
}

bool GameSettings::musicOn() { return PlayerSettings::musicOn(); }
void GameSettings::setMusicOn(bool on) {
  PlayerSettings::setMusicOn(on);
  effects::MusicPlayer::setOn(on);
}

SteeringLayout GameSettings::steeringLayout() { return PlayerSettings::steeringLayout(); }
void GameSettings::setSteeringLayout(SteeringLayout layout) {
  PlayerSettings::setSteeringLayout(layout);
  // Does nothing without a live panel; a later one reads the stored layout as it wakes.
  ControlLayout::applyToLive(layout);
}

int GameSettings::steeringSensitivity() { return PlayerSettings::steeringSensitivity(); }
void GameSettings::setSteeringSensitivity(int percent) {
  vehicle::PlayerControlSettings::steeringRate =
      steeringRateOf(PlayerSettings::setSteeringSensitivity(percent));
}

// The view is stored as its number, so reordering the enum would change what a saved setting
// means.
CameraView GameSettings::cameraView() { return static_cast<CameraView>(PlayerSettings::cameraView()); }
void GameSettings::setCameraView(CameraView view) {
  PlayerSettings::setCameraView(static_cast<int>(view));
  // show() only sets the camera and does not store, so this call cannot loop back here.
  if (CameraViews* live = CameraViews::current()) live->show(view);
}

progress::ParkingMode GameSettings::parkingMode() { return PlayerSettings::parkingMode(); }
void GameSettings::setParkingMode(progress::ParkingMode mode) {
  // The goal reads the stored mode as a level starts.
  PlayerSettings::setParkingMode(mode);
}

int GameSettings::graphicsQuality() { return PlayerSettings::graphicsQuality(); }
void GameSettings::setGraphicsQuality(int level) { PlayerSettings::setGraphicsQuality(level); }

// Reads through the getters and writes nothing to the store, so repeated calls just set the same
// values again.
void GameSettings::applyStored() {
  engine::AudioMix::setMaster(gainOf(PlayerSettings::masterVolume()));
  engine::AudioMix::setGroup(engine::SoundGroup::Effects, gainOf(PlayerSettings::effectsVolume()));
  engine::AudioMix::setGroup(engine::SoundGroup::Engine, gainOf(PlayerSettings::engineVolume()));
  vehicle::PlayerControlSettings::steeringRate = steeringRateOf(PlayerSettings::steeringSensitivity());
}

}  // namespace driving
