#include "engine/web/url_opener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Captures log lines and the URLs handed to the handler; restores both afterwards.
class OpenerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setStderr(false);
    sink = Log::attach([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    Log::detach(sink);
    Log::setStderr(true);
    UrlOpener::setHandler({});
  }

  int sink = 0;
  std::vector<std::string> lines;
};

struct OpenCase {
  const char* name;
  std::string url;
  bool accepted;
  std::string logLine;  // the one line a refusal writes
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

const OpenCase kOpenCases[] = {
    {"Http", "http://example.com/page", true, ""},
    {"Https", "https://example.com/?a=1&b=2", true, ""},
    {"Market", "market://details?id=com.example.game", true, ""},
    {"SchemeWithoutCase", "HTTPS://EXAMPLE.COM/", true, ""},
    {"JavaScript", "javascript:alert(1)", false, "URL refused: javascript"},
    {"File", "file:///etc/passwd", false, "URL refused: file"},
    {"Data", "data:text/html,hello", false, "URL refused: data"},
    {"Empty", "", false, "URL refused: empty"},
    {"Space", "http://a b", false, "URL refused: space or control character"},
    {"LineBreak", "https://example.com/\nx", false, "URL refused: space or control character"},
    {"NoSchemeLooksLikeOption", "--help", false, "URL refused: no scheme"},
    {"LongSchemeIsClipped", std::string(300, 'a') + "://x", false,
     "URL refused: " + std::string(24, 'a') + "..."},
    {"TooLong", "https://example.com/" + std::string(9000, 'p'), false,
     "URL refused: longer than 8192 characters"},
};

class OpenTest : public OpenerFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, AcceptsOnlyWebAndStoreLinks) {
  const OpenCase& c = GetParam();
  std::vector<std::string> opened;
  UrlOpener::setHandler([&](const std::string& url) { opened.push_back(url); });

  EXPECT_EQ(UrlOpener::open(c.url), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(opened, std::vector<std::string>{c.url});
    EXPECT_TRUE(lines.empty());
  } else {
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(lines, std::vector<std::string>{c.logLine});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a handler the opener starts "xdg-open" from PATH; these tests put a
// fake one (or none) first on PATH.
class SpawnTest : public OpenerFixture {
 protected:
  void SetUp() override {
    OpenerFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "by-opener-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    setenv("PATH", dir.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(dir);
    OpenerFixture::TearDown();
  }

  // The fake records its pid, argument count, first argument and where its
  // standard streams point, then exits.
  void installFakeOpener() {
    const fs::path script = dir / "xdg-open";
    std::ofstream(script)
        << "#!/bin/sh\n"
        << "PATH=/usr/bin:/bin\n"
        << "in=$(readlink /proc/$$/fd/0) out=$(readlink /proc/$$/fd/1) err=$(readlink /proc/$$/fd/2)\n"
        << "echo noise; echo noise >&2\n"
        << "printf '%s\\n' \"$$\" \"$#\" \"$1\" \"$in\" \"$out\" \"$err\" > " << (dir / "out.tmp") << "\n"
        << "mv " << (dir / "out.tmp") << ' ' << (dir / "out") << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  std::vector<std::string> waitForRecord() {
    for (int i = 0; i < 500 && !fs::exists(dir / "out"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir / "out");
    std::vector<std::string> record;
    for (std::string line; std::getline(in, line);) record.push_back(line);
    return record;
  }

  fs::path dir;
  std::string savedPath;
};

TEST_F(SpawnTest, PassesTheUrlAsOneArgumentWithoutAShellAndReapsTheChild) {
  installFakeOpener();
  // A shell would run the substitutions and split at the semicolon.
  const fs::path marker = dir / "injected";
  const std::string url = "https://example.com/?q=$(touch${IFS}" + marker.string() + ")&r=`id`;exit";

  ASSERT_TRUE(UrlOpener::open(url));
  const std::vector<std::string> record = waitForRecord();
  ASSERT_EQ(record.size(), 6u);
  EXPECT_EQ(record[1], "1");
  EXPECT_EQ(record[2], url);
  EXPECT_EQ(record[3], "/dev/null");
  EXPECT_EQ(record[4], "/dev/null");
  EXPECT_EQ(record[5], "/dev/null");
  EXPECT_FALSE(fs::exists(marker));

  // Once the child has exited, the next call (even a refused one) reaps it.
  const pid_t child = std::stoi(record[0]);
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    if (state == "Z") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(UrlOpener::open(""));
  errno = 0;
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(SpawnTest, MissingOpenerIsLoggedAndReported) {
  EXPECT_FALSE(UrlOpener::open("https://example.com/"));
  EXPECT_EQ(lines, std::vector<std::string>{"URL opener: xdg-open not found on PATH"});
}

}  // namespace
}  // namespace engine
