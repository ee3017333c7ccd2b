/*
 * Lists the folder's images on first need and hands them out in rotation, falling back to labelled
 * frames.
 */
#include "engine/ads/house_ads.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace engine::ads {

HouseAds::HouseAds(fs::path folder) : folder_(std::move(folder)) {}

const std::vector<std::string>& HouseAds::images() {
  if (!images_) scan();
  return *images_;
}

void HouseAds::scan() {
  // Set before listing, so a missing folder counts as listed and is not tried again.
  images_.emplace();
  std::error_code ec;
  // A missing or unreadable folder simply means no images: the frames stand in.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec`, so one unreadable entry does not end the listing.
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    const fs::path& path = it->path();
    if (path.extension() != ".png") continue;
    images_->push_back(path.filename().string());
  }
  // Directory order is unspecified; sorting makes the rotation repeatable.
  std::sort(images_->begin(), images_->end());
}

Creative HouseAds::next(AdFormat format, AdSize size) {
  const auto& names = images();
  // One counter serves all formats: three images go 0, 1, 2, 0.
  if (!names.empty()) return {names[turn_++ % names.size()], ""};
  switch (format) {
    case AdFormat::Banner:
      return {"", "Ad " + sizeText(size)};
    case AdFormat::Interstitial:
      return {"", "Ad"};
    case AdFormat::RewardedVideo:
      return {"", "Rewarded ad"};
  }
  return {"", "Ad"};
}

}  // namespace engine::ads
