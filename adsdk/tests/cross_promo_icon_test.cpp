// Cross-promotion icons against an icon server on 127.0.0.1: taking the
// package text, the background download and the cache, what is shown and when,
// failures, refused cache names, and both platform branches.
#include "adsdk/cross_promo_icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "adsdk/icon_visuals.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/screen_fader.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "adsdk/tests/icon_test_support.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/texture_library.h"
#include "engine/ui/image.h"
#include "engine/web/url_opener.h"

namespace adsdk {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// 1/64 s adds up exactly in binary, so the waits of the cycle end on known frames.
constexpr double kFrame = 1.0 / 64;

// The main picture's address is the package text itself and has no extension; only the cached copy
// gets ".png". The variants carry ".1.png" and ".2.png" both on the server and in the cache.
constexpr const char* kMainPath = "/icons/moreadicons/com.pub.game";
constexpr const char* kVariant1Path = "/icons/moreadicons/com.pub.game.1.png";
constexpr const char* kVariant2Path = "/icons/moreadicons/com.pub.game.2.png";
// Where the variant-1 block looks for variant 2: the server's top folder.
constexpr const char* kTopFolderVariant2Path = "/icons/com.pub.game.2.png";
constexpr const char* kStoreLink = "market://details?id=com.pub.game";

struct FileNameCase {
  const char* name;
  std::string text;
  std::string fileName;
};
// GoogleTest finds PrintTo by argument lookup, so a failing case is reported by its name instead
// of a dump of its bytes.
void PrintTo(const FileNameCase& c, std::ostream* os) { *os << c.name; }

class GetFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

// A dot anywhere in the text makes it count as an address, which is then cut after its last slash:
// "a.b/c" gives "c" although the dot is before the slash, while "games/pub" has no dot and comes
// back whole. A trailing slash leaves an empty name, which UnsafeCacheNameTest expects to be
// refused later.
TEST_P(GetFileNameTest, LastPathSegmentOnlyForAnAddressWithADot) {
  EXPECT_EQ(CrossPromoIcon::getFileName(GetParam().text), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Texts, GetFileNameTest,
                         ::testing::Values(FileNameCase{"Address",
                                                        "http://icons.example/moreadicons/com.pub.game",
                                                        "com.pub.game"},
                                           FileNameCase{"BareIdentifier", "com.pub.game", "com.pub.game"},
                                           FileNameCase{"SlashWithoutDot", "games/pub", "games/pub"},
                                           FileNameCase{"DotOnlyBeforeTheSlash", "a.b/c", "c"},
                                           FileNameCase{"TrailingSlash", "http://host.example/", ""},
                                           FileNameCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives each test its own data folder, icon server and engine. The usual order is to fill the
// server or the cache, call addIcon, set PelmoraAds::arrpackages[0], then run frames; nothing
// moves on unless a test runs them.
class IconTest : public test::AdStateTest {
 protected:
  void SetUp() override {
    AdStateTest::SetUp();
    dataFolder = tmp / "data";
    fs::create_directories(dataFolder);
    engine::Files::setDataFolder(dataFolder);
    // The settings are static and outlast the fixture, so the earlier values are kept here for
    // TearDown to put back.
    savedBase = engine::PublisherSettings::get(kIconServerSetting);
    savedBranch = engine::PublisherSettings::get(kPlatformBranchSetting);
    engine::PublisherSettings::set(kIconServerSetting, server.url("/icons/"));
    engine::PublisherSettings::set(kPlatformBranchSetting, "android");
    engine::UrlOpener::setHandler([this](const std::string& url) { opened.push_back(url); });
    // The three pictures differ in size and colour, so a mix-up between them shows in the byte
    // comparisons of the cache files.
    mainPng = test::pngBytes(tmp.path(), 4, 2, 255, 0, 0);
    variant1Png = test::pngBytes(tmp.path(), 3, 3, 0, 255, 0);
    variant2Png = test::pngBytes(tmp.path(), 2, 5, 0, 0, 255);
    launch();
  }
  void TearDown() override {
    // The engine goes first, while the settings, the data folder and the URL handler it may use
    // are still in place. The handler captures this fixture, so it must be cleared before the
    // fixture is destroyed.
    engine_.reset();
    engine::UrlOpener::setHandler({});
    engine::PublisherSettings::set(kIconServerSetting, savedBase.value_or(""));
    engine::PublisherSettings::set(kPlatformBranchSetting, savedBranch.value_or(""));
    engine::Files::setDataFolder({});
    test::resetIconStatics();
    AdStateTest::TearDown();
  }

  // A new process on the same data folder: start values, a new engine.
  void launch() {
    // The old engine is destroyed before the statics are reset, so nothing it does on the way out
    // can leave marks in the fresh values. Afterwards image, fader and any icon reference from
    // before are dangling; call addIcon again before using them. The server and its request list
    // carry on.
    engine_.reset();
    test::resetIconStatics();
    test::resetAdState();
    engine_.emplace();
  }
  engine::Engine& e() { return *engine_; }

  // An icon of class T on a UI image, with its fader.
  template <class T = MiniADdIcon_script>
  T& addIcon(const char* name = "Icon") {
    // image and fader are overwritten by each call and so refer to the icon added last. A test
    // with several icons must copy the pointer between calls, as EachClassKeepsItsOwnStatics does.
    engine::SceneObject& o = e().scene().create(name);
    image = &o.addComponent<engine::Image>();
    fader = &o.addComponent<ScreenFader>();
    return o.addComponent<T>();
  }

  void serveAll() {
    server.serve(kMainPath, mainPng);
    server.serve(kVariant1Path, variant1Png);
    server.serve(kVariant2Path, variant2Png);
  }
  // The suffix includes its dots: ".1.png" gives com.pub.game.1.png in the data folder.
  fs::path cached(const std::string& suffix) const { return dataFolder / ("com.pub.game" + suffix); }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void cache(const std::string& suffix, const std::string& bytes) {
    ASSERT_TRUE(engine::Files::writeTextAtomic(cached(suffix), bytes));
  }
  void cacheAll() {
    cache(".png", mainPng);
    cache(".1.png", variant1Png);
    cache(".2.png", variant2Png);
  }

  void frames(int n) {
    // Engine time moves by exactly kFrame per call whatever the wall clock does, so frames(64 *
    // 13) is thirteen seconds of the icon's time.
    for (int i = 0; i < n; ++i) e().frame(kFrame);
  }
  // Frames until `done`, giving the loopback server a moment between them.
  bool runUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // default limit of 3000 frames is about 47 s of engine time, but as little as 1.5 s of
    // sleeping for the server's sake.
    for (int i = 0; i < maxFrames && !done(); ++i) {
      e().frame(kFrame);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Asked once more, so that a condition met by the very last frame still counts.
    return done();
  }
  double now() const { return engine::Time::realtimeSinceStartup(); }
  // The picture is up: the UI image is switched on and has a picture (before
  // its first frame the image is on, with nothing in it).
  static bool shownOn(const engine::Image* i) { return i->enabled() && !i->sprite.empty(); }
  bool shown() const { return shownOn(image); }
  std::string shownFile() const { return fs::path(image->sprite).filename().string(); }

  // A first launch that downloads all three pictures and starts the cycle.
  void downloadEverything() {
    serveAll();
    addIcon();
    PelmoraAds::arrpackages[0] = server.url(kMainPath);
    // Waiting for the picture is enough to have everything: on a first launch it goes up only
    // after all three requests, as the test below checks.
    ASSERT_TRUE(runUntil([&] { return shown(); }));
  }

  // Lives as long as the fixture, so requests add up across launch(). A test that launches twice
  // must compare with the list taken before the second launch.
  test::IconServer server;
  fs::path dataFolder;
  // Empty when the setting had no value before the test; TearDown then writes an empty string in
  // its place.
  std::optional<std::string> savedBase, savedBranch;
  Lines opened;
  std::string mainPng, variant1Png, variant2Png;
  // Optional so that launch() and TearDown can destroy the engine at a chosen moment.
  std::optional<engine::Engine> engine_;
  // Not owned: image and fader are components in the scene of the current engine and die with it.
  engine::Image* image = nullptr;
  ScreenFader* fader = nullptr;
};

TEST_F(IconTest, FirstLaunchWaitsForThePackageThenDownloadsCachesAndShows) {
  serveAll();
  auto& icon = addIcon();
  // Without a package text the icon must stay idle: no request, nothing taken, and its image
  // switched off.
  frames(10);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(MiniADdIcon_script::checkurl);
  EXPECT_FALSE(image->enabled());

  const std::string package = server.url(kMainPath);
  PelmoraAds::arrpackages[0] = package;
  ASSERT_TRUE(runUntil([&] { return shown(); }));

  // Variant 2 is asked for directly beside variant 1 here. The top folder is tried first only when
  // the main picture was not downloaded in this run, as the cached, missing and bare identifier
  // cases show.
  EXPECT_EQ(server.requests(), (Lines{kMainPath, kVariant1Path, kVariant2Path}));
  EXPECT_EQ(engine::Files::readText(cached(".png")), mainPng);
  EXPECT_EQ(engine::Files::readText(cached(".1.png")), variant1Png);
  EXPECT_EQ(engine::Files::readText(cached(".2.png")), variant2Png);
  EXPECT_EQ(MiniADdIcon_script::tempaddpackage, package);
  EXPECT_EQ(MiniADdIcon_script::url, package);
  EXPECT_EQ(MiniADdIcon_script::miniicon_url, kStoreLink);

  EXPECT_EQ(image->sprite, cached(".png").string());
  // Stops the test when there is no sprite, since the next line dereferences it.
  ASSERT_TRUE(icon.tempaddsprite);
  const IconSprite& sprite = *icon.tempaddsprite;
  EXPECT_EQ(sprite.rect, (engine::Rect{0, 0, 4, 2}));
  EXPECT_EQ(sprite.pivot, (engine::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(sprite.pixelsPerUnit, 128);
  // Width 4 times height 2 times four bytes per pixel, so 32 bytes; the size is asserted before
  // the first pixel is read.
  ASSERT_EQ(sprite.texture->rgba.size(), 4u * 2 * 4);
  EXPECT_EQ((std::vector<unsigned char>(sprite.texture->rgba.begin(), sprite.texture->rgba.begin() + 4)),
            (std::vector<unsigned char>{255, 0, 0, 255}));
  // The widget UI finds the decoded picture by the sprite name, without the file.
  fs::remove(cached(".png"));
  const auto texture = engine::TextureLibrary::of(e()).find(image->sprite);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->width, 4);
  ASSERT_EQ(texture->height, 2);
  // Engine textures count rows from the bottom, so row 1 is the top row of this picture two rows
  // high. The range of four bytes is one RGBA pixel.
  EXPECT_EQ((std::vector<unsigned char>(texture->at(0, 1), texture->at(0, 1) + 4)),
            (std::vector<unsigned char>{255, 0, 0, 255}));

  // The tap goes through engine::UrlOpener to the handler set in SetUp, which records the link
  // instead of opening it.
  icon.OnMiniaddicon();
  EXPECT_EQ(opened, Lines{kStoreLink});
}

TEST_F(IconTest, SecondLaunchReadsTheCacheAndMakesNoRequest) {
  downloadEverything();
  // The server outlives the launch, so the first run's downloads stay in its list and must be
  // taken as the starting point.
  const auto requestsBefore = server.requests();

  launch();
  addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  frames(2);  // the text is read, then taken: the files are found at once
  EXPECT_TRUE(MiniADdIcon_script::checkall);
  EXPECT_TRUE(MiniADdIcon_script::miconok && MiniADdIcon_script::icon1ok && MiniADdIcon_script::icon2ok);
  // Finding the files and showing the picture are separate steps: after two frames all flags are
  // set but the image is still off, and the third frame switches it on.
  EXPECT_FALSE(image->enabled());
  frames(1);
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(shownFile(), "com.pub.game.png");
  // Thirteen seconds cover a full round of the cycle, which is back at the main picture after 12
  // s, so both variants have had their turn from the cache too.
  frames(64 * 13);
  EXPECT_EQ(server.requests(), requestsBefore);
}

// A FIFO without a writer, or a link to an endless device, where a cached
// picture should be: refused at once with a warning, fetched again, and the
// download takes its place.
TEST_F(IconTest, ACachedPictureThatIsNotAFileIsFetchedAgain) {
  for (const char* kind : {"fifo", "device"}) {
    SCOPED_TRACE(kind);
    // Each kind needs a fresh run, because a picture is asked for at most once a run. The second
    // pass finds the variants already cached by the first.
    launch();
    fs::remove(cached(".png"));
    if (kind == std::string("fifo")) {
      // Opening a FIFO for reading normally blocks until a writer opens it, and /dev/zero never
      // reaches an end. A plain read of either would hang the test instead of failing it.
      ASSERT_EQ(::mkfifo(cached(".png").c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", cached(".png"));
    }
    serveAll();
    addIcon();
    PelmoraAds::arrpackages[0] = server.url(kMainPath);
    ASSERT_TRUE(runUntil([&] { return shown(); }));
    // symlink_status looks at the entry itself, so a link left in place would not pass as a file
    // whatever it points to.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cached(".png"))));
    EXPECT_EQ(engine::Files::readText(cached(".png")), mainPng);
  }
}

TEST_F(IconTest, OnlyTheMainPictureCachedShowsItAloneForTheLaunch) {
  cache(".png", mainPng);
  server.serve(kVariant1Path, variant1Png);
  server.serve(kVariant2Path, variant2Png);
  auto& icon = addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);

  // The third request being listed does not mean its answer has been handled, so the flag is
  // awaited as well.
  ASSERT_TRUE(runUntil([&] { return server.requests().size() == 3 && MiniADdIcon_script::icon2ok; }));
  EXPECT_EQ(server.requests(), (Lines{kVariant1Path, kTopFolderVariant2Path, kVariant2Path}));
  EXPECT_TRUE(image->enabled());
  // Twenty seconds are longer than a whole round of the cycle, so a variant would have shown by
  // now. The decision to show the main picture alone was taken before the variants arrived and
  // holds until the object is switched on again.
  frames(64 * 20);
  EXPECT_EQ(shownFile(), "com.pub.game.png");
  // The missing variant is named; no "gb0": the cycle never started.
  EXPECT_EQ(log.lines, (Lines{"Cross-promotion icon not fetched: " + server.url(kTopFolderVariant2Path) +
                              ": HTTP 404"}));

  // Switched off and on again, the icon decides afresh and now cycles.
  icon.object().setActive(false);
  icon.object().setActive(true);
  frames(1);
  // The main picture stands for 4 s and fades for 1.5 s, so 6 s falls after variant 1 has come up
  // at 5.5 s and before it begins to fade at 8 s.
  frames(64 * 6);
  EXPECT_EQ(shownFile(), "com.pub.game.1.png");
  EXPECT_EQ(log.lines,
            (Lines{"Cross-promotion icon not fetched: " + server.url(kTopFolderVariant2Path) + ": HTTP 404",
                   "gb0", "gb1"}));
}

// One line per change of what the icon shows or how it fades, timed from the
// moment the main picture first shows.
std::string cycleState(double t, const std::string& file, const ScreenFader& fader) {
  char line[96];
  // DoFade is looked at first, so "out" is what shows if both flags are set. Four decimals are
  // plenty to tell neighbouring frames of 1/64 s apart.
  std::snprintf(line, sizeof line, "%.4f %s %s %.1f", t, file.c_str(),
                fader.DoFade     ? "out"
                : fader.UnDoFade ? "in"
                                 : "-",
                fader.fadeSpeed);
  return line;
}

TEST_F(IconTest, CycleRunsInRealTimeWithItsFadesAndPauses) {
  cacheAll();
  addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  std::vector<std::pair<double, std::string>> logged;
  // The sink writes into the local vector by reference, so it has to be detached before the vector
  // goes out of scope.
  const int sink = engine::Log::attach([&](std::string_view line) { logged.emplace_back(now(), line); });
  engine::Time::setTimeScale(0);  // a paused game: the cycle's waits are in real time

  // Everything is cached, so a limit of ten frames is enough and also catches a start that waits
  // for the network.
  ASSERT_TRUE(runUntil([&] { return shown(); }, 10));
  const double shownAt = now();
  Lines changes;
  std::string last;
  auto record = [&] {
    const std::string state = cycleState(now() - shownAt, shownFile(), *fader);
    // Everything from the first space on is the state without its time, for example "
    // com.pub.game.png in 0.0". Comparing only that part adds a line when the file, direction or
    // speed changes, not on every frame.
    if (state.substr(state.find(' ')) != last) changes.push_back(state);
    last = state.substr(state.find(' '));
  };
  record();
  // Ends after the second round's change at 17.5 s and before the next one, due at 20 s.
  while (now() - shownAt < 18.0) {
    frames(1);
    record();
  }
  engine::Log::detach(sink);

  // The main picture stands for 4 s and each variant for 2.5 s, with a fade out of 1.5 s before
  // the next variant: 4 + 1.5 = 5.5, then 5.5 + 2.5 = 8. Variant 2 gives way to the main picture
  // at 12 s without a fade out. The second round repeats the first 12 s later, except that the
  // main picture now fades in at 1.5 instead of 0.0.
  EXPECT_EQ(changes, (Lines{
                         "0.0000 com.pub.game.png in 0.0",
                         "4.0000 com.pub.game.png out 0.8",
                         "5.5000 com.pub.game.1.png in 1.5",
                         "8.0000 com.pub.game.1.png out 0.8",
                         "9.5000 com.pub.game.2.png in 1.5",
                         "12.0000 com.pub.game.png in 1.5",
                         "16.0000 com.pub.game.png out 0.8",
                         "17.5000 com.pub.game.1.png in 1.5",
                     }));
  // Stops here on a different count, because the loop below indexes both lists alike.
  ASSERT_EQ(logged.size(), 4u);
  const std::vector<std::pair<double, std::string>> expected{
      {4.0, "gb0"}, {5.5, "gb1"}, {16.0, "gb0"}, {17.5, "gb1"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(logged[i].second, expected[i].second);
    // Can be compared exactly because frames of 1/64 s add up without rounding: 5.5 s is 352
    // frames.
    EXPECT_DOUBLE_EQ(logged[i].first - shownAt, expected[i].first);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(IconTest, FailedDownloadDuringTheCycleSwitchesTheIconOff) {
  cacheAll();
  auto& icon = addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  ASSERT_TRUE(runUntil([&] { return shown(); }, 10));
  const double shownAt = now();
  // The main picture is already up and variant 1 is not due until 5.5 s. The cycle looks for the
  // file again at that point, finds it gone and asks the server, which answers with a failure.
  fs::remove(cached(".1.png"));  // gone from the cache, and the server has nothing

  // 640 frames are 10 s of engine time, well past the moment when variant 1 is due.
  ASSERT_TRUE(runUntil([&] { return !icon.object().activeSelf(); }, 64 * 10));
  EXPECT_GE(now() - shownAt, 5.5);
  EXPECT_EQ(server.requests(), Lines{kVariant1Path});
  // The object goes off with the main picture still set; the missing variant never replaces it.
  EXPECT_EQ(shownFile(), "com.pub.game.png");
  EXPECT_FALSE(fs::exists(cached(".1.png")));
}

TEST_F(IconTest, BareIdentifierFetchesOnlyTheVariantsAndShowsNothing) {
  serveAll();
  auto& icon = addIcon();
  PelmoraAds::arrpackages[0] = "com.pub.game";
  ASSERT_TRUE(runUntil([&] { return MiniADdIcon_script::icon2ok; }));
  // One more second, so that a picture shown late would be caught by the checks below.
  frames(64);

  // The main picture's address is the bare text, which is no address at all.
  EXPECT_EQ(server.requests(), (Lines{kVariant1Path, kTopFolderVariant2Path, kVariant2Path}));
  EXPECT_EQ(MiniADdIcon_script::url, "com.pub.game");
  EXPECT_EQ(MiniADdIcon_script::miniicon_url, kStoreLink);
  EXPECT_FALSE(MiniADdIcon_script::miconok);
  EXPECT_TRUE(MiniADdIcon_script::icon1ok && MiniADdIcon_script::icon2ok);
  EXPECT_FALSE(image->enabled());
  // Only the image is off. A main picture that cannot be had at the start leaves the object
  // active, unlike a download failing in the middle of the cycle.
  EXPECT_TRUE(icon.object().activeSelf());
  EXPECT_FALSE(fs::exists(cached(".png")));
}

struct UnsafeNameCase {
  const char* name;
  std::string package;  // "@" stands for the icon server's root
  // The text expected between the parentheses of the warning.
  const char* reason;
};
void PrintTo(const UnsafeNameCase& c, std::ostream* os) { *os << c.name; }

class UnsafeCacheNameTest : public IconTest, public ::testing::WithParamInterface<UnsafeNameCase> {};

TEST_P(UnsafeCacheNameTest, IsRefusedWithNothingFetchedOrWritten) {
  std::string package = GetParam().package;
  if (const auto at = package.find('@'); at != std::string::npos) package.replace(at, 1, server.root());
  // A good picture waits at the ".." address, so a name that slipped through would really be
  // fetched and written.
  server.serve("/icons/moreadicons/..", mainPng);
  addIcon();
  PelmoraAds::arrpackages[0] = package;
  frames(3);
  // Real time for a request from the background to reach the server; the frames after it would
  // then handle its answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  frames(64);

  // The text was taken, but the search for pictures never counts as finished, because the name is
  // refused before it starts.
  EXPECT_TRUE(MiniADdIcon_script::checkurl);
  EXPECT_FALSE(MiniADdIcon_script::checkall);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(image->enabled());
  // The store link still reaches the start-up panel; the opener checks it when tapped.
  EXPECT_EQ(MiniADdIcon_script::miniicon_url, "market://details?id=" + CrossPromoIcon::getFileName(package));
  // Exactly one warning is expected, although the icon goes on running for dozens of frames after
  // the refusal.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].starts_with(std::string("Cross-promotion icon: cache name refused (") +
                                       GetParam().reason + "): "))
      << log.lines[0];
  // The search starts at the temporary folder, one level above the data folder, so it would also
  // find a picture written outside the cache or into a subfolder such as "games".
  for (const auto& entry : fs::recursive_directory_iterator(tmp.path()))
    EXPECT_NE(entry.path().extension(), ".png") << entry.path();
}

// The NUL case passes its length, 7 + 1 + 4 = 12, because a plain literal would end at "com.pub"
// and look harmless. "games/pub" keeps its slash since it has no dot, while the backslash case
// keeps everything after the last forward slash.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeCacheNameTest,
    ::testing::Values(UnsafeNameCase{"DotDot", "..", "\"..\""},
                      UnsafeNameCase{"ParentSegment", "@/icons/moreadicons/..", "\"..\""},
                      UnsafeNameCase{"SlashWithoutDot", "games/pub", "path separator"},
                      UnsafeNameCase{"Backslash", "@/icons/..\\..\\evil", "path separator"},
                      UnsafeNameCase{"Nul", std::string("com.pub\0evil", 12), "NUL character"},
                      UnsafeNameCase{"EmptyLastSegment", "@/icons/", "empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IconTest, CorruptDownloadIsNotKeptAndNothingIsShown) {
  serveAll();
  // The eight signature bytes of a PNG are right and the rest is not, so a check of the signature
  // alone would accept it.
  server.serve(kMainPath, std::string("\x89PNG\r\n\x1a\n but then nothing sensible"));
  auto& icon = addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  ASSERT_TRUE(runUntil([&] { return MiniADdIcon_script::checkall; }));
  frames(30);

  EXPECT_FALSE(MiniADdIcon_script::miconok) << "a download that is no picture does not count";
  EXPECT_FALSE(fs::exists(cached(".png")));  // so that the next launch fetches it again
  EXPECT_TRUE(fs::exists(cached(".1.png")));
  EXPECT_TRUE(icon.object().activeSelf());
  EXPECT_FALSE(image->enabled());
  EXPECT_TRUE(image->sprite.empty());
  // Guards the read of the first line below.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_TRUE(log.lines[0].starts_with("Cross-promotion icon: unreadable picture com.pub.game.png"))
      << log.lines[0];

  // Once the server has a proper picture, the next launch shows it.
  server.serve(kMainPath, mainPng);
  // A new launch is needed because the bad picture has been asked for in this run and would not be
  // asked for again.
  launch();
  addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  ASSERT_TRUE(runUntil([&] { return shown(); }));
  EXPECT_EQ(shownFile(), "com.pub.game.png");
}

// A broken picture, however the icon is switched off and on again (as the
// menus do every few seconds), is asked for at most once a run.
struct BrokenPictureCase {
  const char* name;
  bool cachedMainBroken;  // an unreadable main picture left in the cache
  bool servedVariant1Broken;
};
void PrintTo(const BrokenPictureCase& c, std::ostream* os) { *os << c.name; }

class BrokenPictureTest : public IconTest, public ::testing::WithParamInterface<BrokenPictureCase> {};

TEST_P(BrokenPictureTest, IsFetchedAtMostOnceARun) {
  // Not even the start of a PNG, unlike the corrupt download above.
  const std::string broken(4096, 'x');
  serveAll();
  // With a broken main picture in the cache the server's copy is broken too, so fetching it cannot
  // repair matters and each switching on meets the same trouble.
  server.serve(kMainPath, GetParam().cachedMainBroken ? broken : mainPng);
  if (GetParam().servedVariant1Broken) server.serve(kVariant1Path, broken);
  if (GetParam().cachedMainBroken) cache(".png", broken);
  auto& icon = addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  ASSERT_TRUE(runUntil([&] { return MiniADdIcon_script::checkall; }));
  for (int i = 0; i < 6; ++i) {
    // The result is ignored on purpose: the icon may switch itself off or stay on for the 200
    // frames, about 3 s, and either way it is switched off and on next.
    runUntil([&] { return !icon.object().activeSelf(); }, 200);
    icon.object().setActive(false);
    frames(2);
    icon.object().setActive(true);
  }

  const auto asked = [&](const char* path) {
    // Held in one list, so that both iterators given to std::count belong to the same container.
    const Lines requests = server.requests();
    return std::count(requests.begin(), requests.end(), path);
  };
  // The variant's one request may still be on its way to the server.
  ASSERT_TRUE(runUntil([&] { return asked(kVariant1Path) >= 1; }));
  // Time for a second request to show up, after the first has been seen.
  frames(30);
  const auto mainRequests = asked(kMainPath);
  const auto variant1Requests = asked(kVariant1Path);
  // At most one rather than exactly one, since a run may do without any request for the main
  // picture; variant 1 is never in the cache at the start and must be asked for once.
  EXPECT_LE(mainRequests, 1);
  EXPECT_EQ(variant1Requests, 1);
  // Without a good main picture, or with only one good variant, nothing is shown.
  EXPECT_FALSE(shown());
  // A broken download must not stay in the cache, or the next launch would find it there.
  if (GetParam().servedVariant1Broken) {
    EXPECT_FALSE(fs::exists(cached(".1.png")));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPictureTest,
                         ::testing::Values(BrokenPictureCase{"CachedMain", true, false},
                                           BrokenPictureCase{"DownloadedVariant", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BranchCase {
  const char* name;
  std::optional<std::string> setting;  // nothing: "platform_branch" left empty
  bool android;
};
void PrintTo(const BranchCase& c, std::ostream* os) { *os << c.name; }

class PlatformBranchTest : public IconTest, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(PlatformBranchTest, DecidesTheMainPictureAddressAndTheStoreLink) {
  // Replaces the "android" from SetUp. An empty value must behave like "android", while any other
  // text, here "other", takes the second branch.
  engine::PublisherSettings::set(kPlatformBranchSetting, GetParam().setting.value_or(""));
  serveAll();
  auto& icon = addIcon();
  const std::string package = server.url(kMainPath);
  PelmoraAds::arrpackages[0] = package;
  ASSERT_TRUE(runUntil([&] { return MiniADdIcon_script::icon2ok; }));
  frames(2);
  // Tapped in both branches: with an empty store link the opener refuses and logs it, and the
  // handler is never reached.
  icon.OnMiniaddicon();

  if (GetParam().android) {
    EXPECT_EQ(MiniADdIcon_script::url, package);
    EXPECT_EQ(MiniADdIcon_script::miniicon_url, kStoreLink);
    EXPECT_EQ(server.requests(), (Lines{kMainPath, kVariant1Path, kVariant2Path}));
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(opened, Lines{kStoreLink});
  } else {
    // No address for the main picture: only a cached one could be shown.
    EXPECT_EQ(MiniADdIcon_script::url, "");
    EXPECT_EQ(MiniADdIcon_script::miniicon_url, "");
    // Variants are still fetched, because their addresses come from the name in the package text
    // and not from url.
    EXPECT_EQ(server.requests(), (Lines{kVariant1Path, kTopFolderVariant2Path, kVariant2Path}));
    EXPECT_FALSE(image->enabled());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.lines,
              (Lines{"Cross-promotion icon not fetched: " + server.url(kTopFolderVariant2Path) + ": HTTP 404",
                     "URL refused: empty"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Branches, PlatformBranchTest,
                         ::testing::Values(BranchCase{"Android", "android", true},
                                           BranchCase{"Unset", std::nullopt, true},
                                           BranchCase{"Other", "other", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IconTest, OtherBranchShowsAMainPictureFromTheCache) {
  engine::PublisherSettings::set(kPlatformBranchSetting, "other");
  cache(".png", mainPng);
  addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  // The cache is enough to show the picture: this branch has no address for it, and the server
  // here serves no pictures at all.
  ASSERT_TRUE(runUntil([&] { return shown(); }));
  EXPECT_EQ(shownFile(), "com.pub.game.png");
}

TEST_F(IconTest, EachClassKeepsItsOwnStatics) {
  server.serve("/icons/moreadicons/com.pub.alpha", mainPng);
  server.serve("/icons/moreadicons/com.pub.beta", mainPng);
  for (const char* name : {"alpha", "beta"}) {
    server.serve(std::string("/icons/moreadicons/com.pub.") + name + ".1.png", variant1Png);
    server.serve(std::string("/icons/moreadicons/com.pub.") + name + ".2.png", variant2Png);
  }
  addIcon<MiniADdIcon_script>("Alpha one");
  engine::Image* alphaOne = image;
  addIcon<MiniADdIcon_script>("Alpha two");
  engine::Image* alphaTwo = image;
  addIcon<MiniADdIcon2_script>("Beta");
  engine::Image* beta = image;
  // The position in the array picks the class: the first text goes to MiniADdIcon_script and the
  // second to MiniADdIcon2_script. The last three are unset, so their classes must not take
  // anything.
  PelmoraAds::arrpackages = {server.url("/icons/moreadicons/com.pub.alpha"),
                             server.url("/icons/moreadicons/com.pub.beta"), std::nullopt, std::nullopt,
                             std::nullopt};
  ASSERT_TRUE(runUntil([&] { return shownOn(alphaOne) && shownOn(alphaTwo) && shownOn(beta); }));

  EXPECT_EQ(server.requests().size(), 6u);  // one download per class, not per object
  EXPECT_EQ(MiniADdIcon_script::miniicon_url, "market://details?id=com.pub.alpha");
  EXPECT_EQ(MiniADdIcon2_script::miniicon_url, "market://details?id=com.pub.beta");
  EXPECT_EQ(fs::path(alphaTwo->sprite).filename(), "com.pub.alpha.png");
  EXPECT_EQ(fs::path(beta->sprite).filename(), "com.pub.beta.png");
  EXPECT_FALSE(MiniADdIcon3_script::checkurl || MiniADdIcon4_script::checkurl ||
               MiniADdIcon5_script::checkurl);
}

TEST_F(IconTest, ShowsOnASpriteRendererOrAMesh) {
  cacheAll();
  engine::SceneObject& sprited = e().scene().create("Sprite icon");
  auto& renderer = sprited.addComponent<SpriteRenderer>();
  auto& spriteIcon = sprited.addComponent<MiniADdIcon_script>();
  engine::SceneObject& meshed = e().scene().create("Mesh icon");
  auto& mesh = meshed.addComponent<IconMesh>();
  auto& meshIcon = meshed.addComponent<MiniADdIcon_script>();
  meshIcon.quadmesh = engine::Primitive::Plane;
  frames(1);
  EXPECT_FALSE(renderer.enabled);

  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  // The same three steps as with a UI image: read the text, take it and find the files, then show.
  frames(3);
  EXPECT_TRUE(renderer.enabled);
  ASSERT_TRUE(renderer.sprite);
  // The renderer holds the very sprite the icon keeps, not an equal copy.
  EXPECT_EQ(renderer.sprite, spriteIcon.tempaddsprite);
  EXPECT_EQ(renderer.sprite->rect, (engine::Rect{0, 0, 4, 2}));
  EXPECT_EQ(renderer.shader, kSpriteShader);
  EXPECT_EQ(mesh.mesh, engine::Primitive::Plane);
  ASSERT_TRUE(mesh.mainTexture);
  EXPECT_EQ(mesh.mainTexture->name, cached(".png").string());
  EXPECT_EQ(mesh.shader, kSpriteShader);
  // A mesh takes the texture directly, so no sprite is made for it.
  EXPECT_FALSE(meshIcon.tempaddsprite);
}

TEST_F(IconTest, ObjectWithoutAVisualRunsTheDownloadAgain) {
  server.serve(kVariant1Path, variant1Png);
  server.serve(kVariant2Path, variant2Png);  // the main picture is missing
  addIcon();
  PelmoraAds::arrpackages[0] = server.url(kMainPath);
  ASSERT_TRUE(runUntil([&] { return MiniADdIcon_script::icon2ok && MiniADdIcon_script::checkall; }));
  EXPECT_FALSE(MiniADdIcon_script::miconok);
  const Lines asked = server.requests();
  // The main picture was asked for and failed, so variant 2 is first looked for in the top folder,
  // as it is when the main picture has no address.
  EXPECT_EQ(asked, (Lines{kMainPath, kVariant1Path, kTopFolderVariant2Path, kVariant2Path}));

  // The main picture reaches the cache by other means; a second run of the
  // download finds it, and asks for nothing it has asked for this run.
  cache(".png", mainPng);
  auto& bare = e().scene().create("No visual").addComponent<MiniADdIcon_script>();
  // The flags are static, so the second object's run sets miconok for the whole class.
  ASSERT_TRUE(runUntil([&] { return MiniADdIcon_script::miconok; }, 200));
  frames(30);
  // With no image, renderer or mesh on the object there is nothing to show the picture on, so
  // checkshowadd stays false.
  EXPECT_FALSE(bare.checkshowadd);
  // Failed addresses are not tried again either: the list still holds the one request for the main
  // picture and the one for the top folder.
  EXPECT_EQ(server.requests(), asked);
}

TEST_F(IconTest, HandlersMoveTheIconAroundItsFirstPosition) {
  auto& icon = addIcon();
  // Moved before the first frame, so this is the position the icon takes as its start.
  icon.object().transform.setPosition({10, 5, 3});
  frames(1);
  icon.setback();
  EXPECT_EQ(icon.object().transform.position(), (engine::Vec3{6, 5, 0}));
  icon.setforth();
  // Both moves are 4 units from the start at x = 10, not from the current place: from 6 a relative
  // step forth would end at 10 instead of 14.
  EXPECT_EQ(icon.object().transform.position(), (engine::Vec3{14, 5, 0}));
  icon.onmove();
  // startpos still has the first x although the icon now stands at 14, and its z is 0. The
  // original z of 3 comes back only through setoriginalpos.
  EXPECT_EQ(icon.startpos, (engine::Vec3{10, 5, 0}));
  icon.setoriginalpos();
  EXPECT_EQ(icon.object().transform.position(), (engine::Vec3{10, 5, 3}));
}

// doneAt is kept as a reference in the suspended routine, so the caller's variable must outlive
// the wait.
engine::Routine waitThenMark(float delay, std::optional<double>& doneAt) {
  co_await CrossPromoIcon::WaitForRealSeconds(delay);
  doneAt = engine::Time::realtimeSinceStartup();
}

TEST_F(IconTest, WaitForRealSecondsChecksAtOnceThenOncePerFrame) {
  auto& icon = addIcon();
  frames(1);
  const double startedAt = now();
  std::optional<double> none, negative, half;
  icon.startRoutine(waitThenMark(0, none));
  icon.startRoutine(waitThenMark(-1, negative));
  icon.startRoutine(waitThenMark(0.5f, half));
  // Set without a single frame in between: the routine runs at once up to its first real wait, and
  // a delay of zero or less has none.
  EXPECT_EQ(none, startedAt);
  EXPECT_EQ(negative, startedAt);
  EXPECT_FALSE(half);
  engine::Time::setTimeScale(0);
  // Half a second is 32 frames of 1/64 s, so 31 must fall short and the next one must end the
  // wait. The time scale of zero shows that the wait does not follow game time.
  frames(31);
  EXPECT_FALSE(half);
  frames(1);
  EXPECT_EQ(half, startedAt + 0.5);
}

struct TextureCase {
  const char* name;
  IconTexture icon;
  int width, height;
  std::vector<unsigned char> rgba;  // the engine texture's rows, bottom first
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class IconEngineTextureTest : public ::testing::TestWithParam<TextureCase> {};

// Only the order of rows changes; pixels within a row keep their places, as OneRow shows.
// TooFewBytes claims 2 by 2 pixels, which needs 16 bytes, but has 4, so the result is an empty
// texture of size 0 by 0.
TEST_P(IconEngineTextureTest, RowsTurnBottomUpAndBadSizesGiveNothing) {
  const engine::Texture t = toEngineTexture(GetParam().icon);
  EXPECT_EQ(t.width, GetParam().width);
  EXPECT_EQ(t.height, GetParam().height);
  EXPECT_EQ(t.rgba, GetParam().rgba);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, IconEngineTextureTest,
    ::testing::Values(
        // Red over blue, one pixel wide: blue becomes row 0.
        TextureCase{"TwoRows",
                    {"a.png", 1, 2, {255, 0, 0, 255, 0, 0, 255, 128}},
                    1,
                    2,
                    {0, 0, 255, 128, 255, 0, 0, 255}},
        TextureCase{"OneRow", {"b.png", 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}}, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
        TextureCase{"TooFewBytes", {"c.png", 2, 2, {1, 2, 3, 4}}, 0, 0, {}},
        TextureCase{"NoSize", {"d.png", 0, 0, {}}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adsdk
