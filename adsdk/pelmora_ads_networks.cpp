// Identifier unscrambling, the network start after a configuration, rewarded videos.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/sdk_utils.h"
#include "engine/prefs/prefs.h"

namespace adsdk {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-8 to UTF-16 units. A surrogate written on its own in three bytes (what
// toUtf8 makes of an unpaired one) comes back as that unit, so unscrambling
// twice restores any text. A byte that starts no valid sequence becomes U+FFFD.
std::u16string toUnits(const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = byte(i);
    char32_t cp = 0;
    size_t length = 0;
    if (b < 0x80) {
      cp = b;
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
      cp = (b & 0x1Fu) << 6 | (byte(i + 1) & 0x3Fu);
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
      cp = (b & 0x0Fu) << 12 | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu);
      length = cp >= 0x800 ? 3 : 0;  // overlong otherwise
    } else if (b >= 0xF0 && b <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      cp = (b & 0x07u) << 18 | (byte(i + 1) & 0x3Fu) << 12 | (byte(i + 2) & 0x3Fu) << 6 |
           (byte(i + 3) & 0x3Fu);
      length = cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
    }
    if (length == 0) {
      units.push_back(kReplacement);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return units;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 units to UTF-8; a surrogate without its partner is written on its own.
std::string toUtf8(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

std::string PelmoraAds::decryptID(const std::string& val) {
  std::u16string units = toUnits(val);
  if (units.size() < 5) {
    UtilsLumoSdk::Log("Unable to Decrypt ID. Please verify the Encrypted IDs.");
    return std::string();
  }
  // The body runs from unit 1 up to, for an even length, the unit before the last.
  const size_t bodyEnd = units.size() % 2 == 0 ? units.size() - 1 : units.size();
  for (size_t i = 1; i + 1 < bodyEnd; i += 2) std::swap(units[i], units[i + 1]);
  return toUtf8(units);
}

void PelmoraAds::InitializeAllAdNetworks() {
  engine::PreferenceStore::setString("StartAppID", AdIDs::StartAppID.value_or(std::string()));
}

void PelmoraAds::VideoAdRewardedEvent(int32_t /*amount*/) {
  if (callbackObj == nullptr) {
    UtilsLumoSdk::Log("CallbackObj is Null..User will not be rewarded.");
    return;
  }
  callbackObj->incentivizeUsers();
  UtilsLumoSdk::Log("The Video was successfully shown. User shall be rewarded.");
}

}  // namespace adsdk
