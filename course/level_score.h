// The score of one attempt at a level: a clock that runs in game time from the
// moment driving starts until the vehicle parks, the barriers it hit on the way
// and, in Precise parking, how accurately it parked. On completion it turns them
// into one to three stars, works out the best time and the most stars of the
// level to keep ("best_time_<n>" in ms, "stars_<n>"), shows them on the complete
// dialog and writes one log line with all of it. The parking goal stores them
// (takeResults) with the rest of the completion, all or nothing. Each recovery
// of the vehicle (stranded_vehicle.h) takes a star off, never below one.
// On a school level it also counts cone touches and direction changes, shows
// each corner's margin to the bay lines and keeps its records under the
// school's keys ("school_best_time_<n>", "school_stars_<n>").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/prefs/prefs.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace course {

// One star for parking; one more within the par time; one more for a clean
// drive (no barrier hit, no cone touched) that, in Precise parking, also
// parked accurately.
struct StarRule {
  static constexpr float kMinAccuracy = 0.6f;  // of ParkingCheck::accuracy
  static int stars(float seconds, float parSeconds, int barrierHits, std::optional<float> accuracy,
                   int coneTouches = 0);
  // Why each star not won was missed, one reason each: "too slow: 74 s, 3 stars
  // under 60 s", "2 barrier hits", "1 cone touch", "accuracy 52%, 3 stars from
  // 60%", "1 recovery".
  static std::vector<std::string> missed(float seconds, float parSeconds, int barrierHits,
                                         std::optional<float> accuracy, int recoveries, int coneTouches = 0);
};

// How the vehicle stood in the bay when a school level was judged.
struct BayJudging {
  std::array<float, 4> margins{};  // front left, front right, rear left, rear right to the lines (m)
  float headingError = 0;          // (deg)
};

// Every figure of one completion, as the complete dialog shows it and the trace records it.
struct ScoreRecord {
  bool school = false;  // a school level, else a course
  int level = 0;
  int32_t timeMs = 0;
  int32_t bestMs = 0;
  int stars = 0;
  int barrierHits = 0;
  int coneTouches = 0;
  int directionChanges = 0;
  int recoveries = 0;
  std::optional<float> accuracy;      // 0..1, Precise parking only
  std::optional<BayJudging> judging;  // school levels only
  bool perfect = false;               // school: every margin over kPerfectMargin and no touch
  std::vector<std::string> missed;    // StarRule::missed
};

// A school drive is PERFECT with every corner this far inside the lines (m) and nothing touched.
inline constexpr float kPerfectMargin = 0.2f;

// "42.3 s"; "--" for no time.
std::string timeText(int32_t milliseconds);

class LevelScore : public engine::Behaviour {
  BY_BEHAVIOUR(LevelScore)
 public:
  float parSeconds = 60;  // the time for the time star (s of game time)

  // Complete dialog; each may be null.
  engine::Text* timeLabel = nullptr;            // "TIME 42.3 s   BEST 40.1 s"
  engine::Text* starsLabel = nullptr;           // "2 / 3 STARS"
  std::array<engine::Image*, 3> starImages{};   // lit gold up to the stars earned
  engine::Text* accuracyLabel = nullptr;        // "ACCURACY 84%" in Precise parking, else empty
  engine::Text* reasonsLabel = nullptr;         // StarRule::missed, or "ALL THREE STARS"
  engine::Text* judgingLabel = nullptr;         // school: touches and direction changes, else empty
  engine::SceneObject* perfectBadge = nullptr;  // school: on for a PERFECT drive

  // The school level being played (1..), 0 on a course: its records go under the school's keys.
  int schoolLevel = 0;
  // Told of every completion (the trace records it); empty: nobody is.
  static inline std::function<void(const ScoreRecord&)> onRecord;

  void startClock();        // driving starts; a second call changes nothing
  void barrierHit();        // counted only while the clock runs
  void coneTouched();       // counted only while the clock runs
  void directionChanged();  // forwards to backwards or back, counted only while the clock runs
  void recovered();         // the vehicle was put back on the road: a star less, never below one
  // The vehicle parked on level `level`; `accuracy` only in Precise parking,
  // `judging` on a school level. The first call stops the clock and scores;
  // later calls change nothing.
  void finish(int32_t level, std::optional<float> accuracy, std::optional<BayJudging> judging = std::nullopt);
  // The records the finish raised, to be stored; empty until then and after the first call.
  std::vector<engine::PreferenceStore::Write> takeResults();

  float elapsed() const { return elapsed_; }  // (s of game time)
  bool running() const { return running_; }
  bool finished() const { return finished_; }
  int barrierHits() const { return hits_; }
  int recoveries() const { return recoveries_; }
  int coneTouches() const { return cones_; }
  int directionChanges() const { return turns_; }
  const ScoreRecord& record() const { return record_; }        // filled by finish
  int stars() const { return stars_; }                         // 0 until finished
  std::optional<float> accuracy() const { return accuracy_; }  // what finish was given
  bool newBest() const { return newBest_; }                    // finish beat the stored best time

  void update() override;  // the clock

 private:
  bool running_ = false;
  bool finished_ = false;
  float elapsed_ = 0;
  int hits_ = 0;
  int recoveries_ = 0;
  int cones_ = 0;
  int turns_ = 0;
  int stars_ = 0;
  ScoreRecord record_;
  std::optional<float> accuracy_;
  bool newBest_ = false;
  std::vector<engine::PreferenceStore::Write> results_;
};

// On the driven vehicle: tells the score each time it starts moving the other
// way (faster than kMinSpeed along its heading, forwards after backwards or back).
class DirectionWatch : public engine::Behaviour {
  BY_BEHAVIOUR(DirectionWatch)
 public:
  static constexpr float kMinSpeed = 0.3f;  // (m/s)
  LevelScore* score = nullptr;

  void fixedUpdate() override;

 private:
  int sign_ = 0;  // the last direction moved: 1 forwards, -1 backwards, 0 not yet
};

}  // namespace course
