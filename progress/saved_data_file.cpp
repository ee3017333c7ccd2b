/*
 * Turns the preference store into JSON text and back. One table of key ranges serves both
 * directions: the export drops what falls outside it and the import refuses it, so each value the
 * export writes is one the import accepts. An import goes from text to a list of writes to the
 * store, and the list is handed over only when the whole file has passed, so a refusal has nothing
 * to undo.
 */
#include "progress/saved_data_file.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/render/graphics_quality.h"
#include "progress/keys.h"
#include "vehicle/vehicle_camera.h"

namespace progress {
namespace {

using engine::PreferenceStore;

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr size_t kMaxFileSize = 64 * 1024;  // a real file is well under 2 KiB
// Levels are numbered 0 to 14, so the best-time and star keys stop at 14, while the stored level
// and the highest unlocked level may be 15.
constexpr int kLevels = 15;

// Both ends are included. No range starts below 0, which the integer test in checkSavedData relies
// on.
struct Range {
  int32_t low, high;
};

// The range of each key the file may carry, or nothing for any other key.
std::optional<Range> rangeOf(const std::string& key) {
  namespace k = keys;
  const std::pair<const char*, Range> fixed[] = {
      {k::kCash, {0, kMaxInt}},
      {k::kLevelNumber, {0, kLevels}},
      {k::kCompare, {0, kLevels}},
      {k::kModelNumber, {0, 9}},
      {k::kCar1, {0, 1}},
      {k::kCar2, {0, 1}},
      {k::kCar3, {0, 1}},
      {k::kCar4, {0, 1}},
      {k::kCar5, {0, 1}},
      {k::kCar6, {0, 1}},
      {k::kCar7, {0, 1}},
      {k::kCar8, {0, 1}},
      {k::kCar9, {0, 1}},
      {k::kMasterVolume, {0, 100}},
      {k::kEffectsVolume, {0, 100}},
      {k::kEngineVolume, {0, 100}},
      {k::kMusicOn, {0, 1}},
      {k::kControlLayout, {0, 1}},
      {k::kSteeringSensitivity, {50, 150}},
      {k::kCameraView, {0, vehicle::VehicleCamera::kViewCount - 1}},
      {k::kParkingMode, {0, 1}},
      {k::kDrivingHelpSeen, {0, 1}},
  };
  for (const auto& [name, range] : fixed)
    if (key == name) return range;
  if (key == engine::kGraphicsQualityKey) return Range{0, 2};
  for (int level = 0; level < kLevels; ++level) {
    if (key == keys::bestTimeKey(level)) return Range{0, kMaxInt};
    if (key == keys::starsKey(level)) return Range{0, 3};
  }
  return std::nullopt;
}

// Starts from empty writes, so entries gathered before a bad one are dropped with it.
SavedDataCheck refused(std::string problem) { return {{}, std::move(problem)}; }

}  // namespace

std::string exportSavedData() {
  // Begins as an object so that an empty store gives {} and not null; the ordered type keeps keys
  // in the order they are added.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [key, value] : PreferenceStore::snapshot()) {
    // A value the game reads as its default (out of range) is left out: the
    // import would refuse it.
    const auto* number = std::get_if<int32_t>(&value);
    // The number is null for a string value, so strings stay out whatever their key.
    const std::optional<Range> range = rangeOf(key);
    if (number && range && *number >= range->low && *number <= range->high) values[key] = *number;
  }
  nlohmann::ordered_json file = {
      {"format", kSavedDataFormat}, {"version", kSavedDataVersion}, {"values", values}};
  return file.dump(1) + "\n";
}

SavedDataCheck checkSavedData(std::string_view text) {
  if (text.size() > kMaxFileSize) return refused("The file is too big to be a Brambleyard save.");
  // With exceptions off, bad JSON comes back as a discarded value, which the next line refuses.
  const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
  if (file.is_discarded() || !file.is_object()) return refused("The file is damaged: it is not a save.");
  // The tag is tested before the version, so another program's file is called foreign and not
  // newer.
  const auto format = file.find("format");
  if (format == file.end() || !format->is_string() || format->get<std::string>() != kSavedDataFormat)
    return refused("This is not a Brambleyard save file.");
  const auto version = file.find("version");
  if (version == file.end() || !version->is_number_integer() || version->get<int64_t>() < 1)
    return refused("The save file is damaged: it has no version.");
  if (version->get<int64_t>() > kSavedDataVersion)
    return refused("The save file comes from a newer version of the game: update it first.");
  const auto values = file.find("values");
  if (values == file.end() || !values->is_object())
    return refused("The save file is damaged: it holds no values.");
  SavedDataCheck check;
  for (const auto& [key, value] : values->items()) {
    const std::optional<Range> range = rangeOf(key);
    if (!range) return refused("The save file holds \"" + key + "\", which the game does not keep.");
    // An integer above the signed 64-bit range turns negative here: 18446744073709551615 reads as
    // -1 and falls below the low end. Comparing in 64 bits also tests 2147483648 before it could
    // be narrowed to 32.
    if (!value.is_number_integer() || value.get<int64_t>() < range->low || value.get<int64_t>() > range->high)
      return refused("The save file's \"" + key + "\" is not a value the game can have.");
    check.writes.emplace_back(key, static_cast<int32_t>(value.get<int64_t>()));
  }
  if (check.writes.empty()) return refused("The save file holds no progress.");
  return check;
}

bool importSavedData(std::string_view text, std::string& message) {
  const SavedDataCheck check = checkSavedData(text);
  if (!check.problem.empty()) {
    message = check.problem + " Nothing was changed.";
    return false;
  }
  if (!PreferenceStore::setAll(check.writes)) {
    message = "The save could not be written. Nothing was changed.";
    return false;
  }
  message = "Progress restored.";
  return true;
}

}  // namespace progress
