/*
 * Checks Button, Slider and Image through their public calls, with a fresh Engine in each test.
 * Rows of cases drive the parameterised tests: a row sets up the widget, states the expected
 * result and gives the test its name suffix. Listeners record what they hear in local variables,
 * which the tests compare afterwards. The click observer belongs to the Button class and not to an
 * engine, so a test that sets one passes an empty one before its captured locals go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The four flags after the name are inputs; `fires` is expected both as click()'s result and as
// the listener having run.
struct ClickCase {
  const char* name;
  bool parentActive;
  bool objectActive;
  bool enabled;
  bool interactable;
  bool fires;
};

// GoogleTest picks this overload up by argument-dependent lookup, so failures print the case's
// name instead of the struct's bytes.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ButtonClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClickTest, FiresOnlyWhenActiveEnabledAndInteractable) {
  const ClickCase& c = GetParam();
  Engine e;
  SceneObject& panel = e.scene().create("Panel");
  SceneObject& object = e.scene().create("Play", &panel);
  auto& button = object.addComponent<Button>();
  int clicks = 0;
  button.addListener([&] { ++clicks; });
  int observed = 0;
  // The lambda refers to locals of this test. The checks below are EXPECT and not ASSERT, so a
  // failed one still reaches the call that clears the observer.
  Button::setClickObserver([&](Button& b) {
    EXPECT_EQ(&b, &button);
    ++observed;
  });
  panel.setActive(c.parentActive);
  object.setActive(c.objectActive);
  button.setEnabled(c.enabled);
  button.interactable = c.interactable;

  EXPECT_EQ(button.click(), c.fires);
  EXPECT_EQ(clicks, c.fires ? 1 : 0);
  EXPECT_EQ(observed, clicks) << "the observer hears exactly the clicks that do something";
  Button::setClickObserver({});
  // Colour follows `interactable` alone here: the rows with the object, parent or component off
  // still expect normalColor.
  EXPECT_EQ(button.currentColor(), c.interactable ? button.normalColor : button.disabledColor);
}

// Each row after the first turns off just one flag, so a failing name points at the condition that
// broke.
INSTANTIATE_TEST_SUITE_P(Button, ButtonClickTest,
                         ::testing::Values(ClickCase{"Usable", true, true, true, true, true},
                                           ClickCase{"ObjectOff", true, false, true, true, false},
                                           ClickCase{"ParentOff", false, true, true, true, false},
                                           ClickCase{"ComponentDisabled", true, true, false, true, false},
                                           ClickCase{"NotInteractable", true, true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonTest, ListenersRunInOrderAndChangesMadeByThemApplyFromTheNextClick) {
  Engine e;
  SceneObject& object = e.scene().create("Next");
  auto& button = object.addComponent<Button>();
  std::vector<int> calls;
  button.addListener([&] {
    calls.push_back(1);
    // Added while click() is running, so it waits for the next click; switching the object off
    // does not stop the second listener either.
    button.addListener([&] { calls.push_back(3); });
    object.setActive(false);
  });
  button.addListener([&] { calls.push_back(2); });

  EXPECT_TRUE(button.click());
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_FALSE(button.click());  // the first listener switched the object off
  object.setActive(true);
  calls.clear();
  // This click runs the first listener again, which adds another listener that pushes 3. The
  // result is {1, 2, 3} and not {1, 2, 3, 3} because the new one waits in turn.
  EXPECT_TRUE(button.click());
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST(ButtonTest, TheClickObserverHearsAClickBeforeTheListenersThatMayEndTheScene) {
  std::vector<std::string> calls;
  Button::setClickObserver([&](Button& b) { calls.push_back("observer " + b.object().name); });
  {
    Engine e;
    auto& button = e.scene().create("Home").addComponent<Button>();
    button.addListener([&] {
      calls.push_back("listener");
      button.object().setActive(false);
    });
    EXPECT_TRUE(button.click());
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"observer Home", "listener"}));
  Button::setClickObserver({});
  Engine e;
  EXPECT_TRUE(e.scene().create("Quiet").addComponent<Button>().click());
  EXPECT_EQ(calls.size(), 2u) << "an empty observer is removed";
}

struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  float set;
  float expected;
  float normalized;
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderValueTest : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderValueTest, ValueIsFittedToTheRange) {
  const SliderCase& c = GetParam();
  Engine e;
  auto& slider = e.scene().create("Bar").addComponent<Slider>();
  slider.minValue = c.min;
  slider.maxValue = c.max;
  slider.wholeNumbers = c.whole;
  slider.setValue(c.set);
  EXPECT_FLOAT_EQ(slider.value(), c.expected);
  EXPECT_FLOAT_EQ(slider.normalizedValue(), c.normalized);
}

// The normalized value is (value - min) / (max - min): -2.5 rounds to -3, and in -10..10 that
// gives 7 / 20 = 0.35. With min equal to max this would be 0 / 0, and 0 is expected instead. The
// reversed range 10..0 gives its minimum, 10.
INSTANTIATE_TEST_SUITE_P(
    Slider, SliderValueTest,
    ::testing::Values(SliderCase{"FractionKept", 0, 1, false, 0.37f, 0.37f, 0.37f},
                      SliderCase{"SmallCountingStepKept", 0, 100, false, 0.4f, 0.4f, 0.004f},
                      SliderCase{"BelowMinimum", 0, 1, false, -0.5f, 0, 0},
                      SliderCase{"AboveMaximum", 0, 20, false, 25, 20, 1},
                      SliderCase{"WholeRoundsDown", 0, 20, true, 7.4f, 7, 0.35f},
                      SliderCase{"WholeRoundsHalfUp", 0, 20, true, 7.5f, 8, 0.4f},
                      SliderCase{"WholeRoundsHalfAwayFromZero", -10, 10, true, -2.5f, -3, 0.35f},
                      SliderCase{"WholeSmallStepSwallowed", 0, 100, true, 0.4f, 0, 0},
                      SliderCase{"WholeThenClamped", 0, 20, true, 20.6f, 20, 1},
                      SliderCase{"ReversedRange", 10, 0, false, 15, 10, 0},
                      SliderCase{"InfinityClamps", 0, 20, false, kInf, 20, 1},
                      SliderCase{"NaNIgnored", 0, 1, false, kNaN, 0, 0},
                      SliderCase{"EmptyRange", 5, 5, false, 3, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderTest, ListenersHearEachChangeOnce) {
  Engine e;
  auto& slider = e.scene().create("Bar").addComponent<Slider>();
  slider.maxValue = 20;
  std::vector<float> heard;
  slider.addListener([&](float v) { heard.push_back(v); });

  slider.setValue(5);
  slider.setValue(5);   // unchanged
  slider.setValue(30);  // clamped to 20
  slider.setValue(25);  // clamps to 20 again: unchanged
  // NaN compares unequal to everything, so a plain test for a changed value would let it through
  // to the listeners.
  slider.setValue(kNaN);
  EXPECT_EQ(heard, (std::vector<float>{5, 20}));
}

struct FillCase {
  const char* name;
  float set;
  float expected;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ImageFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFillTest, FillAmountStaysWithinZeroToOne) {
  Engine e;
  auto& image = e.scene().create("Spinner").addComponent<Image>();
  image.fillMethod = Image::FillMethod::Radial360;
  // Starting from a value other than 0 tells an ignored NaN, which leaves 0.25, from one clamped
  // to 0.
  image.setFillAmount(0.25f);
  image.setFillAmount(GetParam().set);
  EXPECT_FLOAT_EQ(image.fillAmount(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Image, ImageFillTest,
                         ::testing::Values(FillCase{"Inside", 0.6f, 0.6f}, FillCase{"Empty", 0, 0},
                                           FillCase{"Full", 1, 1}, FillCase{"Negative", -0.2f, 0},
                                           FillCase{"Over", 1.7f, 1}, FillCase{"NaNIgnored", kNaN, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
