/*
 * Makes the ad facade callable by name, with at most one text argument. Each entry wraps a
 * MediationAds static in a callable that takes an OperationArg, and the two local helpers cover
 * the two common signatures. Registering calls none of the statics, so the units are still copied
 * only when an operation first runs.
 */
#include "placements/placements_operations.h"

#include <string>

#include "engine/ads/ad_types.h"
#include "engine/base/log.h"
#include "engine/core/reflection.h"
#include "placements/mediation_ads.h"

namespace placements {

void registerPlacementsOperations() {
  using engine::ArgKind;
  using engine::OperationArg;
  // fn is captured by value because the registered callable outlives this helper's parameters. The
  // argument is ignored.
  auto add = [](const char* op, void (*fn)()) {
    engine::Reflection::addStatic(
        "MediationAds", op, [fn](const OperationArg&) { fn(); }, ArgKind::None);
  };
  // Takes a plain function pointer, so a lambda passed here must capture nothing, as with the
  // banner inits below.
  auto addUnit = [](const char* op, void (*fn)(const std::string&)) {
    engine::Reflection::addStatic(
        "MediationAds", op, [fn](const OperationArg& a) { fn(engine::argText(a)); }, ArgKind::Text);
  };
  add("showBanner", &MediationAds::showBanner);
  add("hideBanner", &MediationAds::hideBanner);
  add("showBigBanner", &MediationAds::showBigBanner);
  add("hideBigBanner", &MediationAds::hideBigBanner);
  add("destroyBanner", &MediationAds::destroyBanner);
  add("destroyBigBanner", &MediationAds::destroyBigBanner);
  add("reportApplicationOpen", &MediationAds::reportApplicationOpen);
  addUnit("loadAd", &MediationAds::loadAd);
  addUnit("showAd", &MediationAds::showAd);
  addUnit("loadRewardedVideo", &MediationAds::loadRewardedVideo);
  addUnit("ShowRewardedVideo", &MediationAds::ShowRewardedVideo);
  addUnit("showRewardVideo", &MediationAds::showRewardVideo);
  // The banner inits always pass top-left in this game.
  addUnit("initBanner",
          [](const std::string& u) { MediationAds::initBanner(u, engine::ads::AdPosition::TopLeft); });
  addUnit("initBigBanner",
          [](const std::string& u) { MediationAds::initBigBanner(u, engine::ads::AdPosition::TopLeft); });
  engine::Reflection::addStatic(
      "MediationAds", "getAdPosition",
      [](const OperationArg& a) {
        // The result has no caller to go to, so it is logged. An unknown unit gives two lines: the
        // facade's "Unknown location" line first, then "getAdPosition: 0".
        engine::Log::write("getAdPosition: " + MediationAds::getAdPosition(engine::argText(a)));
      },
      ArgKind::Text);
}

}  // namespace placements
