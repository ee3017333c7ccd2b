// Obtaining the ad configuration document: the request through the engine's web
// client against a server on 127.0.0.1, the built-in fallback copy, the
// once-per-run guard and the offline start. The frame loop is a real engine's.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/config_document.h"
#include "adsdk/network_handler.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/publisher/publisher_server.h"
#include "adsdk/sdk_utils.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/base/resources.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"
#include "engine/web/web_system.h"

namespace adsdk {
namespace {

using engine::PreferenceStore;

constexpr const char* kOffline = "LUMO SDK::Internet not Available. Dont Expect any ads.";
// SetUp registers the "local" document under this name; the fallback finds it through the package
// text given to setConfig.
constexpr const char* kFallbackPackage = "test.fetch.fallback";

// A complete document whose plain values start with `tag`; the seven scrambled
// identifiers are sent scrambled, as a publisher's server sends them.
std::string configXml(const std::string& tag, const std::string& extra = "") {
  // `extra` goes inside the root element ahead of IDs, so a test can slip an XML comment into a
  // document that still parses.
  std::string xml = "<LumoAds>" + extra + "<IDs";
  const auto attr = [&](const char* name, const std::string& value) {
    // Values are written without escaping, so a tag must not hold quotes, ampersands or angle
    // brackets.
    xml += std::string(" ") + name + "=\"" + value + "\"";
  };
  // decryptID does the scrambling as well: applied again by the parser it must give the text back,
  // so "net-AdmobBanner" goes out scrambled and is expected in AdIDs in plain form.
  for (const char* name : {"AdmobBanner", "AdmobInter", "LeadboltAppTrackerID", "HeyZapPublisherKey",
                           "GoogleAnalyticsID", "UnityAdID"})
    attr(name, PelmoraAds::decryptID(tag + "-" + name));
  attr("StartApp", PelmoraAds::decryptID(tag + "-startapp"));
  attr("BackFillEnabled", "true");
  for (const char* name : {"PackageA", "PackageB", "PackageC", "PackageD", "PackageE"})
    attr(name, tag + "." + name);
  attr("FlurryID", tag + "-flurry");
  attr("AdMobAppID", tag + "-app");
  // These names begin with an underscore, so the tag is joined directly: "net" gives
  // "net_bannerAdUnitId".
  for (const char* name : {"_bannerAdUnitId", "_interstitialOnSelectionId", "_interstitialOnGpEndId",
                           "_interstitialOnExit", "_VideoOnRewardId", "_NativeAdID", "_BigBannerAdUnitId"})
    attr(name, tag + name);
  // The .invalid domain is reserved and never resolves, so this address cannot lead to a real
  // server.
  attr("xmlURL", "http://" + tag + ".invalid/config.xml");
  return xml + "/></LumoAds>";
}

// Cuts from the space before the name to the value's closing quote. Removing B from <IDs A="1"
// B="2"/> finds `at` = 10 and `end` = 15, erases 6 characters and leaves <IDs A="1"/>. The
// attribute must be present, or erase throws std::out_of_range.
std::string withoutAttribute(std::string xml, const std::string& name) {
  const size_t at = xml.find(" " + name + "=\"");
  const size_t end = xml.find('"', xml.find('"', at) + 1);
  return xml.erase(at, end + 1 - at);
}

// The document a publisher's server would send, and what the server sends when it fails.
class ConfigServer {
 public:
  ConfigServer() {
    // An idle kept-alive connection is dropped after a second, which keeps the server's shutdown
    // at the end of each test short.
    server_.set_keep_alive_timeout(1);
    const auto serve = [this](const char* path, int status, std::string body) {
      // The handler keeps its own copies of status and body, since it runs long after this call's
      // arguments are gone.
      server_.Get(path, [this, status, body](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.status = status;
        res.set_content(body, "application/xml");
      });
    };
    serve("/config.xml", 200, configXml("net"));
    serve("/missing.xml", 404, "<html><body>not here</body></html>");
    serve("/hosting-page.xml", 200, "<html><body><div class=\"site-info\">Parked domain</div></body></html>");
    serve("/site-info-in-document.xml", 200, configXml("net", "<!-- site-info -->"));
    serve("/other-case.xml", 200, configXml("net", "<!-- Site-Info -->"));
    serve("/broken-with-site-info.xml", 500, "<html><body class=\"site-info\">error</body></html>");
    serve("/not-well-formed.xml", 200, "<LumoAds><IDs AdmobBanner=\"x\"");
    serve("/incomplete.xml", 200, withoutAttribute(configXml("net"), "_NativeAdID"));
    // Binding comes before the thread starts, so the port is known to url() as soon as the
    // constructor returns. The wait below then makes sure the server is running before a test
    // sends a request or the destructor stops it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() ends the listening loop, without which the join would wait for ever; the thread must be
  // joined before its member is destroyed.
  ~ConfigServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Counted on the server's threads and read by the test, hence atomic.
  std::atomic<int> hits{0};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 that is bound but not listening: connecting is refused.
class RefusingPort {
 public:
  RefusingPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address is zero-initialised, so port 0 asks the system for a free port, and getsockname
    // reads back which one it gave. There is no listen() call, which is what makes a connection
    // attempt fail at once.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "cannot bind a loopback socket";
    port_ = ntohs(address.sin_port);
  }
  // Keeps the port taken until the test is over, so no other process can start listening on it
  // meanwhile.
  ~RefusingPort() { close(fd_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.xml"; }

 private:
  int fd_;
  int port_ = 0;
};

// The callback object, doing what the start-up script does with each outcome.
class StartScript : public LUMONetworkHandlerDelegate {
  BY_BEHAVIOUR(StartScript)
 public:
  std::vector<std::string> failures;
  std::vector<std::string> successes;

  // The error text is recorded for the checks and goes no further: init without a document is what
  // leads to the built-in copy.
  void NetworkCallFailure(const std::string& errorMsg) override {
    failures.push_back(errorMsg);
    PelmoraAds::init(std::nullopt);
  }
  void NetworkCallSuccess(const std::string& data) override {
    // Recorded before init, so the outcome counts as answered whatever init does with the
    // document.
    successes.push_back(data);
    PelmoraAds::init(data);
  }
  bool answered() const { return !failures.empty() || !successes.empty(); }
};

// Covers the statics that resetAdState leaves alone. HaltEverything and isDataRead matter most:
// either one left set would make later tests refuse their documents.
void resetFetchState() {
  PelmoraAds::Current_ScreenOrientation = 1;
  PelmoraAds::HaltEverything = false;
  PelmoraAds::packageName.reset();
  PelmoraAds::dataObj.reset();
  PelmoraAds::isDataRead = false;
  PelmoraAds::pelmoraAdsSdk_initialized = false;
  NetworkHandler::configurationAddress.clear();
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class ConfigurationFetchTest : public test::AdStateTest {
 protected:
  // The fixture's members, the engine and handler among them, are already constructed when this
  // runs. The override to reachable keeps the outcome independent of the machine's own network;
  // the offline tests change it afterwards.
  void SetUp() override {
    AdStateTest::SetUp();
    resetFetchState();
    engine::Network::setOverride(true);
    engine::Resources::add(kFallbackPackage, configXml("local"));
  }
  void TearDown() override {
    resetFetchState();
    AdStateTest::TearDown();
  }

  // Frames until `done`, for at most a few seconds of wall time.
  bool runUntil(const std::function<bool()>& done) {
    // The limit is wall time because the server answers on threads of its own, however many frames
    // have passed. The short sleep gives those threads room to run. With `done` already true no
    // frame is run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      engine.frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool runUntilAnswered() {
    return runUntil([this] { return script.answered(); });
  }
  // Used after a result, or where none may come, to give an unwanted late delivery a chance to
  // show itself. It does not sleep between frames.
  void runFrames(int count) {
    for (int i = 0; i < count; ++i) engine.frame(1.0 / 60);
  }

  // setConfig as the start-up script calls it, with the SDK log on.
  void configure(const std::string& address, const std::string& package = kFallbackPackage) {
    // The address has to be stored first: setConfig starts the request, and the handler takes its
    // url from this static.
    NetworkHandler::configurationAddress = address;
    PelmoraAds::setConfig(true, package, "brambleyard", "1", *handler,
                          PelmoraAds::ScreenOrientation_Landscape);
  }

  // Declared first, so that it goes last: the engine's web client closes its
  // connections before the server stops.
  ConfigServer server;
  engine::Engine engine;
  StartScript& script = engine.scene().create("Start").addComponent<StartScript>();
  // The script is the handler's delegate. The handler clears that pointer once it has delivered a
  // result, which the tests read as networkDelegate being null.
  std::shared_ptr<NetworkHandler> handler = NetworkHandler::create(script);
};

TEST_F(ConfigurationFetchTest, ServedDocumentIsApplied) {
  NetworkHandler::configurationAddress = server.url("/config.xml");
  PelmoraAds::setConfig(true, "com.example.game", "brambleyard", "1", *handler,
                        PelmoraAds::ScreenOrientation_Portrait);
  // The reset put 1 here, so 2 shows that setConfig stored the portrait value.
  EXPECT_EQ(PelmoraAds::Current_ScreenOrientation, 2);
  EXPECT_EQ(handler->url, server.url("/config.xml"));  // the package text plays no part
  EXPECT_EQ(PelmoraAds::packageName, "com.example.game");
  EXPECT_EQ(AdIDs::AppName, "brambleyard");
  EXPECT_EQ(AdIDs::AppBundleID, "1");
  EXPECT_FALSE(script.answered());  // never inside setConfig

  ASSERT_TRUE(runUntilAnswered());
  ASSERT_EQ(script.successes, std::vector<std::string>{configXml("net")});
  EXPECT_TRUE(script.failures.empty());
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "net_bannerAdUnitId");
  EXPECT_EQ(AdIDs::_interstitialOnSelectionId, "net_interstitialOnSelectionId");
  EXPECT_EQ(AdIDs::AdmobBannerID, "net-AdmobBanner");
  EXPECT_EQ(AdIDs::FlurryID, "net-flurry");
  EXPECT_EQ(PelmoraAds::getaddsurlpackage2(), "net.PackageB");
  EXPECT_EQ(PreferenceStore::getString("StartAppID"), "net-startapp");  // the network start ran
  EXPECT_EQ(PelmoraAds::dataObj, configXml("net"));
  EXPECT_TRUE(PelmoraAds::isDataRead);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_EQ(handler->networkDelegate, nullptr);
  EXPECT_EQ(server.hits, 1);

  // The SDK's lines in the order the steps write them.
  const std::vector<std::string> expected = {"URL is: " + server.url("/config.xml"),
                                             "WWW Ok!: " + configXml("net"), "Setting Data for Parsing.",
                                             "Successfully Read::::"};
  // Keeps just the four expected lines, in log order, and ignores the rest. A line missing,
  // repeated or out of place makes the two lists differ.
  std::vector<std::string> seen;
  for (const std::string& line : log.lines)
    if (contains(expected, line)) seen.push_back(line);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(contains(log.lines, "Error reading file from network: REading Locally"));
}

// Every way the request can fail ends in the built-in copy.
struct FailureCase {
  const char* name;
  // A function and not a text, because the ports are chosen when the test runs, after the
  // parameters have been built.
  std::function<std::string(const ConfigServer&, const RefusingPort&)> address;
  std::string error;  // what NetworkCallFailure receives
};
// Google Test finds this by argument lookup and prints the case's name in place of the raw bytes
// of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in that base a second time.
class FetchFailureTest : public ConfigurationFetchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FetchFailureTest, FallsBackToTheBuiltInCopy) {
  // Must live until the request has been answered, since its destructor gives the port up.
  RefusingPort refusing;
  const std::string address = GetParam().address(server, refusing);
  configure(address);
  ASSERT_TRUE(runUntilAnswered());

  EXPECT_EQ(script.failures, std::vector<std::string>{GetParam().error});
  EXPECT_TRUE(script.successes.empty());
  // A page rejected for its body came with a good status, so its trace is the address line written
  // twice. The other failures name their error on a "WWW Error" line.
  if (GetParam().error == "No Ad File Found") {
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "URL is: " + address), 2);
  } else {
    EXPECT_TRUE(contains(log.lines, "WWW Error: " + GetParam().error));
  }
  EXPECT_TRUE(contains(log.lines, "Error reading file from network: REading Locally"));
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "local_bannerAdUnitId");
  EXPECT_EQ(AdIDs::AdmobBannerID, "local-AdmobBanner");
  EXPECT_EQ(PreferenceStore::getString("StartAppID"), "local-startapp");
  EXPECT_EQ(PelmoraAds::dataObj, configXml("local"));
  EXPECT_TRUE(PelmoraAds::isDataRead);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_EQ(handler->networkDelegate, nullptr);
}

// The 404 page does not hold "site-info", so that case fails on its status alone. The case names
// become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FetchFailureTest,
    ::testing::Values(
        FailureCase{"HttpErrorStatus", [](auto& s, auto&) { return s.url("/missing.xml"); }, "HTTP 404"},
        FailureCase{"ConnectionRefused", [](auto&, auto& r) { return r.url(); }, "connection refused"},
        FailureCase{"SchemeNotAllowed",
                    [](auto&, auto&) { return std::string("ftp://127.0.0.1/config.xml"); },
                    "scheme not allowed: ftp"},
        FailureCase{"NoAddressAtAll", [](auto&, auto&) { return std::string(); }, "not a URL: empty"},
        FailureCase{"HostingPageWithSiteInfo", [](auto& s, auto&) { return s.url("/hosting-page.xml"); },
                    "No Ad File Found"},
        FailureCase{"SiteInfoAnywhereInTheBody",
                    [](auto& s, auto&) { return s.url("/site-info-in-document.xml"); }, "No Ad File Found"},
        // The status is looked at before the body.
        FailureCase{"ErrorStatusWithSiteInfoBody",
                    [](auto& s, auto&) { return s.url("/broken-with-site-info.xml"); }, "HTTP 500"}),
    [](const auto& info) { return std::string(info.param.name); });

// The served document holds "Site-Info" in an XML comment. It is not taken for a hosting page, so
// the "net" values are applied and no failure is reported.
TEST_F(ConfigurationFetchTest, SiteInfoMatchIsCaseSensitive) {
  configure(server.url("/other-case.xml"));
  ASSERT_TRUE(runUntilAnswered());
  EXPECT_EQ(script.failures.size(), 0u);
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "net_bannerAdUnitId");
}

// A served document that does not parse is replaced by the built-in copy, as
// a failed fetch is, and the game's log says why.
struct BrokenCase {
  const char* name;
  const char* path;
  // Matched as a part of the line, so the rest of the parser's message can change without breaking
  // the test.
  std::string errorPart;  // in the logged error
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenDocumentTest : public ConfigurationFetchTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenDocumentTest, FallsBackToTheBuiltInCopy) {
  configure(server.url(GetParam().path));
  ASSERT_TRUE(runUntilAnswered());
  // Three more frames, so that a second delivery or a late error line would show in the checks
  // below.
  runFrames(3);

  // The transfer itself worked, so the script hears of a success. The switch to the built-in copy
  // happens inside init and never reaches NetworkCallFailure.
  EXPECT_EQ(script.successes.size(), 1u);
  EXPECT_TRUE(script.failures.empty());
  EXPECT_FALSE(anyContains(log.lines, "Routine ended by an exception: "));
  EXPECT_TRUE(anyContains(log.lines, "Ad configuration not used: the served document does not parse ("));
  EXPECT_TRUE(anyContains(log.lines, GetParam().errorPart));
  EXPECT_TRUE(PelmoraAds::isDataRead);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  // For the incomplete document this also shows overwriting: attributes ahead of the missing one
  // may already be applied, as BrokenBuiltInCopyIsSilent shows for this field, and the "local"
  // value must replace them.
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "local_bannerAdUnitId");
  // Cleared even though the callback threw: no second result can come from it.
  EXPECT_EQ(handler->networkDelegate, nullptr);
}

// The first document breaks off inside the IDs tag; the second is well-formed but lacks one
// required attribute, whose name must appear in the log.
INSTANTIATE_TEST_SUITE_P(
    Documents, BrokenDocumentTest,
    ::testing::Values(BrokenCase{"NotWellFormed", "/not-well-formed.xml", "not well-formed"},
                      BrokenCase{"RequiredAttributeMissing", "/incomplete.xml", "\"_NativeAdID\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigurationFetchTest, OfflineStartGetsNoConfigurationThisRun) {
  engine::Network::setOverride(false);
  configure(server.url("/config.xml"));
  // Nothing was queued, so the absence of a result below is not just a slow answer.
  EXPECT_EQ(engine::WebSystem::get().pending(), 0u);
  runFrames(30);

  EXPECT_EQ(log.lines, std::vector<std::string>{kOffline});  // even with the SDK log on
  EXPECT_TRUE(PelmoraAds::HaltEverything);
  EXPECT_TRUE(UtilsLumoSdk::isDebugOn);
  EXPECT_FALSE(script.answered());
  EXPECT_EQ(server.hits, 0);
  // The offline test comes before the names are stored, but after the debug switch, which is why
  // isDebugOn is set and these are not.
  EXPECT_FALSE(PelmoraAds::packageName.has_value());
  EXPECT_FALSE(AdIDs::AppName.has_value());
  EXPECT_FALSE(PelmoraAds::pelmoraAdsSdk_initialized);

  // The connection coming back changes nothing: the decision holds for the run.
  engine::Network::setOverride(true);
  // Both ways in are tried, a document handed over directly and the fallback through init;
  // HaltEverything must stop each of them.
  PelmoraAds::setDataObj(configXml("net"));
  PelmoraAds::init(std::nullopt);
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "");
  EXPECT_FALSE(PelmoraAds::isDataRead);
  EXPECT_FALSE(PelmoraAds::dataObj.has_value());
}

TEST_F(ConfigurationFetchTest, ConnectionLostBeforeTheRequestDeliversNothing) {
  NetworkHandler::configurationAddress = server.url("/config.xml");
  engine::Network::setOverride(false);
  // Calls the handler without setConfig, so its own reachability check is the one at work. The
  // address is taken over before that check, and neither callback is called, so no fallback
  // follows.
  handler->Package("anything");
  EXPECT_EQ(handler->url, server.url("/config.xml"));
  runFrames(30);

  // The SDK log is off in this test, so this line is written whatever the debug switch says.
  EXPECT_EQ(log.lines, std::vector<std::string>{"Internet Not Available..."});
  EXPECT_FALSE(script.answered());
  EXPECT_EQ(server.hits, 0);
  EXPECT_FALSE(PelmoraAds::isDataRead);
}

TEST_F(ConfigurationFetchTest, HandlerDeliversOneResult) {
  NetworkHandler::configurationAddress = server.url("/config.xml");
  handler->Package("first");
  handler->Package("second");  // in flight together
  // Waits for both requests to end, not for the first answer; otherwise the second could still be
  // under way when the deliveries are counted.
  ASSERT_TRUE(runUntil([] { return engine::WebSystem::get().pending() == 0; }));
  runFrames(3);
  EXPECT_EQ(script.successes.size(), 1u);

  handler->Package("after the result");  // the handler is used up: not even sent
  EXPECT_EQ(engine::WebSystem::get().pending(), 0u);
  runFrames(3);
  EXPECT_EQ(script.successes.size(), 1u);
  // The first two requests did reach the server, so the single success comes from dropping the
  // second result. The third call added no hit.
  EXPECT_EQ(server.hits, 2);
}

TEST_F(ConfigurationFetchTest, SecondDocumentIsRefused) {
  UtilsLumoSdk::isDebugOn = true;
  PelmoraAds::setDataObj(configXml("first"));
  // Drops the lines of the accepted document, so the exact comparison below covers the refused
  // call alone.
  log.lines.clear();

  PelmoraAds::setDataObj(configXml("second"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Setting Data for Parsing.", "Data Already Set..."}));
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "first_bannerAdUnitId");
  EXPECT_EQ(PelmoraAds::dataObj, configXml("first"));
}

TEST_F(ConfigurationFetchTest, FallbackAfterAnAcceptedDocumentChangesNothing) {
  UtilsLumoSdk::isDebugOn = true;
  // The name leads to a valid built-in copy, so without the guard the "local" values would replace
  // the "net" ones.
  PelmoraAds::packageName = kFallbackPackage;
  PelmoraAds::setDataObj(configXml("net"));
  log.lines.clear();

  PelmoraAds::readDataLocally();
  EXPECT_EQ(log.lines, std::vector<std::string>{"Data Already Set"});
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "net_bannerAdUnitId");
}

TEST_F(ConfigurationFetchTest, TextThatFailsUsesUpTheRunsChance) {
  // Called directly, setDataObj passes the parse error to its caller and does not turn to the
  // built-in copy. isDataRead is already set by then, so the good document that follows is
  // refused.
  EXPECT_THROW(PelmoraAds::setDataObj("<LumoAds><IDs"), XmlSyntaxError);
  EXPECT_TRUE(PelmoraAds::isDataRead);
  PelmoraAds::setDataObj(configXml("net"));
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "");
}

TEST_F(ConfigurationFetchTest, ParsingDirectlyBypassesTheGuard) {
  // Both flags that make setDataObj refuse a document are set, and temp_parsingxml applies it all
  // the same. Whoever calls it has to do the guarding.
  PelmoraAds::HaltEverything = true;
  PelmoraAds::isDataRead = true;
  PelmoraAds::temp_parsingxml(configXml("direct"));
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "direct_bannerAdUnitId");
  EXPECT_EQ(PelmoraAds::dataObj, configXml("direct"));
}

TEST_F(ConfigurationFetchTest, MissingBuiltInCopyIsReportedEvenWithTheSdkLogOff) {
  NetworkHandler::configurationAddress = server.url("/missing.xml");
  PelmoraAds::setConfig(false, "no.such.package", "brambleyard", "1", *handler,
                        PelmoraAds::ScreenOrientation_Landscape);
  ASSERT_TRUE(runUntilAnswered());

  // The whole log is compared: with the SDK log off, these two lines and no others may appear.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"Ad configuration not fetched: " + server.url("/missing.xml") +
                                          ": HTTP 404; using the built-in copy",
                                      "LUMO SDK::file not found: no built-in resource \"no.such.package\""}));
  // A start without any document still counts as finished: both flags are set, while the fields
  // keep their start values and no StartAppID is stored.
  EXPECT_TRUE(PelmoraAds::isDataRead);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "");
  EXPECT_FALSE(PreferenceStore::hasKey("StartAppID"));

  UtilsLumoSdk::isDebugOn = true;
  // The failed attempt used up the guard, so it is opened again to let the read reach the missing
  // resource with the SDK log on.
  PelmoraAds::isDataRead = false;
  log.lines.clear();
  PelmoraAds::readDataLocally();
  EXPECT_TRUE(contains(log.lines, "no.such.package.xml not found or not readable"));
}

TEST_F(ConfigurationFetchTest, BrokenBuiltInCopyIsSilent) {
  engine::Resources::add("test.fetch.broken", withoutAttribute(configXml("local"), "_NativeAdID"));
  PelmoraAds::packageName = "test.fetch.broken";
  EXPECT_NO_THROW(PelmoraAds::init(std::nullopt));
  EXPECT_TRUE(log.lines.empty());
  // Fields are filled one after another and not rolled back, so the banner id is kept while the
  // attribute that was missing stays at its start value.
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "local_bannerAdUnitId");  // applied before the error
  EXPECT_EQ(AdIDs::_NativeAdID, "");
  EXPECT_TRUE(PelmoraAds::isDataRead);
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
}

// The copy that ships in the game: named by the bundle identifier of
// assets/settings.json and complete enough for every reader of AdIDs.
TEST_F(ConfigurationFetchTest, ShippedBuiltInCopyApplies) {
  std::ifstream settings(engine::test::sourceDir() / "assets" / "settings.json");
  ASSERT_TRUE(settings);
  const std::string bundle = nlohmann::json::parse(settings).at("bundle_identifier").get<std::string>();
  // Stops here when the resource is missing, with the bundle name in the message, since every
  // later check would fail for that one reason.
  ASSERT_TRUE(engine::Resources::text(bundle).has_value()) << "no built-in resource named " << bundle;

  PelmoraAds::packageName = bundle;
  PelmoraAds::readDataLocally();
  EXPECT_TRUE(PelmoraAds::isDataRead);
  EXPECT_TRUE(PreferenceStore::hasKey("StartAppID"));  // applied to the end
  EXPECT_FALSE(AdIDs::_interstitialOnSelectionId.empty());
  for (const std::optional<std::string>* flag :
       {&AdIDs::FlurryID, &AdIDs::ShowNewVersionDialog, &AdIDs::ShowMiniAdIconOnGameStart,
        &AdIDs::LoadingWaitTimeOnGameStart, &AdIDs::ForceDownloadNewGameOnCancelButtonClick,
        &AdIDs::EnableDelayForbuttonsOnDialogs, &AdIDs::EnableDelayForLevelSelectionLoadingPanel,
        &AdIDs::ShowBigBannerOnGameStart})
    EXPECT_TRUE(flag->has_value());
  // The waiting time is held as text, and std::stod throws when it does not begin with a number.
  EXPECT_NO_THROW((void)std::stod(*AdIDs::LoadingWaitTimeOnGameStart));
}

// The whole path as it runs on a publisher's machine: brambleyard-publisher's
// server publishes a folder and the game fetches from it.
TEST_F(ConfigurationFetchTest, FetchesFromThePublisherServer) {
  engine::test::TempFolder folder;
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the server can be asked for it.
  std::ofstream(folder / "adconfig.xml") << configXml("published");
  PublisherServer publisher(folder.path(), nullptr);
  // Port 0 lets the system choose a free one. Binding before the serving thread starts makes the
  // number available for the address below.
  const std::optional<int> port = publisher.bind(0);
  ASSERT_TRUE(port);
  std::thread serving([&] { publisher.serve(); });

  configure("http://127.0.0.1:" + std::to_string(*port) + "/adconfig.xml");
  // The result is kept and checked after the join: a fatal assertion returns from the test at
  // once, and destroying a thread that is still joinable ends the process.
  const bool answered = runUntilAnswered();
  publisher.stop();
  serving.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(AdIDs::_bannerAdUnitId, "published_bannerAdUnitId");
  EXPECT_TRUE(PelmoraAds::pelmoraAdsSdk_initialized);
}

}  // namespace
}  // namespace adsdk
