// The mini-ad panel's helpers: the slide show, the close button that waits for
// its picture, and the radial fill bars.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "adsdk/healthbar_native_ad.h"
#include "adsdk/mini_ad_hide.h"
#include "adsdk/slide_show.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"

namespace adsdk {
namespace {

// Small scenes are stepped by a fixed frame time, and the state of their objects is checked
// between steps. SlidePanel builds a panel with chosen slots filled and turns a run into a list of
// slot changes, which the slide show tests compare with the expected order and timing. The fill
// bar tests run the same checks on two bar classes. A frame of 1/64 second is exact in binary, so
// adding up frame times brings no rounding error and frame counts can be worked out exactly.
constexpr double kFrame = 1.0 / 64;

// A panel with a slide show and pictures in the slots named by `filled`.
struct SlidePanel {
  // The engine owns the scene, so the pointers below are valid only as long as this member lives.
  engine::Engine e;
  engine::SceneObject* panel = nullptr;
  SlideShow* show = nullptr;
  std::vector<engine::SceneObject*> pictures;

  explicit SlidePanel(const std::vector<bool>& filled) {
    panel = &e.scene().create("MiniAdPanel");
    show = &panel->addComponent<SlideShow>();
    show->MiniAdPanel = panel;
    show->miniAd.assign(filled.size(), nullptr);
    for (size_t i = 0; i < filled.size(); ++i) {
      if (!filled[i]) continue;
      engine::SceneObject& picture = e.scene().create("Picture " + std::to_string(i), panel);
      // Empty slots are left out, so an index here is not a slot number: with slots 0 and 2
      // filled, the picture of slot 2 is pictures[1].
      pictures.push_back(&picture);
      show->miniAd[i] = &picture;
    }
  }
  // The slot whose picture is on, or -1; fails when more than one is.
  int shownSlot() const {
    int shown = -1;
    for (size_t i = 0; i < show->miniAd.size(); ++i) {
      if (show->miniAd[i] && show->miniAd[i]->activeSelf()) {
        EXPECT_EQ(shown, -1) << "two pictures on";
        shown = static_cast<int>(i);
      }
    }
    return shown;
  }
  // Runs `seconds` and returns each slot shown, in order, with the time it came up.
  std::vector<std::pair<int, double>> run(double seconds) {
    std::vector<std::pair<int, double>> seen;
    // 21 seconds make 1344 frames; a part of a frame left over is dropped.
    const auto frames = static_cast<int>(seconds / kFrame);
    for (int i = 0; i < frames; ++i) {
      e.frame(kFrame);
      const int slot = shownSlot();
      // Only changes are recorded. A slot that comes round again gets a new entry, and a run with
      // no picture at all gives the single entry -1.
      if (seen.empty() || seen.back().first != slot)
        seen.emplace_back(slot, engine::Time::realtimeSinceStartup());
    }
    return seen;
  }
};

struct SlideCase {
  const char* name;
  std::vector<bool> filled;
  std::vector<int> order;  // slots shown over 21 seconds
};
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class SlideShowOrderTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideShowOrderTest, ShowsTheFilledSlotsInTurn) {
  SlidePanel p(GetParam().filled);
  std::vector<int> order;
  // With a stay of just over 4 seconds, changes fall near 4, 8, 12, 16 and 20 seconds, so 21
  // seconds give six entries when at least two slots are filled.
  for (const auto& [slot, at] : p.run(21)) order.push_back(slot);
  EXPECT_EQ(order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SlideShowOrderTest,
    ::testing::Values(SlideCase{"AllFive", {true, true, true, true, true}, {0, 1, 2, 3, 4, 0}},
                      SlideCase{"GapsArePassedOver", {true, false, true, false, false}, {0, 2, 0, 2, 0, 2}},
                      SlideCase{"FirstSlotEmpty", {false, true, true, false, false}, {1, 2, 1, 2, 1, 2}},
                      SlideCase{"AllEmpty", {false, false, false, false, false}, {-1}},
                      SlideCase{"NoSlots", {}, {-1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlideShowTest, EachPictureStaysAboutFourSecondsWithTwoUiPassesAFrame) {
  SlidePanel p({true, true, true, true, true});
  const auto seen = p.run(13);
  // Changes near 4, 8 and 12 seconds give four entries and so three full stays to measure; the
  // last picture's stay is cut off and not measured.
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 1; i < seen.size(); ++i) {
    const double stay = seen[i].second - seen[i - 1].second;
    EXPECT_GE(stay, 4.0) << i;
    // The upper limit is 4 + 2/64, or 4.03125 seconds, which allows two frames of delay.
    EXPECT_LE(stay, 4.0 + 2 * kFrame) << i;
  }
}

TEST(SlideShowTest, AtTimeScaleZeroThePictureNeverChanges) {
  SlidePanel p({true, true, true, true, true});
  engine::Time::setTimeScale(0);
  // At normal speed 30 seconds would bring seven changes, so a single entry shows that the wait
  // follows scaled time.
  const auto seen = p.run(30);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 0);
}

TEST(SlideShowTest, HideMiniAdSwitchesThePanelOff) {
  SlidePanel p({true, true, true, true, true});
  p.e.frame(kFrame);
  p.show->HideMiniAd();
  EXPECT_FALSE(p.panel->activeSelf());
}

TEST(MiniAdHideTest, CloseButtonShowsOnlyWhileThePictureHasAnImage) {
  engine::Engine e;
  engine::SceneObject& picture = e.scene().create("Picture");
  auto& image = picture.addComponent<engine::Image>();
  auto& hide = picture.addComponent<MiniAd_Hide>();
  engine::SceneObject& close = e.scene().create("Close");
  hide.closebtn = &close;

  e.frame(kFrame);
  EXPECT_FALSE(close.activeSelf());
  // A second frame shows that the button stays hidden, not just that it starts hidden.
  e.frame(kFrame);
  EXPECT_FALSE(close.activeSelf());
  image.sprite = "ads/mini_ad_0.png";
  e.frame(kFrame);
  EXPECT_TRUE(close.activeSelf());
  // Taking the sprite away again shows that the image is checked continuously and not just until
  // it first appears.
  image.sprite.clear();
  e.frame(kFrame);
  EXPECT_FALSE(close.activeSelf());

  hide.HideMiniAd();
  EXPECT_FALSE(picture.activeSelf());
}

// Typed tests need a class template as their fixture; this one has no state, and each test builds
// its own engine.
template <class Bar>
class RadialFillTest : public ::testing::Test {};

using Bars = ::testing::Types<Healthbar_NativeAd, Healthbar_NativeAd_AG>;
TYPED_TEST_SUITE(RadialFillTest, Bars);

TYPED_TEST(RadialFillTest, FillsOverItsTimeAndStaysFull) {
  engine::Engine e;
  engine::SceneObject& o = e.scene().create("Bar");
  auto& image = o.addComponent<engine::Image>();
  image.fillMethod = engine::Image::FillMethod::Radial360;
  auto& bar = o.addComponent<TypeParam>();
  bar.circularSilder = &image;
  bar.time = 3;

  e.frame(kFrame);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f / 192);  // emptied at the first frame, then one step
  // With the frame already run this makes 96 frames, or 1.5 of 3 seconds, hence one half.
  e.runFor(1.5 - kFrame, kFrame);
  EXPECT_NEAR(image.fillAmount(), 0.5f, 1e-4);
  // This brings the total to 191 of 192 frames, just short of full; the single frame after it
  // completes the fill.
  e.runFor(1.5 - kFrame, kFrame);
  EXPECT_LT(image.fillAmount(), 1.0f);
  e.frame(kFrame);
  EXPECT_NEAR(image.fillAmount(), 1.0f, 1e-4);
  e.runFor(5, kFrame);
  // An exact comparison: however long it runs on, the amount must rest at 1 and not pass it.
  EXPECT_EQ(image.fillAmount(), 1.0f);
}

TYPED_TEST(RadialFillTest, NoTimeFillsAtOnce) {
  engine::Engine e;
  engine::SceneObject& o = e.scene().create("Bar");
  auto& image = o.addComponent<engine::Image>();
  auto& bar = o.addComponent<TypeParam>();
  bar.circularSilder = &image;
  // The bar's time is left at its default, and one frame must be enough to fill it.
  e.frame(kFrame);
  EXPECT_EQ(image.fillAmount(), 1.0f);
}

}  // namespace
}  // namespace adsdk
