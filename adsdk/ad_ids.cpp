/*
 * Looks a publisher setting up on first use and keeps the result; storing even the empty fallback
 * stops a missing one from being looked up and logged again.
 */
#include "adsdk/ad_ids.h"

#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"

namespace adsdk {

const std::string& FixedSetting::value() const {
  if (!value_) {
    std::optional<std::string> setting = engine::PublisherSettings::get(key_);
    if (!setting)
      engine::Log::warning("adsdk: setting \"" + std::string(key_) + "\" is missing; using an empty text");
    value_ = setting.value_or(std::string());
  }
  return *value_;
}

}  // namespace adsdk
