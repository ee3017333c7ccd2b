#include "course/level_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/web/device_feedback.h"
#include "progress/keys.h"

namespace course {

namespace {
constexpr int kHitBuzzMs = 40;  // a knock felt, not a phone call
}  // namespace

int StarRule::stars(float seconds, float parSeconds, int barrierHits, std::optional<float> accuracy) {
  int stars = 1;
  if (seconds <= parSeconds) ++stars;
  if (barrierHits == 0 && (!accuracy || *accuracy >= kMinAccuracy)) ++stars;
  return stars;
}

std::vector<std::string> StarRule::missed(float seconds, float parSeconds, int barrierHits,
                                          std::optional<float> accuracy, int recoveries) {
  // Rounded away from the threshold, so a miss never reads as the threshold itself.
  const auto up = [](double v) { return std::to_string(static_cast<long>(std::ceil(v))); };
  const auto down = [](double v) { return std::to_string(static_cast<long>(std::floor(v))); };
  const auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::vector<std::string> reasons;
  if (seconds > parSeconds)
    reasons.push_back("too slow: " + up(seconds) + " s, 3 stars under " + down(parSeconds) + " s");
  if (barrierHits > 0) reasons.push_back(count(barrierHits, "barrier hit", "barrier hits"));
  if (accuracy && *accuracy < kMinAccuracy)
    reasons.push_back("accuracy " + down(*accuracy * 100) + "%, 3 stars from " +
                      std::to_string(std::lround(kMinAccuracy * 100)) + "%");
  if (recoveries > 0) reasons.push_back(count(recoveries, "recovery", "recoveries"));
  return reasons;
}

std::string timeText(int32_t milliseconds) {
  if (milliseconds <= 0) return "--";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", milliseconds / 1000.0);
  return text;
}

void LevelScore::startClock() {
  if (running_ || finished_) return;
  running_ = true;
}

void LevelScore::barrierHit() {
  if (!running_) return;
  ++hits_;
  engine::DeviceFeedback::vibrate(kHitBuzzMs);
}

void LevelScore::recovered() {
  if (!finished_) ++recoveries_;
}

void LevelScore::update() {
  if (running_) elapsed_ += static_cast<float>(engine::Time::deltaTime());
}

void LevelScore::finish(int32_t level, std::optional<float> accuracy) {
  if (finished_) return;
  finished_ = true;
  running_ = false;
  engine::DeviceFeedback::keepScreenOn(false);  // the drive is over
  accuracy_ = accuracy;
  stars_ = std::max(1, StarRule::stars(elapsed_, parSeconds, hits_, accuracy) - recoveries_);

  // At least 1 ms, so a stored time is never the "no time yet" 0.
  const int32_t ms = std::max<int32_t>(1, static_cast<int32_t>(std::lround(elapsed_ * 1000.0)));
  using engine::PreferenceStore;
  const std::string timeKey = progress::keys::bestTimeKey(level);
  const std::string starsKey = progress::keys::starsKey(level);
  const int32_t best = PreferenceStore::getInt(timeKey);
  // Best time and stars in one transaction: both are kept or neither.
  std::vector<PreferenceStore::Write> writes;
  if (best <= 0 || ms < best) writes.emplace_back(timeKey, ms);
  if (PreferenceStore::getInt(starsKey) < stars_) writes.emplace_back(starsKey, stars_);
  const bool saved = writes.empty() || PreferenceStore::setAll(writes);
  if (!saved) engine::Log::warning("level " + std::to_string(level) + ": the result could not be saved");
  const int32_t bestNow = PreferenceStore::getInt(timeKey);

  if (timeLabel)
    timeLabel->text = "TIME " + timeText(ms) + "   BEST " + timeText(bestNow) + (saved ? "" : "   NOT SAVED");
  if (starsLabel) starsLabel->text = std::to_string(stars_) + " / 3 STARS";
  if (accuracyLabel)
    accuracyLabel->text = accuracy ? "ACCURACY " + std::to_string(std::lround(*accuracy * 100)) + "%" : "";
  if (reasonsLabel) {
    std::string text;
    for (const std::string& reason : StarRule::missed(elapsed_, parSeconds, hits_, accuracy, recoveries_))
      text += (text.empty() ? "" : "   ") + reason;
    reasonsLabel->text = text.empty() ? "ALL THREE STARS" : text;
  }
  for (int i = 0; i < 3; ++i)
    if (engine::Image* star = starImages[static_cast<size_t>(i)])
      star->color = engine::Image::starColour(i < stars_);

  std::string line = "Level " + std::to_string(level) + " parked: time " + timeText(ms) + ", barrier hits " +
                     std::to_string(hits_);
  if (accuracy) line += ", accuracy " + std::to_string(std::lround(*accuracy * 100)) + "%";
  line += ", stars " + std::to_string(stars_) + ", best time " + timeText(bestNow);
  engine::Log::write(line);
}

}  // namespace course
