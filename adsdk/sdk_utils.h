// Class "UtilsLumoSdk", the name the ad SDK's callers use.
// UtilsLumoSdk: the ad SDK's log, its connectivity test, and thin wrappers over
// the preference store. Used only through its statics; main thread only.
//
// The SDK writes its diagnostic lines through Log, which stays silent unless
// isDebugOn is set (the SDK's configuration sets it from its debug argument;
// the game turns it off). The few lines the SDK must always write go to
// engine::Log directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace adsdk {

class UtilsLumoSdk {
 public:
  UtilsLumoSdk() = delete;

  static inline bool isDebugOn = false;
  // Preference key of the "app has been rated" flag.
  static inline std::string appRateKey = "LUMOAppRatedOrNot";

  // Writes `message` to the engine's log, only while isDebugOn is true.
  static void Log(std::string_view message);

  // Whether the platform reports the network reachable (any interface that is
  // up and has an address, or the engine's forced online/offline state).
  static bool isInternetConnected();

  // True only when the integer stored under `key` is exactly 1 (absent reads as 0).
  static bool getBooleanValue(std::string_view key);
  static void setBooleanValue(std::string_view key, bool value);  // 1 or 0

  static std::string getStringValue(std::string_view key);  // empty when absent
  static void setStringValue(std::string_view key, std::string_view value);

  static int32_t getIntValue(std::string_view key);  // 0 when absent
  static void setIntValue(std::string_view key, int32_t value);

  // An ad identifier stored as a string under the ad's name.
  static std::string getAdID(std::string_view adName);
  static void setAdID(std::string_view adName, std::string_view adId);

  // The rating flag under appRateKey.
  static bool isRated();
  static void setRating();
};

}  // namespace adsdk
