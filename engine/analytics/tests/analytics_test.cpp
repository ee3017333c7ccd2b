/*
 * Runs the analytics against a real file in a temporary folder and checks three outputs: the JSON
 * lines, the events a listener hears and the captured log. The fixture resets the shared state
 * before and after each test, so no key, path or listener carries over. Time comes from the
 * fixture's own engine, moved on with runFor.
 */
#include "engine/analytics/analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

constexpr const char* kKey = "pub-secret-7Q2x";

// Parsing throws on a malformed line, so reading the file also checks that each line is complete
// JSON.
std::vector<nlohmann::json> readLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::string wholeFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() {
    // The reset must come first, since it would also clear the path and the listener set below.
    Analytics::reset();
    Analytics::setOutputPath(file_);
    Analytics::addListener([this](const Analytics::Event& e) { heard_.push_back(e); });
  }
  // The listener holds this fixture's pointer; the reset drops it before heard_ is destroyed.
  ~AnalyticsTest() override { Analytics::reset(); }

  test::LogCapture log_;
  // Must stay above file_, whose initialiser uses it: members are initialised in declaration
  // order.
  test::TempFolder folder_;
  std::filesystem::path file_ = folder_ / "analytics.jsonl";
  Engine engine_;
  std::vector<Analytics::Event> heard_;
};

TEST_F(AnalyticsTest, WritesOneJsonLinePerEventWithTheKeysFingerprint) {
  Analytics::start(kKey);
  engine_.runFor(0.5);
  Analytics::logEvent("Game started");
  Analytics::logEvent("Level done", {{"level", "3"}, {"coins", "250"}});

  const auto lines = readLines(file_);
  ASSERT_EQ(lines.size(), 2u);
  const std::string fingerprint = Analytics::fingerprint(kKey);
  EXPECT_EQ(fingerprint.size(), 8u);
  EXPECT_EQ(lines[0]["event"], "Game started");
  EXPECT_EQ(lines[0]["key"], fingerprint);
  EXPECT_NEAR(lines[0]["time"].get<double>(), 0.5, 1e-9);
  EXPECT_FALSE(lines[0].contains("params"));
  EXPECT_EQ(lines[1]["params"], (nlohmann::json{{"level", "3"}, {"coins", "250"}}));

  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[1].event, "Level done");
  EXPECT_EQ(heard_[1].key, fingerprint);
  // Searches the raw text, so the key would be found in any field.
  EXPECT_EQ(wholeFile(file_).find(kKey), std::string::npos);
}

TEST_F(AnalyticsTest, FingerprintIsTheStartOfTheSha256) {
  // A known SHA-256 value, so the test doesn't depend on the function it checks.
  EXPECT_EQ(Analytics::fingerprint("abc"), "ba7816bf");
  EXPECT_EQ(Analytics::fingerprint(""), "");
}

TEST_F(AnalyticsTest, EventsBeforeStartAreHeldAndWrittenAtStart) {
  engine_.runFor(0.25);
  Analytics::logEvent("early");
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_TRUE(heard_.empty());

  // The clock reads 0.5 at start, so the 0.25 expected below can only be the time of logging.
  engine_.runFor(0.25);
  Analytics::start(kKey);
  Analytics::logEvent("late");
  const auto lines = readLines(file_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "early");
  EXPECT_NEAR(lines[0]["time"].get<double>(), 0.25, 1e-9);
  EXPECT_EQ(lines[0]["key"], Analytics::fingerprint(kKey));
  EXPECT_EQ(lines[1]["event"], "late");
  EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(AnalyticsTest, ALaterStartKeepsTheFirstKey) {
  Analytics::start(kKey);
  Analytics::start("another-key");
  Analytics::logEvent("e");
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].key, Analytics::fingerprint(kKey));
  // The one line is the notice about the ignored second start; neither key may appear in it.
  ASSERT_EQ(log_.lines.size(), 1u);
  for (const auto& line : log_.lines) {
    EXPECT_EQ(line.find(kKey), std::string::npos);
    EXPECT_EQ(line.find("another-key"), std::string::npos);
  }
}

TEST_F(AnalyticsTest, UnwritablePathCostsOneLogLineAndNothingElse) {
  // A path beneath a regular file can't be opened whatever the user's rights, so this fails even
  // for root.
  std::ofstream(folder_ / "plain-file") << "not a folder";
  Analytics::setOutputPath(folder_ / "plain-file" / "analytics.jsonl");
  Analytics::start(kKey);
  for (int i = 0; i < 3; ++i) Analytics::logEvent("e" + std::to_string(i));

  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0].find(kKey), std::string::npos);
  EXPECT_EQ(heard_.size(), 3u);  // still announced

  Analytics::setOutputPath(file_);  // writable again
  Analytics::logEvent("after");
  // Only "after" is in the file: the three events that failed are not tried again.
  EXPECT_EQ(readLines(file_).size(), 1u);
}

TEST_F(AnalyticsTest, DefaultFileIsInTheDataFolder) {
  test::TempFolder data;
  Files::setDataFolder(data.path());
  // An empty path makes each write ask for the data folder, so that must be set before logging.
  Analytics::setOutputPath({});
  Analytics::start(kKey);
  Analytics::logEvent("Game started");
  // The file can still be read after this, as each append closes it and the test holds its own
  // path.
  Files::setDataFolder({});
  const auto lines = readLines(data / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "Game started");
}

}  // namespace
}  // namespace engine
