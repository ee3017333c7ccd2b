// The publisher's string settings: web addresses, identifiers, the passphrase of
// the start-up document. The game ships them in `assets/settings.json`, a flat
// JSON object of strings; the environment and the command line override them.
//
// Precedence is the order of the calls, each overwriting: `load` the file, then
// `applyEnvironment`, then `applyOverrides` for `--set key=value`. Values are never
// written to the log, since one of them is a secret. Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The most a settings file may hold: it is a few hundred bytes in practice.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

class PublisherSettings {
 public:
  // Merges the file's keys into the settings. A missing file adds nothing; nor does a
  // file that is larger than kMaxSettingsFileBytes, not a regular file (a FIFO, a
  // device) or not a flat object of strings: each is named in a log line with the
  // reason. Returns whether the file was read and applied.
  static bool load(const std::filesystem::path& path);
  // The same for the file's text; `path` only names it in the log.
  static bool loadText(std::string_view text, const std::filesystem::path& path);

  static std::optional<std::string> get(std::string_view key);
  static std::string get(std::string_view key, std::string_view fallback);
  static void set(std::string_view key, std::string_view value);

  // For every key already known, BRAMBLEYARD_<KEY> replaces the value when that
  // variable is set (even to the empty string); see `environmentName`.
  static void applyEnvironment();

  // "key=value" items, split at the first '='; the value may be empty or hold '='.
  // All items are checked before any is applied: on a malformed one nothing changes
  // and the returned text says which item and why.
  static std::optional<std::string> applyOverrides(const std::vector<std::string>& overrides);

  // "BRAMBLEYARD_" + the key in upper case, every character other than A-Z and 0-9 as '_'.
  static std::string environmentName(std::string_view key);

  // Forgets every setting (tests, and a fresh start of the headless runner).
  static void clear();
};

}  // namespace engine
