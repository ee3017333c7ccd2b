// The keys of everything the game keeps between runs, all in the preference
// store (engine/prefs/prefs.h). Plain, case-sensitive names; an integer never
// written reads 0 and a string never written reads empty.
#pragma once

namespace progress::keys {

// Progress (integers).
inline constexpr const char* kCash = "cashin";               // coin balance
inline constexpr const char* kLevelNumber = "level_number";  // level to play, 0..14; 15 after the last
inline constexpr const char* kCompare = "compare";           // highest unlocked level, 0..15
inline constexpr const char* kModelNumber = "MNum";          // chosen vehicle model, 0..9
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

}  // namespace progress::keys
