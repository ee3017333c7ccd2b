/*
 * Exercises the process-wide settings store through its layers: a JSON file, then environment
 * variables, then key=value overrides, each able to replace what came before. The fixture empties
 * the store around each test and supplies a scratch folder and a log capture, so a test can write
 * a file, load it and check both the values and the log. Failed loads must leave the stored values
 * as they were and write one line naming the path. Values must stay out of the log and out of
 * override errors.
 */
#include "engine/base/publisher_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/base/files.h"
#include "engine/base/tests/test_support.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::TempFolder;

constexpr const char* kSecret = "Br0syp9n5oaN6k79";

class PublisherSettingsTest : public testing::Test {
 protected:
  // The store is static, so a value left by one test would still be there in the next; clearing on
  // both sides makes the order of tests irrelevant.
  void SetUp() override { PublisherSettings::clear(); }
  void TearDown() override { PublisherSettings::clear(); }

  // A failed write is recorded but does not stop the test, and the path is returned either way.
  std::filesystem::path writeFile(const std::string& text) {
    const auto path = tmp / "settings.json";
    EXPECT_TRUE(Files::writeTextAtomic(path, text));
    return path;
  }

  // Plain substring search over the captured lines. It gives false on an empty log, so a negative
  // check says nothing about whether a line was written.
  bool logMentions(const std::string& text) const {
    for (const std::string& line : log.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order, so the log capture detaches before the folder is
  // removed. Both exist before SetUp runs.
  TempFolder tmp;
  LogCapture log;
};

TEST_F(PublisherSettingsTest, ShippedFileHoldsThePublisherSettings) {
  ASSERT_TRUE(PublisherSettings::load(test::sourceDir() / "assets/settings.json"));
  EXPECT_EQ(PublisherSettings::get("bundle_identifier"), "com.brambleyard.heavyparking");
  EXPECT_EQ(PublisherSettings::get("privacy_policy_url"), "https://brambleyard.invalid/privacy");
  EXPECT_EQ(PublisherSettings::get("developer_page_url"), "market://dev?id=Brambleyard+Games");
  EXPECT_EQ(PublisherSettings::get("icon_server_url"), "http://127.0.0.1:8642/icons/");
  EXPECT_EQ(PublisherSettings::get("cipher_passphrase"), kSecret);
  EXPECT_EQ(PublisherSettings::get("cipher_passphrase")->size(), 16u);  // the cipher needs exactly 16 bytes
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(PublisherSettingsTest, MissingFileGivesEmptySettingsAndOneLine) {
  const auto path = tmp / "absent.json";
  EXPECT_FALSE(PublisherSettings::load(path));
  // Without a fallback an absent key gives nullopt, which keeps it distinct from a key stored with
  // an empty value.
  EXPECT_EQ(PublisherSettings::get("bundle_identifier"), std::nullopt);
  EXPECT_EQ(PublisherSettings::get("bundle_identifier", "fallback"), "fallback");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(logMentions(path.string()));
}

struct MalformedCase {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. Printing just
// the name keeps the file text, passphrase included, out of the test listing.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is used because the fixture already derives from testing::Test; TestWithParam
// would bring in a second Test base and make the class ambiguous.
class SettingsMalformedTest : public PublisherSettingsTest,
                              public testing::WithParamInterface<MalformedCase> {};

TEST_P(SettingsMalformedTest, KeepsEarlierValuesAndNamesTheFile) {
  // Stored before the load, so a loader that clears first or applies entries as it parses them
  // would be caught.
  PublisherSettings::set("icon_server_url", "built-in");
  const auto path = writeFile(GetParam().text);
  EXPECT_FALSE(PublisherSettings::load(path));
  EXPECT_EQ(PublisherSettings::get("icon_server_url"), "built-in");  // nothing of the bad file got in
  EXPECT_EQ(PublisherSettings::get("cipher_passphrase"), std::nullopt);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(logMentions(path.string()));
  // A parser error that quotes the text near the fault would leak the value, so a prefix of it is
  // searched for rather than the whole.
  EXPECT_FALSE(logMentions("Br4mb")) << log.lines[0];  // not even a fragment of the secret
}

// The order of keys matters. In NonStringValue the valid passphrase precedes the number, so
// storing entries one by one would leave it behind. Empty shows that a file of zero bytes counts
// as a failure, not as an empty object. The lambda turns each name into the test's suffix, so
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsMalformedTest,
    testing::Values(
        MalformedCase{"Truncated",
                      R"({"icon_server_url": "http://x/", "cipher_passphrase": "Br4mbl3y4rdK3y16")"},
        MalformedCase{"UnquotedSecret",
                      R"({"icon_server_url": "http://x/", "cipher_passphrase": Br0syp9n5oaN6k79})"},
        MalformedCase{"NotAnObject", R"(["icon_server_url", "Br4mbl3y4rdK3y16"])"},
        MalformedCase{"NonStringValue",
                      R"({"cipher_passphrase": "Br4mbl3y4rdK3y16", "icon_server_url": 8642})"},
        MalformedCase{"Empty", ""}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// What stands at the settings path and the reason the one log line gives.
struct UnreadableCase {
  // Chooses what the test creates at the path; a name matching no branch gets the oversized file.
  const char* name;
  const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class SettingsUnreadableTest : public PublisherSettingsTest,
                               public testing::WithParamInterface<UnreadableCase> {};

// Neither a FIFO without a writer nor an endless device holds the start-up up or
// fills memory, and a file past the cap is not parsed.
TEST_P(SettingsUnreadableTest, RefusedAtOnceWithOneLine) {
  // Held as std::string so that == compares the text and not two pointers.
  const std::string name = GetParam().name;
  const auto path = tmp / "settings.json";
  if (name == "Fifo") {
    // A blocking open of a FIFO for reading waits for a writer, so a loader that opened it that
    // way would hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else if (name == "EndlessDevice") {
    // Reads from this device never reach an end of file, so a loader that reads to the end would
    // not finish.
    std::filesystem::create_symlink("/dev/zero", path);
  } else if (name == "Folder") {
    std::filesystem::create_directory(path);
  } else {
    // The value alone fills the cap and the surrounding JSON adds 23 bytes. The text is otherwise
    // well formed, so size is the one ground for refusal.
    writeFile("{\"icon_server_url\": \"" + std::string(kMaxSettingsFileBytes, 'x') + "\"}");
  }
  EXPECT_FALSE(PublisherSettings::load(path));
  EXPECT_EQ(PublisherSettings::get("icon_server_url"), std::nullopt);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(logMentions(path.string())) << log.lines[0];
  EXPECT_TRUE(logMentions(GetParam().reason)) << log.lines[0];
}

INSTANTIATE_TEST_SUITE_P(Paths, SettingsUnreadableTest,
                         testing::Values(UnreadableCase{"Fifo", "not a regular file"},
                                         UnreadableCase{"EndlessDevice", "not a regular file"},
                                         UnreadableCase{"Folder", "is a folder"},
                                         UnreadableCase{"OverTheCap", "larger than 1 MiB"}),
                         [](const testing::TestParamInfo<UnreadableCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PublisherSettingsTest, EnvironmentOverridesKnownKeysWithoutLoggingValues) {
  ASSERT_TRUE(PublisherSettings::load(
      writeFile(R"({"icon_server_url": "http://file/", "cipher_passphrase": "from-file"})")));
  // Set after the load and before applyEnvironment, which is the order that lets the environment
  // win over the file. Each variable gets its old state back when the test ends.
  ScopedEnv icon("BRAMBLEYARD_ICON_SERVER_URL", "http://env/");
  ScopedEnv secret("BRAMBLEYARD_CIPHER_PASSPHRASE", "env-secret-value");
  ScopedEnv unknown("BRAMBLEYARD_NOT_A_KEY", "ignored");
  PublisherSettings::applyEnvironment();
  EXPECT_EQ(PublisherSettings::get("icon_server_url"), "http://env/");
  EXPECT_EQ(PublisherSettings::get("cipher_passphrase"), "env-secret-value");
  // The prefix alone is not enough: an unknown name is dropped rather than stored as a new key.
  EXPECT_EQ(PublisherSettings::get("not_a_key"), std::nullopt);
  EXPECT_FALSE(logMentions("env-secret-value"));
  EXPECT_FALSE(logMentions("from-file"));
}

TEST(SettingsNameTest, EnvironmentNameIsUpperCaseWithUnderscores) {
  EXPECT_EQ(PublisherSettings::environmentName("icon_server_url"), "BRAMBLEYARD_ICON_SERVER_URL");
  EXPECT_EQ(PublisherSettings::environmentName("a.b-c d"), "BRAMBLEYARD_A_B_C_D");
  EXPECT_EQ(PublisherSettings::environmentName("Key9"), "BRAMBLEYARD_KEY9");
  // The accented letter is two bytes in UTF-8, C3 A9, and each becomes its own underscore, so the
  // mapping works on bytes and not on characters.
  EXPECT_EQ(PublisherSettings::environmentName("caf\xc3\xa9"), "BRAMBLEYARD_CAF__");
}

TEST_F(PublisherSettingsTest, CommandLineOverridesSplitAtTheFirstEquals) {
  PublisherSettings::set("icon_server_url", "http://file/");
  EXPECT_EQ(PublisherSettings::applyOverrides(
                {"icon_server_url=http://cli/?a=b", "privacy_policy_url=", "new_key=v"}),
            std::nullopt);
  EXPECT_EQ(PublisherSettings::get("icon_server_url"), "http://cli/?a=b");
  // Nothing after the equals sign stores an empty value; it does not remove the key.
  EXPECT_EQ(PublisherSettings::get("privacy_policy_url"), "");
  EXPECT_EQ(PublisherSettings::get("new_key"), "v");
}

TEST_F(PublisherSettingsTest, MalformedOverrideIsReportedAndNothingIsApplied) {
  PublisherSettings::set("icon_server_url", "http://file/");
  // One item has no equals sign, the other has an empty key.
  const char* bad[] = {"icon_server_url", "=Br0syp9n5oaN6k79"};
  for (const char* item : bad) {
    // The valid item comes first, so applying items while still checking them would change the URL
    // before the bad one is reached.
    const auto error = PublisherSettings::applyOverrides({"icon_server_url=http://cli/", item});
    ASSERT_TRUE(error.has_value()) << item;
    EXPECT_NE(error->find("key=value"), std::string::npos) << *error;
    EXPECT_EQ(error->find("Br4mb"), std::string::npos) << *error;
    EXPECT_EQ(PublisherSettings::get("icon_server_url"), "http://file/");
  }
}

}  // namespace
}  // namespace engine
