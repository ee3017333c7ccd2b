// The start-up script: the preference strings, reading the enciphered start-up
// document on both platform branches, the configuration it leads to, and the
// ways that reading fails. A real engine runs the frames; the configuration
// address is a file:// document in a scratch folder, so the whole fetch runs
// in-process.
#include "adsdk/game_start_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/string_cipher.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/base/files.h"
#include "engine/base/publisher_settings.h"
#include "engine/base/resources.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"

namespace adsdk {
namespace {

using engine::PreferenceStore;

// Each test here lays out the settings, writes the documents, then calls launch, which loads a
// scene holding one GameStartScript and runs frames. The results are read from static fields, the
// preference store and the captured log. The usual path is publish, which writes a configuration
// and returns its address, then install, which enciphers a start-up document naming that address,
// then launch. Settings and files must be in place before launch, because the script exists only
// once the scene is loaded. The static fields outlive the engine, so the fixture clears them
// around every test.
constexpr const char* kBundle = "com.example.startscript";
constexpr const char* kPassphrase = "TestPassphrase16";

// An ad configuration document with every required attribute; `tag` marks its values.
std::string configXml(const std::string& tag) {
  // The tag shows in a checked value where it came from. With "net", PackageB becomes
  // "net.PackageB", AdmobBanner becomes "net-AdmobBanner" and _bannerAdUnitId becomes
  // "net_bannerAdUnitId", as that name brings its own underscore. Values are not escaped, so a tag
  // must hold no quote, ampersand or angle bracket.
  std::string xml = "<LumoAds><IDs";
  const auto attr = [&](const char* name, const std::string& value) {
    xml += std::string(" ") + name + "=\"" + value + "\"";
  };
  for (const char* name : {"AdmobBanner", "AdmobInter", "LeadboltAppTrackerID", "HeyZapPublisherKey",
                           "GoogleAnalyticsID", "UnityAdID", "StartApp"})
    attr(name, tag + "-" + name);
  attr("BackFillEnabled", "true");
  for (const char* name : {"PackageA", "PackageB", "PackageC", "PackageD", "PackageE"})
    attr(name, tag + "." + name);
  attr("AdMobAppID", tag + "-app");
  for (const char* name : {"_bannerAdUnitId", "_interstitialOnSelectionId", "_interstitialOnGpEndId",
                           "_interstitialOnExit", "_VideoOnRewardId", "_NativeAdID", "_BigBannerAdUnitId"})
    attr(name, tag + name);
  attr("xmlURL", "http://unused.invalid/");
  return xml + "/></LumoAds>";
}

// The address goes in unescaped, so it must hold no character that XML forbids in an attribute
// value, such as an ampersand or a double quote.
std::string startupXml(const std::string& configAddress) {
  return "<?xml version=\"1.0\"?><Startup><IDs xmlURL=\"" + configAddress + "\"/></Startup>";
}

// These are statics, so without this a test would see the address, handler or initialized flag of
// the test that ran before it in the same process. The AdIDs fields are not touched here.
void resetStartState() {
  GameStartScript::BundleIdentifier.clear();
  GameStartScript::PrivacyPolicy.clear();
  GameStartScript::MoreApps.clear();
  GameStartScript::xmlURL.clear();
  GameStartScript::dataObj.reset();
  GameStartScript::xmlObj.reset();
  GameStartScript::networkobj.reset();
  PelmoraAds::HaltEverything = false;
  PelmoraAds::packageName.reset();
  PelmoraAds::dataObj.reset();
  PelmoraAds::isDataRead = false;
  PelmoraAds::pelmoraAdsSdk_initialized = false;
}

class GameStartScriptTest : public test::AdStateTest {
 protected:
  void SetUp() override {
    test::AdStateTest::SetUp();
    resetStartState();
    engine::PublisherSettings::clear();
    engine::PublisherSettings::set(kBundleIdentifierSetting, kBundle);
    engine::PublisherSettings::set(kPrivacyPolicySetting, "https://example.invalid/privacy");
    engine::PublisherSettings::set(kDeveloperPageSetting, "market://dev?id=Example");
    engine::PublisherSettings::set(kCipherPassphraseSetting, kPassphrase);
    std::filesystem::create_directories(assets);
    engine::Files::setAssetFolder(assets);
    engine::Network::setOverride(true);
    e.registerScene("Start", [](engine::Scene& s) { s.create("Script").addComponent<GameStartScript>(); });
  }
  void TearDown() override {
    resetStartState();
    engine::Files::setAssetFolder({});
    engine::PublisherSettings::clear();
    test::AdStateTest::TearDown();
  }

  // The stream is a temporary, so the file is closed at the end of the statement and complete
  // before the engine reads it. An existing file is replaced, and the folder must already exist.
  void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
  // The start-up document, enciphered with `passphrase`, as installed.
  // The passphrase is fixed at its first use in the process, so it is read back, not assumed.
  void install(const std::string& plainXml, const std::string& name = std::string(kBundle) + ".xml",
               const char* passphrase = nullptr) {
    // A passphrase given here changes only how the file is enciphered, not what the game deciphers
    // with; the wrong-passphrase cases are made that way.
    write(assets / name, StringCipher::Encrypt(plainXml, passphrase ? std::string(passphrase)
                                                                    : AdIDs::Cipher_Passwords.value()));
  }
  // A configuration address whose document is `xml`.
  std::string publish(const std::string& xml) {
    // The file name is fixed, so a second call in one test replaces the document behind the
    // address returned by the first.
    write(tmp / "config.xml", xml);
    return GameStartScript::fileUrl((tmp / "config.xml").string());
  }
  void launch(int frames = 10) {
    // A failed ASSERT returns from launch only; the calling test goes on to its own checks.
    ASSERT_TRUE(e.loadSceneNow("Start"));
    // By default ten frames, a sixth of a second of game time, must be enough for reading,
    // fetching and configuring.
    for (int i = 0; i < frames; ++i) e.frame(1.0 / 60);
  }
  bool loggedStartingWith(const std::string& prefix) const {
    // rfind with position 0 can match only at the start of the line, so a line that holds the
    // prefix further on does not count.
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  // Not const, because one test moves it to another folder; install writes to whatever it holds at
  // that moment.
  std::filesystem::path assets = tmp / "assets";
  engine::Engine e;
};

TEST_F(GameStartScriptTest, FirstFrameRecordsTheIdentifierAndTheTwoAddresses) {
  // No document is installed and only one frame runs, so what is checked below cannot depend on
  // the start-up document having been read.
  launch(1);
  EXPECT_EQ(PreferenceStore::getString("BundleIdentifier"), kBundle);
  EXPECT_EQ(PreferenceStore::getString("PrivacyPolicy"), "https://example.invalid/privacy");
  EXPECT_EQ(PreferenceStore::getString("MoreApps"), "market://dev?id=Example");
  EXPECT_EQ(GameStartScript::BundleIdentifier, kBundle);
  auto* script = e.findBehaviour<GameStartScript>();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->filePath, assets.string() + "/" + kBundle + ".xml");
  ASSERT_NE(GameStartScript::networkobj, nullptr);
  EXPECT_EQ(GameStartScript::networkobj->networkDelegate, script);
}

// The parameter is the value of the platform_branch setting. The fixture already has a test base
// class, so only the parameter interface is added.
class BothBranches : public GameStartScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BothBranches, StartupDocumentLeadsToTheFetchedConfiguration) {
  engine::PublisherSettings::set("platform_branch", GetParam());
  const std::string address = publish(configXml("net"));
  install(startupXml(address));
  launch();
  EXPECT_EQ(GameStartScript::xmlURL, address);
  EXPECT_EQ(NetworkHandler::configurationAddress, address);
  EXPECT_EQ(PelmoraAds::packageName, kBundle);
  EXPECT_EQ(AdIDs::AppName, "brambleyard");
  EXPECT_EQ(AdIDs::AppBundleID, "1");
  EXPECT_EQ(PelmoraAds::Current_ScreenOrientation, PelmoraAds::ScreenOrientation_Landscape);
  EXPECT_FALSE(UtilsLumoSdk::isDebugOn);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_EQ(AdIDs::_interstitialOnSelectionId, "net_interstitialOnSelectionId");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage2(), "net.PackageB");
  // Nothing of the passphrase or the deciphered document reaches the log.
  const std::string& passphrase = AdIDs::Cipher_Passwords.value();
  for (const std::string& line : log.lines) {
    if (!passphrase.empty()) {
      EXPECT_EQ(line.find(passphrase), std::string::npos) << line;
    }
    EXPECT_EQ(line.find("Startup"), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Branches, BothBranches, ::testing::Values("android", "other"));

TEST_F(GameStartScriptTest, AndroidIsTheBranchWhenTheSettingIsUnset) {
  // Only the Android branch asks the web client, which reads a name that the
  // other branch's listing would skip ("meta" in it).
  engine::PublisherSettings::set(kBundleIdentifierSetting, "com.example.metadata");
  const std::string address = publish(configXml("net"));
  install(startupXml(address), "com.example.metadata.xml");
  launch();
  EXPECT_EQ(GameStartScript::xmlURL, address);
}

TEST_F(GameStartScriptTest, FailedRequestFallsBackToTheBuiltInCopy) {
  // The built-in copy is stored under the bundle identifier. Its own tag, "builtin", tells it
  // apart from a fetched configuration in the check below.
  engine::Resources::add(kBundle, configXml("builtin"));
  // This file is never written, so the request fails without any server being involved.
  install(startupXml(GameStartScript::fileUrl((tmp / "no-such-config.xml").string())));
  launch();
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "builtin_bannerAdUnitId");
}

TEST_F(GameStartScriptTest, OfflineStartConfiguresNothingAndSaysSo) {
  engine::Network::setOverride(false);
  // Both documents are good, so only the missing network can keep the SDK from being configured.
  install(startupXml(publish(configXml("net"))));
  launch();
  EXPECT_NE(
      std::find(log.lines.begin(), log.lines.end(), "LUMO SDK::Internet not Available. Dont Expect any ads."),
      log.lines.end());
  EXPECT_TRUE(PelmoraAds::HaltEverything);
  EXPECT_FALSE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_TRUE(AdIDs::_interstitialOnSelectionId.empty());
  // The preferences are written even when there is no network.
  EXPECT_EQ(PreferenceStore::getString("BundleIdentifier"), kBundle);
}

struct BadDocument {
  const char* name;
  const char* branch;
  bool installed;             // a start-up document is in the asset folder
  const char* passphrase;     // it was enciphered with; null: the game's
  const char* plain;          // its text; "@" stands for a valid configuration address
  bool logged;                // an error line ends the routine
  bool undeciphered = false;  // a warning says it could not be deciphered
};

// GoogleTest finds this by argument type and prints the case name in failure messages instead of
// the bytes of the struct.
void PrintTo(const BadDocument& c, std::ostream* os) { *os << c.name; }

class UnreadableStartupDocument : public GameStartScriptTest,
                                  public ::testing::WithParamInterface<BadDocument> {};

TEST_P(UnreadableStartupDocument, NoConfigurationThisRun) {
  const BadDocument& c = GetParam();
  engine::PublisherSettings::set("platform_branch", c.branch);
  std::string plain = c.plain;
  if (const size_t at = plain.find('@'); at != std::string::npos)
    plain.replace(at, 1, publish(configXml("net")));
  if (c.installed) install(plain, std::string(kBundle) + ".xml", c.passphrase);
  launch();
  EXPECT_FALSE(PelmoraAds::packageName.has_value()) << "the SDK must not be configured";
  EXPECT_FALSE(AdIDs::AppName.has_value());
  EXPECT_FALSE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_EQ(loggedStartingWith("Routine ended by an exception"), c.logged);
  EXPECT_EQ(loggedStartingWith("Start-up document not read: " + std::string(kBundle) +
                               ".xml: the start-up document could not be deciphered"),
            c.undeciphered);
  EXPECT_EQ(PreferenceStore::getString("BundleIdentifier"), kBundle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableStartupDocument,
    ::testing::Values(BadDocument{"MissingAndroid", "android", false, nullptr, "", false},
                      BadDocument{"MissingOther", "other", false, nullptr, "", false},
                      BadDocument{"WrongPassphraseAndroid", "android", true, "wrong passphrase",
                                  "<S><IDs xmlURL=\"@\"/></S>", false, true},
                      BadDocument{"WrongPassphraseOther", "other", true, "wrong passphrase",
                                  "<S><IDs xmlURL=\"@\"/></S>", false, true},
                      BadDocument{"DoctypeAndroid", "android", true, nullptr,
                                  "<!DOCTYPE S []><S><IDs xmlURL=\"@\"/></S>", true},
                      BadDocument{"DoctypeOther", "other", true, nullptr,
                                  "<!DOCTYPE S []><S><IDs xmlURL=\"@\"/></S>", true},
                      BadDocument{"EntryWithoutAddress", "android", true, nullptr,
                                  "<S><IDs xmlURL=\"@\"/><IDs other=\"x\"/></S>", true},
                      BadDocument{"NotXml", "other", true, nullptr, "xmlURL=@", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A start-up document over the cap is not read on either branch, and the log
// says so rather than leaving it to look missing.
TEST_P(BothBranches, DocumentOverTheCapIsNamedInTheLogAndNotRead) {
  engine::PublisherSettings::set("platform_branch", GetParam());
  const std::string padding = "<!--" + std::string(kMaxStartupDocumentBytes, '-') + "-->";
  install(startupXml(publish(configXml("net"))) + padding);
  launch();
  EXPECT_FALSE(PelmoraAds::packageName.has_value()) << "the SDK must not be configured";
  const std::string prefix = std::string("Start-up document not read: ") + kBundle + ".xml: ";
  ASSERT_TRUE(loggedStartingWith(prefix));
  for (const std::string& line : log.lines) {
    if (line.rfind(prefix, 0) == 0) {
      // The web client says the cap in bytes, the file reader as "4 MiB".
      EXPECT_TRUE(line.find(std::to_string(kMaxStartupDocumentBytes)) != std::string::npos ||
                  line.find("larger than " + engine::Files::sizeText(kMaxStartupDocumentBytes)) !=
                      std::string::npos)
          << line;
    }
  }
}

// A FIFO without a writer or an endless device where the start-up document
// should be is refused at once on either branch, and the game goes on without
// a configuration.
TEST_P(BothBranches, DocumentThatIsNotAFileIsRefusedAtOnce) {
  engine::PublisherSettings::set("platform_branch", GetParam());
  for (const char* kind : {"fifo", "device"}) {
    SCOPED_TRACE(kind);
    const std::filesystem::path document = assets / (std::string(kBundle) + ".xml");
    std::filesystem::remove(document);
    if (kind == std::string("fifo")) {
      ASSERT_EQ(::mkfifo(document.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", document);
    }
    log.lines.clear();
    launch();
    EXPECT_FALSE(PelmoraAds::packageName.has_value()) << "the SDK must not be configured";
    // The other branch looks only at regular files in the folder; Android's names it.
    if (GetParam() == std::string("android")) {
      EXPECT_TRUE(loggedStartingWith("Start-up document not read: " + std::string(kBundle) +
                                     ".xml: not a regular file"));
    }
    EXPECT_FALSE(loggedStartingWith("Routine ended by an exception"));
  }
}

TEST_F(GameStartScriptTest, LastEntryGivesTheAddress) {
  const std::string address = publish(configXml("net"));
  // The first address cannot be fetched, as .invalid never resolves, so the SDK ends up
  // initialized only if the second one is used.
  install("<S><IDs xmlURL=\"http://first.invalid/a.xml\"/><IDs xmlURL=\"" + address + "\"/></S>");
  launch();
  EXPECT_EQ(GameStartScript::xmlURL, address);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
}

TEST_F(GameStartScriptTest, OtherBranchSkipsMetaFilesAndLoadsEveryOtherMatch) {
  engine::PublisherSettings::set("platform_branch", "other");
  const std::string address = publish(configXml("net"));
  // Taken by name: the second match's address is the one that stays.
  install(startupXml("http://earlier.invalid/a.xml"), std::string(kBundle) + ".a.xml");
  install(startupXml(address), std::string(kBundle) + ".b.xml");
  install(startupXml("http://meta.invalid/a.xml"), std::string(kBundle) + ".xml.meta");
  install(startupXml("http://unrelated.invalid/a.xml"), "com.example.other.xml");
  std::filesystem::create_directories(assets / (std::string(kBundle) + ".dir"));
  launch();
  EXPECT_EQ(GameStartScript::xmlURL, address);
  EXPECT_FALSE(loggedStartingWith("Routine ended by an exception"));
}

TEST_F(GameStartScriptTest, OtherBranchSkipsOnlyFileNamesHoldingMeta) {
  // The folder's own path may hold the word; only file names are looked at.
  engine::PublisherSettings::set("platform_branch", "other");
  assets = tmp / "metadata" / "assets";
  std::filesystem::create_directories(assets);
  engine::Files::setAssetFolder(assets);
  const std::string address = publish(configXml("net"));
  install(startupXml(address));
  launch();
  EXPECT_EQ(GameStartScript::xmlURL, address);
}

TEST_F(GameStartScriptTest, OtherBranchWithoutBundleIdentifierLoadsNothing) {
  engine::PublisherSettings::set("platform_branch", "other");
  engine::PublisherSettings::set(kBundleIdentifierSetting, "");
  install(startupXml(publish(configXml("net"))), "anything.xml");
  launch();
  EXPECT_TRUE(GameStartScript::xmlURL.empty());
  EXPECT_FALSE(PelmoraAds::packageName.has_value());
  EXPECT_FALSE(loggedStartingWith("Routine ended by an exception"));
}

TEST_F(GameStartScriptTest, ReturningAfterTheFetchDoesNotReadTheDocumentAgain) {
  const std::string address = publish(configXml("net"));
  install(startupXml(address));
  launch();
  ASSERT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  // Holding the first handler keeps it alive, so the second cannot be given the same memory and
  // the comparison of pointers at the end means something.
  const std::shared_ptr<NetworkHandler> first = GameStartScript::networkobj;

  // Both values are markers. A second read of the document would overwrite "kept", while "changed"
  // must be overwritten, since the preferences are written at each start.
  GameStartScript::xmlURL = "kept";
  PreferenceStore::setString("MoreApps", "changed");
  launch();
  EXPECT_EQ(GameStartScript::xmlURL, "kept");
  EXPECT_EQ(PreferenceStore::getString("MoreApps"), "market://dev?id=Example");
  EXPECT_NE(GameStartScript::networkobj, first);
}

TEST_F(GameStartScriptTest, HandlerForgetsAScriptThatHasGone) {
  engine::Network::setOverride(false);  // no request outlives the scene
  launch(1);
  // This copy keeps the handler alive after its script has been destroyed with the scene, so the
  // test can still look at its delegate.
  const std::shared_ptr<NetworkHandler> handler = GameStartScript::networkobj;
  ASSERT_NE(handler->networkDelegate, nullptr);
  e.registerScene("Empty", [](engine::Scene&) {});
  ASSERT_TRUE(e.loadSceneNow("Empty"));
  // Null, not a pointer to the destroyed script, which a late answer would otherwise be delivered
  // to.
  EXPECT_EQ(handler->networkDelegate, nullptr);
}

TEST(GameStartScriptFileUrl, EncodesWhatAPathMayHold) {
  EXPECT_EQ(GameStartScript::fileUrl("/opt/game/assets/com.example.app.xml"),
            "file:///opt/game/assets/com.example.app.xml");
  // Space, percent, hash and question mark become %20, %25, %23 and %3F. Left as they are, the
  // hash would start a fragment and the question mark a query, cutting the path short.
  EXPECT_EQ(GameStartScript::fileUrl("/my games/100%#?.xml"), "file:///my%20games/100%25%23%3F.xml");
  // Each UTF-8 byte is encoded by itself, so one accented letter gives two escapes.
  EXPECT_EQ(GameStartScript::fileUrl("/caf\xc3\xa9"), "file:///caf%C3%A9");
  // A relative path is taken from the current folder, so both forms give the same address.
  EXPECT_EQ(GameStartScript::fileUrl("assets/a.xml"),
            GameStartScript::fileUrl((std::filesystem::current_path() / "assets/a.xml").string()));
}

}  // namespace
}  // namespace adsdk
