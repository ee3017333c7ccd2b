/*
 * Checks how Settings fills its static key-value store from a JSON file, environment variables and
 * command-line items, and how it behaves when any of these is bad. Tests run through a fixture
 * that resets the store and captures the log; the name-mapping test needs neither. A source
 * applied later replaces earlier values, while a refused file or override list changes nothing.
 * What is logged or returned as an error may name a path or the expected form, but not a stored
 * secret.
 */
#include "engine/base/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/tests/test_support.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ScopedEnv;
using test::TempFolder;

constexpr const char* kSecret = "Br0syp9n5oaN6k79";

class SettingsTest : public testing::Test {
 protected:
  // Runs after the log capture is attached, so a line logged by clear() would count towards the
  // log sizes the tests expect.
  void SetUp() override { Settings::clear(); }
  void TearDown() override { Settings::clear(); }

  // Reuses one file name in the test's own folder, so a second call in the same test would replace
  // the first file.
  std::filesystem::path writeFile(const std::string& text) {
    const auto path = tmp / "settings.json";
    EXPECT_TRUE(Files::writeTextAtomic(path, text));
    return path;
  }

  bool logMentions(const std::string& text) const {
    for (const std::string& line : log.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TempFolder tmp;
  LogCapture log;
};

TEST_F(SettingsTest, ShippedFileHoldsThePublisherSettings) {
  ASSERT_TRUE(Settings::load(test::sourceDir() / "assets/settings.json"));
  EXPECT_EQ(Settings::get("bundle_identifier"), "com.brambleyard.heavyparking");
  EXPECT_EQ(Settings::get("privacy_policy_url"), "https://brambleyard.invalid/privacy");
  EXPECT_EQ(Settings::get("developer_page_url"), "market://dev?id=Brambleyard+Games");
  EXPECT_EQ(Settings::get("icon_server_url"), "http://127.0.0.1:8642/icons/");
  EXPECT_EQ(Settings::get("cipher_passphrase"), kSecret);
  EXPECT_EQ(Settings::get("cipher_passphrase")->size(), 16u);  // the cipher needs exactly 16 bytes
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsTest, MissingFileGivesEmptySettingsAndOneLine) {
  const auto path = tmp / "absent.json";
  EXPECT_FALSE(Settings::load(path));
  EXPECT_EQ(Settings::get("bundle_identifier"), std::nullopt);
  EXPECT_EQ(Settings::get("bundle_identifier", "fallback"), "fallback");
  // Fatal on purpose: exactly one line is the contract, and a missing or second line ends the test
  // here.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(logMentions(path.string()));
}

struct MalformedCase {
  const char* name;
  const char* text;
};

// Without this overload GoogleTest would have no readable form for the struct and would dump its
// bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// The parameter is mixed in beside the fixture, which already supplies the testing::Test base.
class SettingsMalformedTest : public SettingsTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(SettingsMalformedTest, KeepsEarlierValuesAndNamesTheFile) {
  Settings::set("icon_server_url", "built-in");
  const auto path = writeFile(GetParam().text);
  EXPECT_FALSE(Settings::load(path));
  EXPECT_EQ(Settings::get("icon_server_url"), "built-in");  // nothing of the bad file got in
  // Catches a loader that stores good entries before it meets the bad one, as the key order in
  // NonStringValue would allow.
  EXPECT_EQ(Settings::get("cipher_passphrase"), std::nullopt);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(logMentions(path.string()));
  // The streamed log line is shown only on failure, and the ASSERT on the size above makes index 0
  // valid.
  EXPECT_FALSE(logMentions("Br4mb")) << log.lines[0];  // not even a fragment of the secret
}

// UnquotedSecret puts the fault at the passphrase itself, where an error that quotes its
// surroundings would reveal it. NotAnObject is valid JSON of the wrong shape, so parsing alone is
// not enough to accept a file.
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

TEST_F(SettingsTest, EnvironmentOverridesKnownKeysWithoutLoggingValues) {
  ASSERT_TRUE(
      Settings::load(writeFile(R"({"icon_server_url": "http://file/", "cipher_passphrase": "from-file"})")));
  ScopedEnv icon("BRAMBLEYARD_ICON_SERVER_URL", "http://env/");
  ScopedEnv secret("BRAMBLEYARD_CIPHER_PASSPHRASE", "env-secret-value");
  ScopedEnv unknown("BRAMBLEYARD_NOT_A_KEY", "ignored");
  // Reads the variables at the time of the call, so they have to be in place first.
  Settings::applyEnvironment();
  EXPECT_EQ(Settings::get("icon_server_url"), "http://env/");
  EXPECT_EQ(Settings::get("cipher_passphrase"), "env-secret-value");
  EXPECT_EQ(Settings::get("not_a_key"), std::nullopt);
  // The replaced value and its replacement must both stay out of the log.
  EXPECT_FALSE(logMentions("env-secret-value"));
  EXPECT_FALSE(logMentions("from-file"));
}

TEST(SettingsNameTest, EnvironmentNameIsUpperCaseWithUnderscores) {
  EXPECT_EQ(Settings::environmentName("icon_server_url"), "BRAMBLEYARD_ICON_SERVER_URL");
  // Dot, hyphen and space each turn into one underscore, so different keys can share a variable
  // name: "a.b" and "a-b" both give BRAMBLEYARD_A_B.
  EXPECT_EQ(Settings::environmentName("a.b-c d"), "BRAMBLEYARD_A_B_C_D");
  EXPECT_EQ(Settings::environmentName("Key9"), "BRAMBLEYARD_KEY9");
  EXPECT_EQ(Settings::environmentName("caf\xc3\xa9"), "BRAMBLEYARD_CAF__");
}

TEST_F(SettingsTest, CommandLineOverridesSplitAtTheFirstEquals) {
  Settings::set("icon_server_url", "http://file/");
  // nullopt means success here; a value would be the error text.
  EXPECT_EQ(Settings::applyOverrides({"icon_server_url=http://cli/?a=b", "privacy_policy_url=", "new_key=v"}),
            std::nullopt);
  EXPECT_EQ(Settings::get("icon_server_url"), "http://cli/?a=b");
  EXPECT_EQ(Settings::get("privacy_policy_url"), "");
  EXPECT_EQ(Settings::get("new_key"), "v");
}

TEST_F(SettingsTest, MalformedOverrideIsReportedAndNothingIsApplied) {
  Settings::set("icon_server_url", "http://file/");
  // The second item lacks a key but still carries a secret, which tests that the error does not
  // echo the item.
  const char* bad[] = {"icon_server_url", "=Br0syp9n5oaN6k79"};
  for (const char* item : bad) {
    const auto error = Settings::applyOverrides({"icon_server_url=http://cli/", item});
    ASSERT_TRUE(error.has_value()) << item;
    EXPECT_NE(error->find("key=value"), std::string::npos) << *error;
    EXPECT_EQ(error->find("Br4mb"), std::string::npos) << *error;
    // Checked after each bad item: the valid override ahead of it must not have taken effect, so
    // the list is accepted or refused as a whole.
    EXPECT_EQ(Settings::get("icon_server_url"), "http://file/");
  }
}

}  // namespace
}  // namespace engine
