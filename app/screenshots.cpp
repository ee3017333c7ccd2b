#include "app/screenshots.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"

namespace app {

ScreenshotTaker::ScreenshotTaker(engine::Engine& engine, std::vector<Screenshot> shots)
    : engine_(engine), shots_(std::move(shots)) {
  std::stable_sort(shots_.begin(), shots_.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.atSeconds < b.atSeconds; });
}

void ScreenshotTaker::render() {
  // Real time counts whole frames of the fixed frame time, so a shot lands on
  // the same frame in every run; 1e-9 keeps rounding from pushing it a frame late.
  while (dueBy(engine::Time::realtimeSinceStartup())) {
    engine::Renderer* renderer = engine_.system<engine::Renderer>();
    if (!renderer || !renderer->saveScreenshot(shots_[next_].path)) {
      engine::Log::warning("Screenshot not saved: " + shots_[next_].path);
      failed_ = true;
    }
    ++next_;
  }
}

bool ScreenshotTaker::dueBy(double realtime) const {
  return next_ < shots_.size() && realtime + 1e-9 >= shots_[next_].atSeconds;
}

std::vector<std::string> ScreenshotTaker::missed() const {
  std::vector<std::string> out;
  for (size_t i = next_; i < shots_.size(); ++i)
    out.push_back("screenshot at " + std::to_string(shots_[i].atSeconds) +
                  " s not taken: the run ended first");
  return out;
}

}  // namespace app
