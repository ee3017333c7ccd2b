// The keys of everything the game keeps between runs, all in the preference
// store (engine/prefs/prefs.h): progress, start-up strings, the player's
// settings and level records. Plain, case-sensitive names, each distinct (a
// test holds them to it); an integer never written reads 0 and a string never
// written reads empty. The settings' defaults and ranges are in
// player_settings.h. The graphics quality's key belongs to the renderer
// (engine::kGraphicsQualityKey).
#pragma once

#include <array>
#include <string>

namespace progress::keys {

// Progress (integers).
inline constexpr const char* kCash = "cashin";               // coin balance
inline constexpr const char* kLevelNumber = "level_number";  // level to play, 0..14; 15 after the last
inline constexpr const char* kCompare = "compare";           // highest unlocked level, 0..15
inline constexpr const char* kModelNumber = "MNum";          // chosen vehicle model, 0..9
// Trailer hitched on the next drive: 1.. an entry of assets/trailers.json
// behind the model that entry names; 0 (absent) or out of range: none.
inline constexpr const char* kTrailer = "trailer";
// Ownership of models 1..9: 1 = owned. Model 0 is free and has no key.
inline constexpr const char* kCar1 = "car1";
inline constexpr const char* kCar2 = "car2";
inline constexpr const char* kCar3 = "car3";
inline constexpr const char* kCar4 = "car4";
inline constexpr const char* kCar5 = "car5";
inline constexpr const char* kCar6 = "car6";
inline constexpr const char* kCar7 = "car7";
inline constexpr const char* kCar8 = "car8";
inline constexpr const char* kCar9 = "car9";

// Presentation flags from the ad configuration (integers, 1 = on).
inline constexpr const char* kDelayDialogButtons = "EnableDelayForbuttonsOnDialogs";
inline constexpr const char* kDelayLevelLoading = "EnableDelayForLevelSelectionLoadingPanel";

// Written at start-up (strings).
inline constexpr const char* kBundleIdentifier = "BundleIdentifier";
inline constexpr const char* kMoreApps = "MoreApps";
inline constexpr const char* kPrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* kStartAppId = "StartAppID";

// The player's settings (integers; see player_settings.h).
inline constexpr const char* kMasterVolume = "sound_master";
inline constexpr const char* kEffectsVolume = "sound_effects";
inline constexpr const char* kEngineVolume = "sound_engine";
inline constexpr const char* kMusicOn = "music_on";
inline constexpr const char* kControlLayout = "control_layout";
inline constexpr const char* kSteeringSensitivity = "steering_sensitivity";
inline constexpr const char* kCameraView = "camera_view";
inline constexpr const char* kParkingMode = "parking_mode";
// 1 once the first drive's help overlay has been dismissed.
inline constexpr const char* kDrivingHelpSeen = "driving_help_seen";

// Per-level records, level numbers 0..14: "best_time_<n>" is the fastest
// completion in milliseconds (0 = never completed), "stars_<n>" the most stars
// earned, 0..3.
inline constexpr const char* kBestTimePrefix = "best_time_";
inline constexpr const char* kStarsPrefix = "stars_";

inline std::string bestTimeKey(int level) { return kBestTimePrefix + std::to_string(level); }
inline std::string starsKey(int level) { return kStarsPrefix + std::to_string(level); }

// The parking school, a set of levels beside the courses with records of its
// own. "school_level" is the school level the next drive plays, 1..; 0 (absent)
// or out of range: the course of "level_number" is played instead. The menu's
// course buttons set it to 0. "school_best_time_<n>" (ms) and
// "school_stars_<n>" (0..3) are school level n's records; level n + 1 opens
// once level n has a star.
inline constexpr const char* kSchoolLevel = "school_level";
inline constexpr const char* kSchoolBestTimePrefix = "school_best_time_";
inline constexpr const char* kSchoolStarsPrefix = "school_stars_";

inline std::string schoolBestTimeKey(int level) { return kSchoolBestTimePrefix + std::to_string(level); }
inline std::string schoolStarsKey(int level) { return kSchoolStarsPrefix + std::to_string(level); }

// Every key above with a fixed name.
inline constexpr std::array kFixed = {
    kCash,
    kLevelNumber,
    kCompare,
    kModelNumber,
    kTrailer,
    kSchoolLevel,
    kCar1,
    kCar2,
    kCar3,
    kCar4,
    kCar5,
    kCar6,
    kCar7,
    kCar8,
    kCar9,
    kDelayDialogButtons,
    kDelayLevelLoading,
    kBundleIdentifier,
    kMoreApps,
    kPrivacyPolicy,
    kStartAppId,
    kMasterVolume,
    kEffectsVolume,
    kEngineVolume,
    kMusicOn,
    kControlLayout,
    kSteeringSensitivity,
    kCameraView,
    kParkingMode,
    kDrivingHelpSeen,
};

}  // namespace progress::keys
