/*
 * Checks which URLs are accepted, how market links turn into web pages, and how the desktop's
 * opener process is started. The fixture collects log lines and, after each test, resets the
 * handler, market query and settings that the whole process shares. The earlier tests install a
 * handler or ask desktopUrl(). The later ones put fake xdg-open and xdg-mime scripts in a
 * directory that is the whole PATH, then read the files those scripts write.
 */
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
#include "engine/base/publisher_settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Captures log lines and the URLs handed to the handler; restores both afterwards.
class OpenerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setStderr(false);
    // The sink captures `this`, so it has to be detached before the fixture goes away.
    sink = Log::attach([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    Log::detach(sink);
    Log::setStderr(true);
    // Handlers set by the tests refer to locals that are gone by now, so they must not stay
    // installed for the next test.
    UrlOpener::setHandler({});
    UrlOpener::setMarketHandlerQuery({});
    PublisherSettings::clear();
  }

  // The shipped store pages, and whether the desktop "has" a market: handler.
  void storeSettings(bool hasMarketHandler) {
    PublisherSettings::set(kStoreWebUrlSetting, "https://play.google.com/store/apps/details?id=");
    PublisherSettings::set(kStoreWebDevUrlSetting, "https://play.google.com/store/apps/dev?id=");
    UrlOpener::setMarketHandlerQuery([hasMarketHandler] { return hasMarketHandler; });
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

// A refusal logs the scheme or the reason, not the whole URL. The 300-letter scheme is cut to 24
// letters plus "...", and the last row is 20 + 9000 = 9020 characters, over the limit of 8192.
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

// OpenerFixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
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

struct StoreCase {
  const char* name;
  std::string url;
  std::optional<std::string> web;  // nothing: refused with `logLine`
  std::string logLine;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

// The store page settings end in "id=", so the id goes straight after them and the other
// parameters follow: "referrer=utm%3Dx&id=com.example.game&hl=de" becomes
// "id=com.example.game&referrer=utm%3Dx&hl=de". Scheme and target match in any case, while the id
// keeps its capitals.
const StoreCase kStoreCases[] = {
    {"Details", "market://details?id=com.example.game",
     "https://play.google.com/store/apps/details?id=com.example.game", ""},
    {"Developer", "market://dev?id=Brambleyard+Games",
     "https://play.google.com/store/apps/dev?id=Brambleyard+Games", ""},
    {"SchemeAndTargetWithoutCase", "MARKET://Details?id=com.example.Game",
     "https://play.google.com/store/apps/details?id=com.example.Game", ""},
    {"IdFirstOtherParametersKept", "market://details?referrer=utm%3Dx&id=com.example.game&hl=de",
     "https://play.google.com/store/apps/details?id=com.example.game&referrer=utm%3Dx&hl=de", ""},
    {"FragmentDropped", "market://details?id=com.example.game#reviews",
     "https://play.google.com/store/apps/details?id=com.example.game", ""},
    {"WebLinkUntouched", "https://example.com/market://details?id=x",
     "https://example.com/market://details?id=x", ""},
    {"NoId", "market://details?hl=de", std::nullopt, "URL refused: market link without an id"},
    {"EmptyId", "market://details?id=", std::nullopt, "URL refused: market link without an id"},
    {"IdPrefixIsNotId", "market://details?idx=com.example.game", std::nullopt,
     "URL refused: market link without an id"},
    {"Search", "market://search?q=trucks", std::nullopt, "URL refused: market link without a web page"},
    {"NoSlashes", "market:details?id=com.example.game", std::nullopt,
     "URL refused: market link without a web page"},
};

class StoreLinkTest : public OpenerFixture, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreLinkTest, WithoutMarketHandlerGoesToTheWebPage) {
  const StoreCase& c = GetParam();
  storeSettings(false);
  std::string why;
  // Both sides are optionals, so a row to be refused holds nullopt and matches an empty result.
  EXPECT_EQ(UrlOpener::desktopUrl(c.url, &why), c.web);
  if (!c.web) {
    EXPECT_EQ(why, c.logLine);
  }
}

TEST_P(StoreLinkTest, WithMarketHandlerStaysAsGiven) {
  const StoreCase& c = GetParam();
  storeSettings(true);
  // The rows refused without a market handler, such as the search link, run here too and come back
  // unchanged.
  EXPECT_EQ(UrlOpener::desktopUrl(c.url), c.url);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreLinkTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenerFixture, InstalledHandlerHearsTheMarketLinkAsAsked) {
  storeSettings(false);
  std::vector<std::string> opened;
  UrlOpener::setHandler([&](const std::string& url) { opened.push_back(url); });
  // The query reports no market handler, yet the installed handler gets the market link itself:
  // turning it into a web page belongs to the desktop route.
  EXPECT_TRUE(UrlOpener::open("market://details?id=com.example.game"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.game"});
}

TEST_F(OpenerFixture, MissingOrNonWebStorePageSettingIsNamed) {
  // storeSettings() is not called here, so both store page settings start out unset.
  UrlOpener::setMarketHandlerQuery([] { return false; });
  std::string why;
  EXPECT_EQ(UrlOpener::desktopUrl("market://details?id=a.b", &why), std::nullopt);
  EXPECT_EQ(why, "URL opener: no web page for market links, setting \"store_web_url\" is not set");
  PublisherSettings::set(kStoreWebDevUrlSetting, "javascript:alert(");
  EXPECT_EQ(UrlOpener::desktopUrl("market://dev?id=a", &why), std::nullopt);
  EXPECT_EQ(why, "URL opener: setting \"store_web_dev_url\" is not a web address");
  // Refused by open() with that line, nothing started.
  lines.clear();
  EXPECT_FALSE(UrlOpener::open("market://dev?id=a"));
  // `why` still holds the message from the last desktopUrl() call, so open() must log the same
  // words.
  EXPECT_EQ(lines, std::vector<std::string>{why});
}

// Without a handler the opener starts "xdg-open" from PATH; these tests put a
// fake one (or none) first on PATH.
class SpawnTest : public OpenerFixture {
 protected:
  void SetUp() override {
    OpenerFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "by-opener-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string.
    dir = mkdtemp(pattern.data());
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    // PATH names nothing but the test's directory, which keeps the desktop's real xdg-open and
    // xdg-mime out of reach.
    setenv("PATH", dir.c_str(), 1);
    UrlOpener::setMarketHandlerQuery({});  // ask the fake xdg-mime afresh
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
    // The script sets its own PATH because the inherited one has no readlink or mv. Inside $(...)
    // `$$` is still the script's pid, so the links show the script's streams and not the
    // substitution's pipe. The record is written under another name and then moved, so a reader
    // that sees "out" finds it complete. Streaming a path puts it in double quotes, which also
    // suits the shell.
    std::ofstream(script)
        << "#!/bin/sh\n"
        << "PATH=/usr/bin:/bin\n"
        << "in=$(readlink /proc/$$/fd/0) out=$(readlink /proc/$$/fd/1) err=$(readlink /proc/$$/fd/2)\n"
        << "echo noise; echo noise >&2\n"
        << "printf '%s\\n' \"$$\" \"$#\" \"$1\" \"$in\" \"$out\" \"$err\" > " << (dir / "out.tmp") << "\n"
        << "mv " << (dir / "out.tmp") << ' ' << (dir / "out") << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // The fake records its arguments, one call a line, then runs `body`.
  void installFakeXdgMime(const std::string& body) {
    const fs::path script = dir / "xdg-mime";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo \"$@\" >> " << (dir / "mime-calls") << "\n"
                          << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::vector<std::string> waitForRecord() {
    // Waits up to 500 times 10 ms, about 5 seconds. After that the record is empty and the
    // callers' size check fails.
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
  // `${IFS}` gives a shell its blank, since a URL with a real space is refused before anything
  // starts. A shell running this would create the marker file.
  const std::string url = "https://example.com/?q=$(touch${IFS}" + marker.string() + ")&r=`id`;exit";

  ASSERT_TRUE(UrlOpener::open(url));
  const std::vector<std::string> record = waitForRecord();
  // The lines are pid, argument count, first argument and the three streams. ASSERT ends the test
  // here if some are missing, before they are indexed.
  ASSERT_EQ(record.size(), 6u);
  EXPECT_EQ(record[1], "1");
  EXPECT_EQ(record[2], url);
  EXPECT_EQ(record[3], "/dev/null");
  EXPECT_EQ(record[4], "/dev/null");
  EXPECT_EQ(record[5], "/dev/null");
  EXPECT_FALSE(fs::exists(marker));

  // Once the child has exited, the next call (even a refused one) reaps it.
  const pid_t child = std::stoi(record[0]);
  // State Z means the child has exited but has not been waited for. Reaching it first gives the
  // next open() something to reap.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    if (state == "Z") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(UrlOpener::open(""));
  errno = 0;
  // Signal 0 is not delivered; it asks whether the process exists. An unreaped child still does,
  // so ESRCH shows that it was reaped.
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(SpawnTest, MissingOpenerIsLoggedAndReported) {
  EXPECT_FALSE(UrlOpener::open("https://example.com/"));
  EXPECT_EQ(lines, std::vector<std::string>{"URL opener: xdg-open not found on PATH"});
}

TEST_F(SpawnTest, MarketLinkBecomesTheWebPageUnlessXdgMimeNamesAHandler) {
  struct MimeCase {
    const char* name;
    const char* body;  // nullptr: no xdg-mime on PATH
    std::string opened;
  };
  const std::string market = "market://details?id=com.example.game";
  const std::string web = "https://play.google.com/store/apps/details?id=com.example.game";
  // The "Fails" row prints a handler but exits with 3: the exit status outweighs the output, and
  // the web page is opened.
  const MimeCase cases[] = {
      {"NamesAHandler", "echo store-app.desktop", market},
      {"PrintsNothing", "exit 0", web},
      {"PrintsOnlyBlanks", "echo '  '", web},
      {"Fails", "echo store-app.desktop; exit 3", web},
      {"Missing", nullptr, web},
  };
  installFakeOpener();
  PublisherSettings::set(kStoreWebUrlSetting, "https://play.google.com/store/apps/details?id=");
  for (const MimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that does not exist is no error, so the first pass and the case without a
    // script work too.
    fs::remove(dir / "xdg-mime");
    fs::remove(dir / "mime-calls");
    if (c.body != nullptr) installFakeXdgMime(c.body);
    UrlOpener::setMarketHandlerQuery({});

    // Asked once per process: the second link is decided by the kept answer.
    for (int round = 0; round < 2; ++round) {
      // With the old record still there, waitForRecord() would return at once with the previous
      // round's lines.
      fs::remove(dir / "out");
      ASSERT_TRUE(UrlOpener::open(market));
      const std::vector<std::string> record = waitForRecord();
      ASSERT_EQ(record.size(), 6u);
      EXPECT_EQ(record[2], c.opened);
    }
    if (c.body != nullptr) {
      // Two links were opened but one line was written, so the second round did not run xdg-mime
      // again.
      EXPECT_EQ(readLines(dir / "mime-calls"),
                std::vector<std::string>{"query default x-scheme-handler/market"});
    }
  }
}

}  // namespace
}  // namespace engine
