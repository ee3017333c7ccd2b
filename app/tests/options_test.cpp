/*
 * Exercises the command-line parser and its usage and help texts in-process, without starting the
 * game. Argument lists go to app::parseOptions, which hands back a result that tests false when
 * the list is refused and leaves the reason in the caller's error string. Accepted lists are
 * judged by the fields they set, refused ones by that string. The tests share no state, so they
 * can run in any order.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, ParsesTheRunnerFlags) {
  std::string error;
  // --screenshot-at takes two words, a time and a file, while --headless and --draw-only-shots
  // take none; a parser that miscounted would misread the words that follow.
  const auto o = app::parseOptions({"--headless",       "--data",  "/tmp/d",       "--assets", "a",
                                    "--seed",           "42",      "--frame-time", "0.025",    "--scenario",
                                    "s.json",           "--trace", "t.jsonl",      "--set",    "k=v",
                                    "--screenshot-at",  "2.5",     "shot.png",     "--scene",  "Demo",
                                    "--draw-only-shots"},
                                   &error);
  // Stops here on a refusal, since the lines below dereference the result.
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->dataFolder, "/tmp/d");
  EXPECT_EQ(o->seed, 42u);
  EXPECT_DOUBLE_EQ(o->frameTime, 0.025);
  EXPECT_EQ(o->settingOverrides, std::vector<std::string>{"k=v"});
  EXPECT_EQ(o->startScene, "Demo");
  ASSERT_EQ(o->screenshots.size(), 1u);
  EXPECT_DOUBLE_EQ(o->screenshots[0].atSeconds, 2.5);
  EXPECT_TRUE(o->drawOnlyShots);
  // An empty list is valid and leaves the flag off, so the true above came from the argument.
  EXPECT_FALSE(app::parseOptions({}, &error)->drawOnlyShots);
}

TEST(Options, VersionAndHelpAreFlags) {
  std::string error;
  const auto o = app::parseOptions({"--version", "--help"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->version);
  EXPECT_TRUE(o->help);
}

// Every option of the usage line has its own line in the help.
TEST(Options, HelpExplainsEveryOptionOfTheUsage) {
  const std::string usage = app::usage();
  const std::string help = app::help();
  size_t options = 0;
  // A name runs from its dashes to the next space or bracket: "[--seed N]" yields "--seed".
  // Resuming at + 2 steps past the dashes just matched.
  for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
    const std::string option = usage.substr(at, usage.find_first_of(" ]", at) - at);
    // The newline, indent and trailing space tie the match to the start of a help line, so a
    // mention in running text or a longer name with the same beginning does not count.
    EXPECT_NE(help.find("\n  " + option + " "), std::string::npos) << option << " has no line in the help";
    ++options;
  }
  // Without a minimum, a usage text with no options would skip the loop and pass.
  EXPECT_GE(options, 10u);
}

class OptionsRefused : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(OptionsRefused, WithAnError) {
  std::string error;
  EXPECT_FALSE(app::parseOptions(GetParam(), &error));
  EXPECT_FALSE(error.empty());
}

// "nan" needs its own case because it compares false with both ends of a range.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsRefused,
    ::testing::Values(std::vector<std::string>{"--seed", "x"}, std::vector<std::string>{"--seed", "-3"},
                      std::vector<std::string>{"--frame-time", "0"},
                      std::vector<std::string>{"--frame-time", "nan"}, std::vector<std::string>{"--data"},
                      std::vector<std::string>{"--screenshot-at", "1"}, std::vector<std::string>{"--fly"},
                      // A malformed setting is a usage error like the others.
                      std::vector<std::string>{"--set", "foo"}, std::vector<std::string>{"--set", "=v"},
                      std::vector<std::string>{"--pace", "slow"}, std::vector<std::string>{"--pace"}));

// Values that would end a run after no frame, or never, name the option and its range.
TEST(Options, SecondsOutsideTheirRangeAreRefused) {
  struct Case {
    const char* option;
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {"--frame-time", "1e-300", "--frame-time takes seconds from 0.0001 to 1"},
      {"--frame-time", "1e308", "--frame-time takes seconds from 0.0001 to 1"},
      {"--frame-time", "1.5", "--frame-time takes seconds from 0.0001 to 1"},
      {"--demo-seconds", "1e308", "--demo-seconds takes seconds from 0.01 to 86400"},
      {"--demo-seconds", "1e-300", "--demo-seconds takes seconds from 0.01 to 86400"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(app::parseOptions({c.option, c.value}, &error)) << c.option << " " << c.value;
    EXPECT_EQ(error, c.error);
  }
  // Both ends of the --frame-time range, and the upper end of --demo-seconds, are themselves
  // accepted.
  std::string error;
  EXPECT_DOUBLE_EQ(app::parseOptions({"--frame-time", "1"}, &error)->frameTime, 1);
  EXPECT_DOUBLE_EQ(app::parseOptions({"--frame-time", "0.0001"}, &error)->frameTime, 0.0001);
  EXPECT_DOUBLE_EQ(app::parseOptions({"--demo-seconds", "86400"}, &error)->demoSeconds, 86400);
}

TEST(Options, PaceIsFixedUnlessToldRealtime) {
  std::string error;
  EXPECT_FALSE(app::parseOptions({}, &error)->realtimePace);
  EXPECT_FALSE(app::parseOptions({"--pace", "fixed"}, &error)->realtimePace);
  EXPECT_TRUE(app::parseOptions({"--pace", "realtime"}, &error)->realtimePace);
}

}  // namespace
