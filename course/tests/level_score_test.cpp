// The level's score: the clock, barrier hits, the stars and the records it
// hands over to be kept in the preference store.
#include "course/level_score.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/web/device_feedback.h"
#include "game_state.h"
#include "log_lines.h"

namespace course {
namespace {

using test_support::GameState;

// Barrier hits and accuracy bear on the same star: a hit loses it even at full accuracy, and so
// does an accuracy below 0.6 without hits. With no accuracy given, only the hits decide it.
TEST(StarRuleTest, OneForParkingOneForTheParTimeOneForACleanDrive) {
  struct Case {
    float seconds;
    int hits;
    std::optional<float> accuracy;
    int stars;
  };
  const Case cases[] = {
      {59, 0, std::nullopt, 3}, {60, 0, std::nullopt, 3},  // par is 60 s, inclusive
      {61, 0, std::nullopt, 2}, {30, 1, std::nullopt, 2}, {90, 4, std::nullopt, 1}, {30, 0, 0.9f, 3},
      {30, 0, 0.6f, 3},         {30, 0, 0.59f, 2},        {30, 2, 1.0f, 2},         {90, 0, 0.2f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s, " + std::to_string(c.hits) + " hits");
    EXPECT_EQ(StarRule::stars(c.seconds, 60, c.hits, c.accuracy), c.stars);
  }
}

// Seconds are rounded up and accuracy down, so a narrow miss never reads as if it had met the
// limit: 60.2 s shows as 61 s against 60, and 0.599 as 59% against 60%. The reasons come in a
// fixed order: time, hits, accuracy, recoveries.
TEST(StarRuleTest, SaysWhyEachStarNotWonWasMissed) {
  struct Case {
    float seconds;
    int hits;
    std::optional<float> accuracy;
    int recoveries;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {60, 0, std::nullopt, 0, {}},  // par is 60 s, inclusive
      {60.2f, 0, std::nullopt, 0, {"too slow: 61 s, 3 stars under 60 s"}},
      {30, 1, std::nullopt, 0, {"1 barrier hit"}},
      {74,
       2,
       0.529f,
       0,
       {"too slow: 74 s, 3 stars under 60 s", "2 barrier hits", "accuracy 52%, 3 stars from 60%"}},
      {30, 0, 0.6f, 0, {}},
      {30, 0, 0.599f, 3, {"accuracy 59%, 3 stars from 60%", "3 recoveries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s, " + std::to_string(c.hits) + " hits");
    EXPECT_EQ(StarRule::missed(c.seconds, 60, c.hits, c.accuracy, c.recoveries), c.reasons);
  }
}

struct ScoreScene {
  test_support::LogLines log;
  engine::Engine e;
  GameState state{e};
  LevelScore* score = nullptr;
  engine::Text* time = nullptr;
  engine::Text* stars = nullptr;
  ScoreScene() {
    auto& o = e.scene().create("Endpoint");
    score = &o.addComponent<LevelScore>();
    score->parSeconds = 10;
    time = &e.scene().create("TimeText").addComponent<engine::Text>();
    stars = &e.scene().create("StarsText").addComponent<engine::Text>();
    score->timeLabel = time;
    score->starsLabel = stars;
    // The loop variable is a reference to the pointer, so the assignment fills the score's own
    // slots and not a copy.
    for (auto*& image : score->starImages) image = &e.scene().create("Star").addComponent<engine::Image>();
  }
};

TEST(LevelScoreTest, TheClockRunsInGameTimeFromStartToFinish) {
  ScoreScene s;
  // The vibration count is static and may already be above zero from earlier tests, so the checks
  // compare with this starting value.
  const int buzzes = engine::DeviceFeedback::vibrations();
  s.e.runFor(2);
  s.score->barrierHit();
  EXPECT_EQ(s.score->elapsed(), 0) << "not before driving starts";
  EXPECT_EQ(s.score->barrierHits(), 0);
  EXPECT_EQ(engine::DeviceFeedback::vibrations(), buzzes) << "no buzz for a knock before the drive";

  s.score->startClock();
  s.e.runFor(3);
  s.score->barrierHit();
  s.score->startClock();  // a second start changes nothing
  s.e.runFor(1);
  // Three seconds before the repeated start and one after it: had that start reset the clock, this
  // would read about 1.
  EXPECT_NEAR(s.score->elapsed(), 4, 0.02);
  s.score->finish(2, std::nullopt);
  s.e.runFor(2);
  EXPECT_NEAR(s.score->elapsed(), 4, 0.02) << "stopped at the finish";
  EXPECT_EQ(s.score->barrierHits(), 1);
  EXPECT_EQ(engine::DeviceFeedback::vibrations(), buzzes + 1) << "a counted hit buzzes";
  EXPECT_EQ(s.score->stars(), 2);
}

// With par at 10 s the runs earn 2, 2, 3 and 1 stars: slow but clean, fast with a hit, fast and
// clean, slow with hits. The third run's 9 s does not replace the best time of 8 s, and the last
// run's single star does not replace the stored 3.
TEST(LevelScoreTest, FinishKeepsTheBestTimeAndTheMostStarsAndShowsThem) {
  struct Run {
    double seconds;
    int hits;
    int bestMs;  // stored after the run
    int stars;   // stored after the run
  };
  // A slow clean run, then a faster one with a hit, then a slow one with hits:
  // the best time only falls and the stars only rise.
  const Run runs[] = {{12, 0, 12000, 2}, {8, 1, 8000, 2}, {9, 0, 8000, 3}, {20, 3, 8000, 3}};
  ScoreScene first;  // keeps the store open across the runs below
  for (const Run& r : runs) {
    SCOPED_TRACE(r.seconds);
    // Each run needs a new score, because a score accepts only its first finish. The labels are
    // shared, so at the end they show the last run.
    LevelScore& score = first.e.scene().create("Endpoint").addComponent<LevelScore>();
    score.parSeconds = 10;
    score.timeLabel = first.time;
    score.starsLabel = first.stars;
    first.e.frame(1.0 / 60);
    score.startClock();
    first.e.runFor(r.seconds, 0.02);
    for (int i = 0; i < r.hits; ++i) score.barrierHit();
    score.finish(7, std::nullopt);
    // Finishing only prepares the results; the records below can be read back only once they have
    // been stored here.
    ASSERT_TRUE(engine::PreferenceStore::setAll(score.takeResults()));  // as the parking goal does
    EXPECT_TRUE(score.takeResults().empty()) << "handed over once";
    // The tolerance of 25 ms leaves room for one 20 ms frame of the run.
    EXPECT_NEAR(GameState::getInt("best_time_7"), r.bestMs, 25);
    EXPECT_EQ(GameState::getInt("stars_7"), r.stars);
  }
  EXPECT_EQ(GameState::getInt("best_time_6"), 0) << "other levels untouched";
  EXPECT_EQ(first.stars->text, "1 / 3 STARS") << "the dialog shows this run's stars";
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(first.time->text.rfind("TIME 20.0 s", 0), 0u) << first.time->text;
  EXPECT_NE(first.time->text.find("BEST 8.0 s"), std::string::npos) << first.time->text;
  const auto lines = first.log.startingWith("Level 7 parked");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), "Level 7 parked: time 20.0 s, barrier hits 3, stars 1, best time 8.0 s");
}

// Three seconds against a par of 10, no hits and an accuracy of 0.9 earn all three stars. The
// second finish, at 0.1, would earn only 2 if it counted. Level 0 is stored like any other number.
TEST(LevelScoreTest, OnlyTheFirstFinishCountsAndLightsTheStarsEarned) {
  ScoreScene s;
  s.score->startClock();
  s.e.runFor(3);
  s.score->finish(0, 0.9f);
  s.score->finish(0, 0.1f);  // a second arrival in the same load
  EXPECT_EQ(s.score->stars(), 3);
  ASSERT_TRUE(engine::PreferenceStore::setAll(s.score->takeResults()));
  EXPECT_EQ(GameState::getInt("stars_0"), 3);
  EXPECT_EQ(s.log.startingWith("Level 0 parked").size(), 1u);
  EXPECT_EQ(s.stars->text, "3 / 3 STARS");
  for (engine::Image* star : s.score->starImages) EXPECT_GT(star->color.g, 0.7f) << "lit";
}

}  // namespace
}  // namespace course
