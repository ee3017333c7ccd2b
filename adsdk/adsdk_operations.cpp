/*
 * Binds static calls of the ad SDK to names in the engine's reflection table, each through a
 * lambda that unpacks the variant argument into the type its target takes. The mini ad operations
 * are registered by the same call.
 */
#include "adsdk/adsdk_operations.h"

#include <string>
#include <variant>

#include "adsdk/mini_ad_operations.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/utils_lumo_sdk.h"
#include "engine/core/reflection.h"

namespace adsdk {

using engine::ArgKind;
using engine::OperationArg;
using engine::Reflection;

void registerAdsdkOperations() {
  Reflection::addStatic(
      "UtilsLumoSdk", "Log",
      [](const OperationArg& a) {
        // Any other alternative becomes an empty text, because std::get would throw on it.
        UtilsLumoSdk::Log(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
      },
      ArgKind::Text);
  Reflection::addStatic(
      "UtilsLumoSdk", "setRating", [](const OperationArg&) { UtilsLumoSdk::setRating(); }, ArgKind::None);
  Reflection::addStatic(
      "PelmoraAds", "InitializeAllAdNetworks",
      [](const OperationArg&) { PelmoraAds::InitializeAllAdNetworks(); }, ArgKind::None);
  Reflection::addStatic(
      "PelmoraAds", "VideoAdRewardedEvent",
      [](const OperationArg& a) {
        PelmoraAds::VideoAdRewardedEvent(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
      },
      ArgKind::Int);
  registerMiniAdOperations();
}

}  // namespace adsdk
