// Names and tags of scene objects that more than one folder shares: the scene
// builders give them, the behaviours look them up or compare them. Exact and
// case-sensitive.
#pragma once

namespace progress::names {

inline constexpr const char* kPlayerTag = "Player";   // the player vehicle's topmost object and its collider
inline constexpr const char* kSpikesTag = "Sspikes";  // spike hazards
inline constexpr const char* kStuntStartTag = "start_stunt";  // where a stunt begins
inline constexpr const char* kStuntEndTag = "End_stunt";      // where a stunt ends
inline constexpr const char* kBoostTag = "booost";            // the boost effect object
inline constexpr const char* kOuter = "Outer";                // carries the dialog buttons' delayed entrance
inline constexpr const char* kDrivingCamera = "rccam";        // the driving camera

}  // namespace progress::names
