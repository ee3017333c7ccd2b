// Keys of the player's settings in the preference store, beside the progress
// keys (progress_keys.h) and the play keys (play_keys.h); none of them shares a
// name with those. Integers. A key never written reads as the default named
// here, which readers pass to the store.
#pragma once

namespace progress::keys {

// Sound, in percent 0..100 (default 100), and the music on (1, default) or off (0).
inline constexpr const char* kMasterVolume = "sound_master";
inline constexpr const char* kEffectsVolume = "sound_effects";
inline constexpr const char* kEngineVolume = "sound_engine";
inline constexpr const char* kMusicOn = "music_on";

// On-screen steering: 0 buttons (default), 1 wheel.
inline constexpr const char* kControlLayout = "control_layout";
// How quickly the player's steering turns the wheels, in percent 50..150 (default 100).
inline constexpr const char* kSteeringSensitivity = "steering_sensitivity";
// The driving camera's view, 0..4: chase (default), near chase, cab, top-down, orbit.
inline constexpr const char* kCameraView = "camera_view";
// 1 once the first drive's help overlay has been dismissed.
inline constexpr const char* kDrivingHelpSeen = "driving_help_seen";

// The renderer's quality, 0 low, 1 medium, 2 high; never written: the
// renderer's own default for the machine.
inline constexpr const char* kGraphicsQuality = "graphics_quality";

}  // namespace progress::keys
