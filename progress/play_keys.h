// Keys of the player's choices and level records, in the preference store
// beside the progress keys (progress_keys.h); none of them shares a name with
// those. Integers; a key never written reads 0, which is the default of each.
#pragma once

#include <cstdint>
#include <string>

namespace progress::keys {

// How the parking goal completes a level (integer, see ParkingMode).
inline constexpr const char* kParkingMode = "parking_mode";

// Per-level records, level numbers 0..14: "best_time_<n>" is the fastest
// completion in milliseconds (0 = never completed), "stars_<n>" the most stars
// earned, 0..3.
inline constexpr const char* kBestTimePrefix = "best_time_";
inline constexpr const char* kStarsPrefix = "stars_";

inline std::string bestTimeKey(int level) { return kBestTimePrefix + std::to_string(level); }
inline std::string starsKey(int level) { return kStarsPrefix + std::to_string(level); }

}  // namespace progress::keys

namespace progress {

// Arcade: the level completes the moment the vehicle enters the goal.
// Precise: the vehicle must stand in the bay, aligned and still, for a moment.
enum class ParkingMode : int32_t { Arcade = 0, Precise = 1 };

// Reads a stored mode; anything but 1 is Arcade, the default.
inline ParkingMode parkingModeFromStored(int32_t stored) {
  return stored == static_cast<int32_t>(ParkingMode::Precise) ? ParkingMode::Precise : ParkingMode::Arcade;
}

}  // namespace progress
