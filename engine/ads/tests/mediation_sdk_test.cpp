/*
 * Exercises the mediation SDK through a real Engine stepped in fixed frames, so that load delays,
 * overlay times and event delivery come out the same on each run. The fixture installs the SDK
 * over an empty creative folder and attaches an EventLog. A test then registers its ad units,
 * makes calls, runs the engine for some seconds and compares the log, the SDK's state and the
 * captured warnings. State changes can be seen straight after a call, whereas listener events need
 * a further frame, which is why many tests run a little before they look at the events.
 */
#include "engine/ads/mediation_sdk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/mediation.h"
#include "engine/base/tests/test_support.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace engine::ads {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Every event, as "hook:unit[:detail]", in the order delivered, with the frame it came in.
struct EventLog {
  std::vector<std::string> events;
  std::vector<long long> frames;

  // The hooks keep a pointer to this log and a reference to the engine, so neither may be moved or
  // destroyed while the SDK can still call them. The two vectors grow together: frames[i] is the
  // frame in which events[i] arrived. The failed hooks drop their second argument, so tests don't
  // depend on its wording.
  AdListener listener(Engine& engine) {
    auto put = [this, &engine](std::string text) {
      events.push_back(std::move(text));
      frames.push_back(engine.timeState().frameCount);
    };
    AdListener l;
    l.sdkInitialized = [put](const std::string& u) { put("sdkInitialized:" + u); };
    l.bannerLoaded = [put](const std::string& u, AdSize s) { put("bannerLoaded:" + u + ":" + sizeText(s)); };
    l.interstitialLoaded = [put](const std::string& u) { put("interstitialLoaded:" + u); };
    l.interstitialFailed = [put](const std::string& u, const std::string&) {
      put("interstitialFailed:" + u);
    };
    l.interstitialShown = [put](const std::string& u) { put("interstitialShown:" + u); };
    l.interstitialClosed = [put](const std::string& u) { put("interstitialClosed:" + u); };
    l.rewardedVideoLoaded = [put](const std::string& u) { put("rewardedVideoLoaded:" + u); };
    l.rewardedVideoFailed = [put](const std::string& u, const std::string&) {
      put("rewardedVideoFailed:" + u);
    };
    l.rewardedVideoShown = [put](const std::string& u) { put("rewardedVideoShown:" + u); };
    l.rewardedVideoRewarded = [put](const std::string& u, const AdReward& r) {
      put("rewardedVideoRewarded:" + u + ":" + r.label);
    };
    l.rewardedVideoClosed = [put](const std::string& u) { put("rewardedVideoClosed:" + u); };
    return l;
  }
};

class MediationSdkTest : public ::testing::Test {
 protected:
  explicit MediationSdkTest(bool headless = true) : engine_({.headless = headless}) {}

  // Installs the SDK and hooks up the event log. listening_ keeps a repeated call from adding a
  // second listener, which would record each event twice.
  MediationSdk& sdk(MediationOptions options = {}) {
    if (!options.creativeFolder) options.creativeFolder = creatives_.path();  // empty: labelled frames
    MediationSdk& s = MediationSdk::install(engine_, std::move(options));
    if (!listening_) {
      s.addListener(events_.listener(engine_));
      listening_ = true;
    }
    return s;
  }
  // Registers ids per format, and the tests lean on that split: "inter-1" is known as an
  // interstitial but unknown as a banner or a video.
  MediationSdk& knownUnits() {
    MediationSdk& s = sdk();
    s.loadBannerPluginsForAdUnits({"banner-1", "big-1"});
    s.loadInterstitialPluginsForAdUnits({"inter-1", "inter-2"});
    s.loadRewardedVideoPluginsForAdUnits({"video-1"});
    return s;
  }
  void run(double seconds) { engine_.runFor(seconds, kFrame); }

  // Members are built in this order and destroyed in reverse, so the log capture and the temporary
  // folder exist before the engine and outlast it.
  test::LogCapture log_;
  test::TempFolder creatives_;
  Engine engine_;
  EventLog events_;
  bool listening_ = false;
};

// Calls initializeSdk once, from inside a frame's update, and notes the frame number so the test
// can compare it with the frame of the event.
class Initialiser : public Behaviour {
  BY_BEHAVIOUR(Initialiser)
 public:
  long long calledInFrame = -1;
  void update() override {
    if (calledInFrame >= 0) return;
    calledInFrame = Engine::current().timeState().frameCount;
    MediationSdk::current().initializeSdk({"banner-1"});
  }
};

// The call is made during frame 1 and the event must carry frame 2. The empty log after the first
// frame rules out delivery within the calling frame.
TEST_F(MediationSdkTest, InitialisedEventComesAtTheStartOfTheNextFrame) {
  MediationSdk& s = sdk();
  Initialiser& init = engine_.scene().create("Init").addComponent<Initialiser>();
  engine_.frame(kFrame);
  ASSERT_EQ(init.calledInFrame, 1);
  EXPECT_TRUE(events_.events.empty());
  EXPECT_FALSE(s.isSdkInitialized());

  engine_.frame(kFrame);
  EXPECT_EQ(events_.events, std::vector<std::string>{"sdkInitialized:banner-1"});
  EXPECT_EQ(events_.frames, std::vector<long long>{2});
  EXPECT_TRUE(s.isSdkInitialized());

  s.initializeSdk({"banner-1"});  // again: no second event
  run(0.5);
  EXPECT_EQ(events_.events.size(), 1u);
}

// A platform service earlier in the frame (the web client's callbacks) may be the caller.
class InitialisingSystem : public System {
 public:
  void frameStart() override {
    if (!done) MediationSdk::current().initializeSdk({"banner-1"});
    done = true;
  }
  bool done = false;
};

TEST_F(MediationSdkTest, InitialisedFromAnEarlierSystemStillWaitsAFrame) {
  // Added ahead of sdk() so that its frameStart comes earlier in the frame. Without the wait, the
  // SDK could deliver the event later in that same frame 1; the test demands frame 2.
  engine_.addSystem<InitialisingSystem>();
  sdk();
  engine_.frame(kFrame);
  EXPECT_TRUE(events_.events.empty());
  engine_.frame(kFrame);
  EXPECT_EQ(events_.frames, std::vector<long long>{2});
}

TEST_F(MediationSdkTest, InitialisationWithoutAnAdUnitFails) {
  MediationSdk& s = sdk();
  s.initializeSdk({""});
  run(0.5);
  EXPECT_FALSE(s.isSdkInitialized());
  EXPECT_TRUE(events_.events.empty());
  EXPECT_EQ(log_.lines.size(), 1u);

  // This call is made between frames, so a single frame is enough to deliver it, unlike a call
  // made from within a frame.
  s.initializeSdk({"banner-1"});  // a later valid attempt still works
  engine_.frame(kFrame);
  EXPECT_TRUE(s.isSdkInitialized());
}

struct UnitCase {
  std::string name;
  std::function<void(MediationSdk&)> call;
  std::string op;
};

class UnknownUnitTest : public MediationSdkTest, public ::testing::WithParamInterface<UnitCase> {};

// A rejected call must still be journalled, must warn exactly once and must leave everything else
// alone. The first run of 1 s makes "inter-1" Ready, so a show call that ignored the id or the
// format would have an ad to put up.
TEST_P(UnknownUnitTest, WarnsOnceAndDoesNothing) {
  MediationSdk& s = knownUnits();
  s.requestInterstitial("inter-1");  // something that could be shown by mistake
  run(1.0);
  const auto before = events_.events;
  const std::size_t calls = s.journal().calls().size();
  // Clears what the set-up may have logged, so that the count below belongs to the call under
  // test.
  log_.lines.clear();

  GetParam().call(s);
  // Long enough for a load started by mistake to finish. An overlay shown by mistake would have
  // closed again by now in a headless run, so the Ready state and the unchanged events are what
  // reveal it.
  run(2.0);

  EXPECT_EQ(log_.lines.size(), 1u) << ::testing::PrintToString(log_.lines);
  ASSERT_EQ(s.journal().calls().size(), calls + 1);
  EXPECT_EQ(s.journal().calls().back().op, GetParam().op);
  EXPECT_TRUE(s.banners().empty());
  EXPECT_FALSE(s.overlay().has_value());
  EXPECT_EQ(s.adState(AdFormat::Interstitial, "inter-1"), FullScreenAdState::Ready);
  EXPECT_EQ(events_.events, before);
}

// The first field becomes the test's name suffix, which GoogleTest requires to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, UnknownUnitTest,
    ::testing::Values(
        UnitCase{"BannerUnknown", [](MediationSdk& s) { s.requestBanner("nope", AdPosition::TopLeft); },
                 "requestBanner"},
        UnitCase{"BannerEmpty", [](MediationSdk& s) { s.requestBanner("", AdPosition::TopLeft); },
                 "requestBanner"},
        UnitCase{"BannerWithInterstitialUnit",
                 [](MediationSdk& s) { s.requestBanner("inter-1", AdPosition::TopLeft); }, "requestBanner"},
        UnitCase{"ShowBannerEmpty", [](MediationSdk& s) { s.showBanner("", true); }, "showBanner"},
        UnitCase{"DestroyBannerUnknown", [](MediationSdk& s) { s.destroyBanner("nope"); }, "destroyBanner"},
        UnitCase{"InterstitialWithBannerUnit", [](MediationSdk& s) { s.requestInterstitial("banner-1"); },
                 "requestInterstitial"},
        UnitCase{"ShowInterstitialEmpty", [](MediationSdk& s) { s.showInterstitial(""); },
                 "showInterstitial"},
        UnitCase{"ShowInterstitialAsVideo", [](MediationSdk& s) { s.showRewardedVideo("inter-1"); },
                 "showRewardedVideo"},
        UnitCase{"VideoEmpty", [](MediationSdk& s) { s.requestRewardedVideo(""); }, "requestRewardedVideo"}),
    [](const auto& info) { return info.param.name; });

// The empty id costs one warning and is skipped, while the valid id beside it is still registered,
// and for the banner format only.
TEST_F(MediationSdkTest, EmptyIdsInAPluginListNeverBecomeKnown) {
  MediationSdk& s = sdk();
  s.loadBannerPluginsForAdUnits({"", "banner-1"});
  EXPECT_EQ(log_.lines.size(), 1u);
  EXPECT_TRUE(s.knowsAdUnit(AdFormat::Banner, "banner-1"));
  EXPECT_FALSE(s.knowsAdUnit(AdFormat::Banner, ""));
  EXPECT_FALSE(s.knowsAdUnit(AdFormat::Interstitial, "banner-1"));
}

TEST_F(MediationSdkTest, BannerLoadsAfterTheDelayThenShowsAtItsPosition) {
  MediationSdk& s = knownUnits();
  s.requestBanner("big-1", AdPosition::TopLeft, kMediumRectangle);
  EXPECT_EQ(s.bannerState("big-1"), BannerState::Loading);
  // Brackets the load time: still loading at 0.45 s, shown by 0.55 s. Changing the delay beyond
  // these bounds breaks this test, and other tests also count on a load being done after 0.55 s.
  run(0.45);
  EXPECT_EQ(s.bannerState("big-1"), BannerState::Loading);
  EXPECT_TRUE(events_.events.empty());

  run(0.1);
  EXPECT_EQ(s.bannerState("big-1"), BannerState::Shown);
  EXPECT_EQ(events_.events, std::vector<std::string>{"bannerLoaded:big-1:300x250"});
  ASSERT_NE(s.banner("big-1"), nullptr);
  EXPECT_EQ(s.banner("big-1")->frame, (Rect{0, 0, 300, 250}));
  EXPECT_EQ(s.banner("big-1")->creative.label, "Ad 300x250");

  s.showBanner("big-1", false);
  EXPECT_EQ(s.bannerState("big-1"), BannerState::Hidden);
  s.showBanner("big-1", true);
  EXPECT_EQ(s.bannerState("big-1"), BannerState::Shown);
  s.destroyBanner("big-1");
  EXPECT_EQ(s.bannerState("big-1"), BannerState::None);
  // The unit is still registered, so showing it without a banner is silently ignored. The empty
  // log at the end tells this apart from an unknown unit, which warns.
  s.showBanner("big-1", true);  // nothing to show: stays gone
  EXPECT_EQ(s.bannerState("big-1"), BannerState::None);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(MediationSdkTest, BannerHiddenWhileLoadingStaysHiddenOnceLoaded) {
  MediationSdk& s = knownUnits();
  s.requestBanner("banner-1", AdPosition::TopLeft);
  // Sent before the load ends, so the SDK has to remember the wish and apply it on completion
  // instead of showing the banner by default.
  s.showBanner("banner-1", false);
  run(1.0);
  EXPECT_EQ(s.bannerState("banner-1"), BannerState::Hidden);
}

TEST_F(MediationSdkTest, RequestingABannerAgainReplacesIt) {
  MediationSdk& s = knownUnits();
  s.requestBanner("banner-1", AdPosition::TopLeft);
  run(1.0);
  s.requestBanner("banner-1", AdPosition::BottomRight);
  // Checked before any frame runs: the old banner is gone at the moment of the second request, not
  // when its successor has loaded.
  ASSERT_EQ(s.banners().size(), 1u);
  EXPECT_EQ(s.bannerState("banner-1"), BannerState::Loading);
  run(1.0);
  // The right and bottom edges meet those of a 1280 by 720 canvas: 1280 - 320 = 960 and 720 - 50 =
  // 670.
  EXPECT_EQ(s.banner("banner-1")->frame, (Rect{960, 670, 320, 50}));
}

struct FrameCase {
  AdPosition position;
  AdSize size;
  Rect frame;
};

class BannerFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(BannerFrameTest, SitsOnTheReferenceCanvas) {
  EXPECT_EQ(bannerFrame(GetParam().position, GetParam().size), GetParam().frame);
}

// Centring halves the space left over on the 1280 by 720 canvas: (1280 - 300) / 2 = 490 across and
// (720 - 250) / 2 = 235 down for the medium rectangle.
INSTANTIATE_TEST_SUITE_P(
    Positions, BannerFrameTest,
    ::testing::Values(FrameCase{AdPosition::TopCentre, kStandardBanner, {480, 0, 320, 50}},
                      FrameCase{AdPosition::TopRight, kStandardBanner, {960, 0, 320, 50}},
                      FrameCase{AdPosition::Centre, kMediumRectangle, {490, 235, 300, 250}},
                      FrameCase{AdPosition::BottomLeft, kMediumRectangle, {0, 470, 300, 250}},
                      FrameCase{AdPosition::BottomCentre, kStandardBanner, {480, 670, 320, 50}}));

TEST_F(MediationSdkTest, InterstitialShowsAsAnOverlayAndClosesByItselfInHeadlessRuns) {
  MediationSdk& s = knownUnits();
  s.requestInterstitial("inter-1");
  EXPECT_FALSE(s.isInterstitialReady("inter-1"));
  run(0.55);
  EXPECT_TRUE(s.isInterstitialReady("inter-1"));

  s.showInterstitial("inter-1");
  ASSERT_TRUE(s.overlay().has_value());
  EXPECT_EQ(s.overlay()->format, AdFormat::Interstitial);
  EXPECT_EQ(s.overlay()->adUnitId, "inter-1");
  EXPECT_EQ(s.overlay()->creative.label, "Ad");
  EXPECT_TRUE(s.overlay()->closeButton.contains(1250, 40));
  EXPECT_FALSE(s.isInterstitialReady("inter-1"));  // shown once

  // Brackets the headless overlay's life: still up after 0.9 s, gone after 1.05 s.
  run(0.9);
  EXPECT_TRUE(s.overlay().has_value());
  run(0.15);
  EXPECT_FALSE(s.overlay().has_value());
  EXPECT_EQ(events_.events,
            (std::vector<std::string>{"interstitialLoaded:inter-1", "interstitialShown:inter-1",
                                      "interstitialClosed:inter-1"}));
}

TEST_F(MediationSdkTest, RequestingAgainWhileLoadingKeepsTheFirstDeadline) {
  MediationSdk& s = knownUnits();
  s.requestInterstitial("inter-1");
  run(0.3);
  s.requestInterstitial("inter-1");
  // Now 0.55 s after the first request but only 0.25 s after the second. The ad must be Ready,
  // with a single loaded event for both requests.
  run(0.25);
  EXPECT_EQ(s.adState(AdFormat::Interstitial, "inter-1"), FullScreenAdState::Ready);
  EXPECT_EQ(events_.events, std::vector<std::string>{"interstitialLoaded:inter-1"});
}

// The order matters as much as the content: the reward has to arrive before the closed event.
TEST_F(MediationSdkTest, RewardedVideoPaysItsRewardThenCloses) {
  MediationSdk& s = knownUnits();
  s.requestRewardedVideo("video-1");
  run(0.55);
  s.showRewardedVideo("video-1");
  run(1.05);
  EXPECT_FALSE(s.overlay().has_value());
  EXPECT_EQ(events_.events, (std::vector<std::string>{
                                "rewardedVideoLoaded:video-1", "rewardedVideoShown:video-1",
                                "rewardedVideoRewarded:video-1:reward", "rewardedVideoClosed:video-1"}));
}

TEST_F(MediationSdkTest, ShowingWithoutALoadedAdFails) {
  MediationSdk& s = knownUnits();
  s.showInterstitial("inter-1");  // never requested
  s.requestInterstitial("inter-2");
  s.showInterstitial("inter-2");  // still loading
  // Enough frames to deliver both failures, yet too short for "inter-2" to load, so no loaded
  // event joins the list.
  run(0.1);
  EXPECT_FALSE(s.overlay().has_value());
  EXPECT_EQ(log_.lines.size(), 2u);
  EXPECT_EQ(events_.events,
            (std::vector<std::string>{"interstitialFailed:inter-1", "interstitialFailed:inter-2"}));
}

TEST_F(MediationSdkTest, OnlyOneOverlayAtATime) {
  MediationSdk& s = knownUnits();
  s.requestInterstitial("inter-1");
  s.requestRewardedVideo("video-1");
  run(0.55);
  s.showInterstitial("inter-1");
  s.showRewardedVideo("video-1");
  EXPECT_EQ(s.overlay()->adUnitId, "inter-1");
  EXPECT_EQ(s.adState(AdFormat::RewardedVideo, "video-1"),
            FullScreenAdState::Ready);  // still there for later
  // Delivers the failure while staying well under the overlay's headless life, so that a closed
  // event can't become the last entry.
  run(0.1);
  EXPECT_EQ(events_.events.back(), "rewardedVideoFailed:video-1");
}

// Same fixture with a windowed engine, where overlays have no timer to close them and the test
// plays the part of the user.
class WindowedMediationSdkTest : public MediationSdkTest {
 protected:
  WindowedMediationSdkTest() : MediationSdkTest(/*headless=*/false) {}
};

TEST_F(WindowedMediationSdkTest, OverlayStaysUntilTheCloseButton) {
  MediationSdk& s = knownUnits();
  EXPECT_FALSE(s.overlaysCloseByThemselves());
  s.requestInterstitial("inter-1");
  run(0.55);
  s.showInterstitial("inter-1");
  // Far beyond the roughly 1 s after which a headless overlay would have closed.
  run(5.0);
  ASSERT_TRUE(s.overlay().has_value());

  s.closeOverlay();
  EXPECT_FALSE(s.overlay().has_value());
  EXPECT_EQ(events_.events.back(),
            "interstitialShown:inter-1");  // the closed event waits for the frame start
  engine_.frame(kFrame);
  EXPECT_EQ(events_.events.back(), "interstitialClosed:inter-1");
}

TEST_F(WindowedMediationSdkTest, RewardedVideoClosedEarlyPaysNothing) {
  MediationSdk& s = knownUnits();
  s.requestRewardedVideo("video-1");
  run(0.55);
  s.showRewardedVideo("video-1");
  // Closes the video halfway: the headless test sees the reward within 1.05 s of showing, while
  // here it must be absent though the shown and closed events still come.
  run(0.5);
  s.closeOverlay();
  engine_.frame(kFrame);
  EXPECT_EQ(events_.events,
            (std::vector<std::string>{"rewardedVideoLoaded:video-1", "rewardedVideoShown:video-1",
                                      "rewardedVideoClosed:video-1"}));
}

// Calls the SDK from inside its own callbacks, so event delivery has to cope with new requests,
// and new events, arising while it is under way.
TEST_F(MediationSdkTest, HandlersMayCallTheSdk) {
  // The start-up pattern: preload everything from the initialised event.
  MediationSdk& s = knownUnits();
  AdListener l;
  l.sdkInitialized = [&s](const std::string&) {
    s.requestBanner("big-1", AdPosition::TopLeft, kMediumRectangle);
    s.requestInterstitial("inter-1");
  };
  l.interstitialLoaded = [&s](const std::string& unit) { s.showInterstitial(unit); };
  s.addListener(std::move(l));
  s.initializeSdk({"banner-1"});
  // Covers one frame for the initialised event plus the load time, and ends before the overlay
  // shown on loading would close by itself.
  run(0.6);
  EXPECT_EQ(s.bannerState("big-1"), BannerState::Shown);
  ASSERT_TRUE(s.overlay().has_value());
  EXPECT_EQ(s.overlay()->adUnitId, "inter-1");
}

// Journal listeners are called at once, not at the next frame start: no frame runs between the
// calls and the checks. Arguments are recorded as text with defaults filled in, so the omitted
// banner size appears as "320x50". The call for the unknown unit "nope" is heard too.
TEST_F(MediationSdkTest, JournalListenerHearsEveryCallInOrder) {
  MediationSdk& s = knownUnits();
  std::vector<AdCall> heard;
  const int handle = s.addJournalListener([&heard](const AdCall& c) { heard.push_back(c); });
  // 0.25 s at 60 frames a second is 15 frames, which gives the frame and time expected of each
  // call below.
  run(0.25);

  // Through the static door, as game code calls it.
  Mediation::requestBanner("banner-1", AdPosition::TopLeft);
  Mediation::showBanner("banner-1", false);
  Mediation::requestInterstitial("inter-1", "", "");
  Mediation::requestRewardedVideo("video-1");
  Mediation::showRewardedVideo("nope");
  Mediation::reportApplicationOpen();
  s.removeJournalListener(handle);
  Mediation::destroyBanner("banner-1");

  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"requestBanner", {"banner-1", "TopLeft", "320x50"}},
      {"showBanner", {"banner-1", "false"}},
      {"requestInterstitial", {"inter-1", "", ""}},
      {"requestRewardedVideo", {"video-1", "", "", "", "99999", "99999", ""}},
      {"showRewardedVideo", {"nope", ""}},
      {"reportApplicationOpen", {""}},
  };
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(heard[i].op, expected[i].first) << i;
    EXPECT_EQ(heard[i].args, expected[i].second) << i;
    EXPECT_EQ(heard[i].frame, 15) << i;
    EXPECT_NEAR(heard[i].realTime, 0.25, 1e-9) << i;
  }
  EXPECT_EQ(s.journal().calls().back().op, "destroyBanner");  // recorded, though no longer heard
}

TEST_F(MediationSdkTest, CreativesRotateThroughTheImagesInNameOrder) {
  // Created out of order, so a pass proves sorting by name. The text file must be left out of the
  // rotation.
  for (const char* name : {"b.png", "a.png", "readme.txt"}) std::ofstream(creatives_ / name) << "x";
  MediationSdk& s = knownUnits();
  s.requestBanner("banner-1", AdPosition::TopLeft);
  // Letting each load finish before the next request fixes the order in which creatives are handed
  // out: a.png, b.png, then a.png again.
  run(0.55);
  s.requestInterstitial("inter-1");
  run(0.55);
  s.requestInterstitial("inter-2");
  run(0.55);
  EXPECT_EQ(s.banner("banner-1")->creative.image, "a.png");
  EXPECT_TRUE(s.banner("banner-1")->creative.label.empty());
  s.showInterstitial("inter-1");
  EXPECT_EQ(s.overlay()->creative.image, "b.png");
  // Lets the first overlay close, since a second one is refused while it is up.
  run(1.05);
  s.showInterstitial("inter-2");
  EXPECT_EQ(s.overlay()->creative.image, "a.png");
}

TEST_F(MediationSdkTest, StateOutlivesSceneLoads) {
  engine_.registerScene("Start", [](Scene&) {});
  engine_.registerScene("GUI", [](Scene&) {});
  ASSERT_TRUE(engine_.loadSceneNow("Start"));
  MediationSdk& s = knownUnits();
  s.requestBanner("banner-1", AdPosition::TopLeft);
  // The scene changes while the banner is still loading, so the pending load has to survive as
  // well as the SDK instance.
  engine_.loadScene("GUI");
  run(1.0);
  ASSERT_EQ(engine_.scene().name(), "GUI");
  EXPECT_EQ(&MediationSdk::current(), &s);
  EXPECT_EQ(s.bannerState("banner-1"), BannerState::Shown);
}

}  // namespace
}  // namespace engine::ads
