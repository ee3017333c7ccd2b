// Picks the creative for each ad that finishes loading. The publisher's own
// images are the PNG files directly inside one folder (normally the asset
// folder's ads/), taken in name order and handed out in turn, so successive
// ads rotate through them. With no images, every ad is a plain frame
// labelled with its format and size.
//
// The folder is listed once, the first time a creative is needed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/ad_types.h"

namespace engine::ads {

class HouseAds {
 public:
  explicit HouseAds(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // The next creative for an ad of `format`; `size` is used for banners only.
  Creative next(AdFormat format, AdSize size = kStandardBanner);

  // The image names in rotation order; empty when the ads are labelled frames.
  const std::vector<std::string>& images();

 private:
  void scan();

  std::filesystem::path folder_;
  std::optional<std::vector<std::string>> images_;  // nullopt: not listed yet
  std::size_t turn_ = 0;
};

}  // namespace engine::ads
