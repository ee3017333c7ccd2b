/*
 * Keeps one process-wide map of string settings and the ways to fill it: JSON text, environment
 * variables, key=value items and single sets. A batch from JSON or from key=value items is checked
 * as a whole before it touches the map, so a rejected one changes nothing. Environment variables
 * only replace values of keys already in the map, so a key has to be loaded or set before
 * applyEnvironment can see it.
 */
#include "engine/base/publisher_settings.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace engine {
namespace {

using SettingMap = std::map<std::string, std::string, std::less<>>;

// Built on the first call, so it is ready even for code that runs during static initialisation.
SettingMap& settings() {
  static SettingMap s;
  return s;
}

// nlohmann's messages end in "; last read: '...'", a quote of the file that may hold
// part of a secret. The position and the kind of error are enough to find the fault.
std::string withoutQuotedInput(std::string message) {
  const size_t cut = message.find("; last read:");
  if (cut != std::string::npos) message.resize(cut);
  return message;
}

}  // namespace

bool PublisherSettings::load(const std::filesystem::path& path) {
  std::string error;
  const std::optional<std::string> text =
      Files::readFile(path, kMaxSettingsFileBytes, "settings file", &error);
  if (!text) {
    Log::warning("settings: " + error);
    return false;
  }
  return loadText(*text, path);
}

bool PublisherSettings::loadText(std::string_view text, const std::filesystem::path& path) {
  // Collects here first: a bad value in the third key must not leave the first two applied.
  SettingMap parsed;
  try {
    const nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_object()) {
      Log::warning("settings: " + path.string() + " is not a JSON object; ignoring it");
      return false;
    }
    for (const auto& [key, value] : doc.items()) {
      if (!value.is_string()) {
        Log::warning("settings: " + path.string() + ": value of \"" + key +
                     "\" is not a string; ignoring the file");
        return false;
      }
      parsed.insert_or_assign(key, value.get<std::string>());
    }
  } catch (const nlohmann::json::exception& e) {
    Log::warning("settings: " + path.string() + " is not valid JSON (" + withoutQuotedInput(e.what()) +
                 "); ignoring it");
    return false;
  }
  // Keys the text does not mention keep their earlier values.
  for (auto& [key, value] : parsed) settings().insert_or_assign(key, std::move(value));
  return true;
}

std::optional<std::string> PublisherSettings::get(std::string_view key) {
  const SettingMap& s = settings();
  const auto it = s.find(key);
  if (it == s.end()) return std::nullopt;
  return it->second;
}

std::string PublisherSettings::get(std::string_view key, std::string_view fallback) {
  std::optional<std::string> v = get(key);
  // The fallback is for a missing key only; a key set to "" returns the empty string.
  return v ? std::move(*v) : std::string(fallback);
}

void PublisherSettings::set(std::string_view key, std::string_view value) {
  settings().insert_or_assign(std::string(key), std::string(value));
}

// For example "web-url2" becomes BRAMBLEYARD_WEB_URL2. Keys that differ only in case or
// punctuation, such as "a.b" and "A-b", share one variable.
std::string PublisherSettings::environmentName(std::string_view key) {
  std::string name = "BRAMBLEYARD_";
  name.reserve(name.size() + key.size());
  for (const char c : key) {
    if (c >= 'a' && c <= 'z') {
      name += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else {
      name += '_';
    }
  }
  return name;
}

void PublisherSettings::applyEnvironment() {
  for (auto& [key, value] : settings()) {
    const std::string variable = environmentName(key);
    if (const char* env = std::getenv(variable.c_str())) {
      value = env;
      Log::write("settings: \"" + key + "\" taken from " + variable);
    }
  }
}

std::optional<std::string> PublisherSettings::applyOverrides(const std::vector<std::string>& overrides) {
  // Views into the caller's strings, which outlive this call, so collecting them copies no text.
  std::vector<std::pair<std::string_view, std::string_view>> items;
  items.reserve(overrides.size());
  for (const std::string& item : overrides) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return "--set expects key=value, got \"" + item + "\" (no '=')";
    // The value is not quoted back: it may be a secret.
    if (eq == 0) return std::string("--set expects key=value, got an empty key before '='");
    items.emplace_back(std::string_view(item).substr(0, eq), std::string_view(item).substr(eq + 1));
  }
  // Reached only when each item passed; a key given twice ends with its later value, and unknown
  // keys are added.
  for (const auto& [key, value] : items) set(key, value);
  return std::nullopt;
}

void PublisherSettings::clear() { settings().clear(); }

}  // namespace engine
