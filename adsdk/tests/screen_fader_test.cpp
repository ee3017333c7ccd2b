// ScreenFader: the colour of the object's picture moves towards transparent
// black or opaque white by fadeSpeed x the unscaled frame time each frame.
#include "adsdk/screen_fader.h"

#include <gtest/gtest.h>

#include "adsdk/icon_visuals.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"

namespace adsdk {
namespace {

constexpr double kFrame = 1.0 / 64;

class ScreenFaderTest : public ::testing::TestWithParam<bool> {};  // on a sprite renderer, or a UI image

TEST_P(ScreenFaderTest, FadesThePictureInUnscaledTime) {
  const bool onSprite = GetParam();
  engine::Engine e;
  engine::SceneObject& o = e.scene().create("Icon");
  engine::Color* color =
      onSprite ? &o.addComponent<SpriteRenderer>().color : &o.addComponent<engine::Image>().color;
  auto& fader = o.addComponent<ScreenFader>();
  e.frame(kFrame);
  EXPECT_TRUE(fader.UnDoFade);
  EXPECT_FALSE(fader.DoFade);
  EXPECT_EQ(fader.sr != nullptr, onSprite);
  EXPECT_EQ(fader.FadeImg != nullptr, !onSprite);

  engine::Time::setTimeScale(0);
  fader.FadeToBlack(0.8f);
  e.frame(kFrame);
  const float once = 1 - 0.8f / 64;
  EXPECT_FLOAT_EQ(color->r, once);
  EXPECT_FLOAT_EQ(color->a, once);
  e.frame(kFrame);
  EXPECT_FLOAT_EQ(color->g, once * once);

  fader.FadeToClear(1.5f);
  EXPECT_FALSE(fader.DoFade);
  e.frame(kFrame);
  EXPECT_FLOAT_EQ(color->b, once * once + (1 - once * once) * (1.5f / 64));
  EXPECT_EQ(fader.fadeSpeed, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScreenFaderTest, ::testing::Values(true, false), [](const auto& info) {
  return std::string(info.param ? "SpriteRenderer" : "UiImage");
});

}  // namespace
}  // namespace adsdk
