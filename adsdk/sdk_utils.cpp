/*
 * Forwards calls straight to the engine's log, network test and preference store, caching nothing,
 * so a read asks the store again each time. Flags, numbers, strings, ad identifiers and the rating
 * share the store's keys, so an ad name that equals another key addresses the same entry.
 */
#include "adsdk/sdk_utils.h"

#include "engine/base/log.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"

namespace adsdk {

using engine::PreferenceStore;

void UtilsLumoSdk::Log(std::string_view message) {
  if (isDebugOn) engine::Log::write(message);
}

bool UtilsLumoSdk::isInternetConnected() {
  return engine::Network::reachability() == engine::Reachability::Reachable;
}

// A stored 2 reads as false here, while getIntValue returns 2 for the same key.
bool UtilsLumoSdk::getBooleanValue(std::string_view key) { return PreferenceStore::getInt(key, 0) == 1; }

void UtilsLumoSdk::setBooleanValue(std::string_view key, bool value) {
  PreferenceStore::setInt(key, value ? 1 : 0);
}

std::string UtilsLumoSdk::getStringValue(std::string_view key) { return PreferenceStore::getString(key); }

void UtilsLumoSdk::setStringValue(std::string_view key, std::string_view value) {
  PreferenceStore::setString(key, value);
}

int32_t UtilsLumoSdk::getIntValue(std::string_view key) { return PreferenceStore::getInt(key, 0); }

void UtilsLumoSdk::setIntValue(std::string_view key, int32_t value) { PreferenceStore::setInt(key, value); }

std::string UtilsLumoSdk::getAdID(std::string_view adName) { return PreferenceStore::getString(adName); }

void UtilsLumoSdk::setAdID(std::string_view adName, std::string_view adId) {
  PreferenceStore::setString(adName, adId);
}

// Same test as getBooleanValue(appRateKey), so setBooleanValue(appRateKey, false) clears the
// rating.
bool UtilsLumoSdk::isRated() { return PreferenceStore::getInt(appRateKey, 0) == 1; }

void UtilsLumoSdk::setRating() { PreferenceStore::setInt(appRateKey, 1); }

}  // namespace adsdk
