/*
 * Checks where log lines go, by comparing what reaches standard error, the log file and an
 * attached listener for ordinary lines and for warnings.
 */
#include "engine/base/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time off each other's file.
    file_ = fs::temp_directory_path() / ("brambleyard-log-" + std::to_string(getpid()));
  }
  void TearDown() override {
    // Log's settings outlast a test, so both are put back, and the file is let go before it is
    // removed.
    Log::setFile("");
    Log::setStderr(true);
    // Removing a file that was never created is not an error, as when a test sets no log file.
    fs::remove(file_);
  }
  fs::path file_;
};

TEST_F(LogTest, OrdinaryLinesStayOffStderrWarningsReachIt) {
  Log::setFile(file_.string());
  std::vector<std::string> heard;
  const int sink = Log::attach([&](std::string_view line) { heard.emplace_back(line); });

  ::testing::internal::CaptureStderr();
  Log::write("Nos");
  Log::warning("prefs: no store open");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The listener holds `heard` by reference, so it must be detached before that vector goes away.
  Log::detach(sink);

  EXPECT_EQ(err, "prefs: no store open\n");
  EXPECT_EQ(readFile(file_), "Nos\nprefs: no store open\n");
  EXPECT_EQ(heard, (std::vector<std::string>{"Nos", "prefs: no store open"}));
}

TEST_F(LogTest, StderrSwitchedOffSilencesWarningsToo) {
  Log::setStderr(false);
  ::testing::internal::CaptureStderr();
  Log::warning("Ads: showAd ignored");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace engine
