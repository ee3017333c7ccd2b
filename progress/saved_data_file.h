// The player's progress and settings as a small JSON file the player keeps
// (a download in the browser, a file in the data folder on the desktop) and
// brings back later or on another device:
//
//   {"format": "brambleyard-saved-data", "version": 1,
//    "values": {"cashin": 1200, "compare": 3, "sound_master": 80, ...}}
//
// "values" holds every progress, record and settings key the store has, each
// an integer. An import is checked whole before anything is written: bad
// JSON, another format tag, a newer version, a key that is not one of these,
// or a value that is not an integer in its key's range refuses the whole
// file with a message, and the store is left as it was. A good file's values
// are written in one transaction; keys it does not name keep their values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/prefs.h"

namespace progress {

inline constexpr const char* kSavedDataFormat = "brambleyard-saved-data";
inline constexpr int kSavedDataVersion = 1;
inline constexpr const char* kSavedDataFileName = "brambleyard-saved-data.json";

// The file's text for what the store holds now.
std::string exportSavedData();

struct SavedDataCheck {
  std::vector<engine::PreferenceStore::Write> writes;  // empty when refused
  std::string problem;                                 // why it is refused; empty when good
};
// Checks `text` without touching the store.
SavedDataCheck checkSavedData(std::string_view text);

// Checks and writes; the message to show the player (what was restored, or
// why nothing was). True when the values were written.
bool importSavedData(std::string_view text, std::string& message);

}  // namespace progress
