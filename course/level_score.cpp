/*
 * Counts what happens during one attempt and turns it into stars, records, dialog texts and a log
 * line. Outside events raise the counters, all but recoveries only between startClock and finish,
 * while update adds up game time. finish then closes the attempt, compares it with the stored
 * bests and leaves the resulting writes in results_ until takeResults collects them, so nothing
 * here writes to the preferences. DirectionWatch feeds the same score from the physics step.
 */
#include "course/level_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/web/device_feedback.h"
#include "progress/keys.h"

namespace course {

namespace {
constexpr int kHitBuzzMs = 40;  // a knock felt, not a phone call
}  // namespace

int StarRule::stars(float seconds, float parSeconds, int barrierHits, std::optional<float> accuracy,
                    int coneTouches) {
  int stars = 1;
  if (seconds <= parSeconds) ++stars;
  // A missing accuracy passes, so a clean drive is enough without one. 50 s against a par of 60,
  // no touches and accuracy 0.52 give 2 stars.
  if (barrierHits == 0 && coneTouches == 0 && (!accuracy || *accuracy >= kMinAccuracy)) ++stars;
  return stars;
}

// Tests the negated conditions of stars(), so a rule changed in one must change in the other.
// Recoveries appear only here, because finish subtracts them itself.
std::vector<std::string> StarRule::missed(float seconds, float parSeconds, int barrierHits,
                                          std::optional<float> accuracy, int recoveries, int coneTouches) {
  // Rounded away from the threshold, so a miss never reads as the threshold itself.
  const auto up = [](double v) { return std::to_string(static_cast<long>(std::ceil(v))); };
  const auto down = [](double v) { return std::to_string(static_cast<long>(std::floor(v))); };
  const auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::vector<std::string> reasons;
  // 60.2 s against a par of 60 reads "too slow: 61 s, 3 stars under 60 s".
  if (seconds > parSeconds)
    reasons.push_back("too slow: " + up(seconds) + " s, 3 stars under " + down(parSeconds) + " s");
  if (barrierHits > 0) reasons.push_back(count(barrierHits, "barrier hit", "barrier hits"));
  if (coneTouches > 0) reasons.push_back(count(coneTouches, "cone touch", "cone touches"));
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
  // A finished attempt cannot be started again, so elapsed_ stays the time that was scored.
  if (running_ || finished_) return;
  running_ = true;
}

void LevelScore::barrierHit() {
  if (!running_) return;
  ++hits_;
  engine::DeviceFeedback::vibrate(kHitBuzzMs);
}

void LevelScore::coneTouched() {
  if (running_) ++cones_;
}

void LevelScore::directionChanged() {
  if (running_) ++turns_;
}

void LevelScore::recovered() {
  // Unlike the other events this counts before the clock starts too; the star comes off in finish.
  if (!finished_) ++recoveries_;
}

// The exchange leaves results_ empty, so the caller holds the only copy and must keep it if
// storing fails.
std::vector<engine::PreferenceStore::Write> LevelScore::takeResults() { return std::exchange(results_, {}); }

void LevelScore::update() {
  if (running_) elapsed_ += static_cast<float>(engine::Time::deltaTime());
}

namespace {

// Rounds to the nearest centimetre: 0.196 m reads "20 cm", yet finish judges PERFECT on the
// unrounded metres.
std::string centimetres(float metres) { return std::to_string(std::lround(metres * 100)) + " cm"; }

std::string degrees(float deg) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f deg", deg);
  return text;
}

// Same order as BayJudging::margins, which finish walks with the same index.
constexpr const char* kCornerNames[4] = {"FL", "FR", "RL", "RR"};

}  // namespace

void LevelScore::finish(int32_t level, std::optional<float> accuracy, std::optional<BayJudging> judging) {
  if (finished_) return;
  finished_ = true;
  running_ = false;
  engine::DeviceFeedback::keepScreenOn(false);  // the drive is over
  accuracy_ = accuracy;
  // Recoveries come off after the rule: 3 stars with 1 recovery leave 2, and 3 with 5 give max(1,
  // -2) = 1.
  stars_ = std::max(1, StarRule::stars(elapsed_, parSeconds, hits_, accuracy, cones_) - recoveries_);
  const bool school = schoolLevel > 0;
  const int number = school ? schoolLevel : level;

  // At least 1 ms, so a stored time is never the "no time yet" 0.
  const int32_t ms = std::max<int32_t>(1, static_cast<int32_t>(std::lround(elapsed_ * 1000.0)));
  using engine::PreferenceStore;
  const std::string timeKey =
      school ? progress::keys::schoolBestTimeKey(number) : progress::keys::bestTimeKey(level);
  const std::string starsKey =
      school ? progress::keys::schoolStarsKey(number) : progress::keys::starsKey(level);
  const int32_t best = PreferenceStore::getInt(timeKey);
  std::vector<PreferenceStore::Write> writes;
  // Only a strictly lower time replaces a stored one: with 40100 ms kept, another 40100 writes
  // nothing.
  newBest_ = best <= 0 || ms < best;
  if (newBest_) writes.emplace_back(timeKey, ms);
  // Judged apart from the time, so the stored best time and most stars may come from different
  // drives.
  if (PreferenceStore::getInt(starsKey) < stars_) writes.emplace_back(starsKey, stars_);
  // Stored by the parking goal with the rest of the completion, in one transaction.
  results_ = std::move(writes);
  // The dialog and the log show the new best before it has been stored.
  const int32_t bestNow = newBest_ ? ms : best;

  ScoreRecord& r = record_;
  r.school = school;
  r.level = number;
  r.timeMs = ms;
  r.bestMs = bestNow;
  r.stars = stars_;
  r.barrierHits = hits_;
  r.coneTouches = cones_;
  r.directionChanges = turns_;
  r.recoveries = recoveries_;
  r.accuracy = accuracy;
  // Judging passed on a course is dropped here, so the code below tests r.judging instead of
  // school.
  r.judging = school ? judging : std::nullopt;
  // The comparison is strict: a corner exactly at kPerfectMargin is not enough. Time, heading and
  // recoveries play no part.
  r.perfect = r.judging && hits_ == 0 && cones_ == 0 &&
              std::all_of(r.judging->margins.begin(), r.judging->margins.end(),
                          [](float m) { return m > kPerfectMargin; });
  r.missed = StarRule::missed(elapsed_, parSeconds, hits_, accuracy, recoveries_, cones_);

  std::string margins;  // "FL 82 cm, FR 79 cm, RL 85 cm, RR 80 cm"
  if (r.judging)
    for (size_t i = 0; i < 4; ++i)
      margins += std::string(i ? ", " : "") + kCornerNames[i] + " " + centimetres(r.judging->margins[i]);

  if (timeLabel) timeLabel->text = "TIME " + timeText(ms) + "   BEST " + timeText(bestNow);
  if (starsLabel) starsLabel->text = std::to_string(stars_) + " / 3 STARS";
  if (accuracyLabel) {
    if (r.judging)
      accuracyLabel->text = "MARGINS " + margins + "   HEADING " + degrees(r.judging->headingError);
    else
      accuracyLabel->text = accuracy ? "ACCURACY " + std::to_string(std::lround(*accuracy * 100)) + "%" : "";
  }
  if (judgingLabel)
    judgingLabel->text = r.judging
                             ? "CONE TOUCHES " + std::to_string(cones_) + "   BARRIER HITS " +
                                   std::to_string(hits_) + "   DIRECTION CHANGES " + std::to_string(turns_)
                             : "";
  if (perfectBadge) perfectBadge->setActive(r.perfect);
  if (reasonsLabel) {
    std::string text;
    for (const std::string& reason : r.missed) text += (text.empty() ? "" : "   ") + reason;
    reasonsLabel->text = text.empty() ? "ALL THREE STARS" : text;
  }
  // With 2 stars, images 0 and 1 are lit and image 2 is not.
  for (int i = 0; i < 3; ++i)
    if (engine::Image* star = starImages[static_cast<size_t>(i)]) star->showStar(i < stars_);

  std::string line;
  if (school) {
    line = "School " + std::to_string(number) + " parked: time " + timeText(ms);
    if (r.judging) line += ", margins " + margins + ", heading " + degrees(r.judging->headingError);
    line += ", cone touches " + std::to_string(cones_) + ", barrier hits " + std::to_string(hits_) +
            ", direction changes " + std::to_string(turns_);
    if (r.perfect) line += ", PERFECT";
  } else {
    line = "Level " + std::to_string(level) + " parked: time " + timeText(ms) + ", barrier hits " +
           std::to_string(hits_);
    if (accuracy) line += ", accuracy " + std::to_string(std::lround(*accuracy * 100)) + "%";
  }
  line += ", stars " + std::to_string(stars_) + ", best time " + timeText(bestNow);
  engine::Log::write(line);
  // Called last, so the callback finds the record complete and the writes ready in results_.
  if (onRecord) onRecord(r);
}

void DirectionWatch::fixedUpdate() {
  const auto* body = object().getComponent<engine::Rigidbody>();
  if (!body || !score) return;
  // Signed speed along the heading; sideways sliding adds nothing to it.
  const float along = dot(body->velocity(), transform().forward());
  // Leaves sign_ as it was, so stopping and driving on the same way, or trembling at a standstill,
  // is no change.
  if (std::fabs(along) < kMinSpeed) return;
  const int sign = along > 0 ? 1 : -1;
  // The first movement only sets sign_. Speeds of 2, 0.1 and -0.5 m/s in turn report one change,
  // at the third.
  if (sign_ != 0 && sign != sign_) score->directionChanged();
  // Kept up to date even while the score ignores changes because its clock is not running.
  sign_ = sign;
}

}  // namespace course
