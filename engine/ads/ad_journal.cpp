#include "engine/ads/ad_journal.h"

namespace engine::ads {

void AdJournal::record(AdCall call) {
  calls_.push_back(std::move(call));
  if (listeners_.empty()) return;
  // Copies: a listener may add or remove listeners, or make another SDK call
  // that records (and so grows calls_) while it runs.
  const AdCall recorded = calls_.back();
  const auto listeners = listeners_;
  for (const auto& [handle, listener] : listeners)
    if (listeners_.contains(handle)) listener(recorded);
}

int AdJournal::addListener(Listener listener) {
  const int handle = nextHandle_++;
  listeners_.emplace(handle, std::move(listener));
  return handle;
}

void AdJournal::removeListener(int handle) { listeners_.erase(handle); }

}  // namespace engine::ads
