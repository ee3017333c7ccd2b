/*
 * Checks the shadow that a cloud field casts: the set-up of texture and projector, the stamping of
 * noise as soft circles, and the two values passed on to the projector's material. Most of these
 * tests build a field with a shadow child, run one frame so that the field builds its noise and
 * the first painting is done, then change the field and look at the pixels or the material. The
 * noise grid is one object shared by both components, so a test can write it through the field and
 * see the result in the shadow.
 */
#include "effects/shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects_test_support.h"
#include "engine/core/time.h"

namespace effects {
namespace {

using test::Field;
using test::kFrame;

// Pixels are stored row by row, so y is multiplied by the texture width. Red stands for the grey
// level: 1 is unshaded and smaller is darker.
float grey(const Shadows& s, int x, int y) { return s.pix[static_cast<size_t>(x + y * s.textureWidth())].r; }

// Every cell of the field's grid at `n`, the density at `density`, then a repaint.
void paint(Field& f, float n, float density) {
  // This is the grid the shadow reads too, so no copying is needed. It must exist already, which
  // is why callers run a frame first.
  NoiseGrid& g = *f.clouds->noise;
  for (int x = 0; x < g.width(); ++x)
    for (int z = 0; z < g.height(); ++z) g(x, z) = n;
  // Density and threshold are set together to keep them summing to 1, as they do after a default
  // build (0.3 and 0.7). Only the field is changed here; SetNoise picks the new values up from it.
  f.clouds->density = density;
  f.clouds->treshold = 1 - density;
  f.shadows->SetNoise();
}

struct SetUpCase {
  int width, height;
  float cloudsScale;
  int resizeK;
  int textureWidth, textureHeight;
  float orthographicSize;
};

class ShadowSetUpTest : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(ShadowSetUpTest, TextureAndProjectorFollowTheField) {
  const SetUpCase& p = GetParam();
  engine::Engine e;
  engine::SceneObject& field = e.scene().create("Clouds");
  Clouds& clouds = field.addComponent<Clouds>();
  clouds.width = p.width;
  clouds.height = p.height;
  clouds.clouds_scale = p.cloudsScale;
  engine::SceneObject& child = e.scene().create("Shadow", &field);
  engine::Projector& projector = child.addComponent<engine::Projector>();
  // The size and scale of the field must be set before this line, because adding the component
  // already sizes the texture and the projector from them.
  Shadows& s = child.addComponent<Shadows>();  // set-up happens here, with resize_k at its default
  // The texture sizes in the rows assume this factor, so a changed default stops the test here
  // instead of failing in less obvious ways below.
  ASSERT_EQ(p.resizeK, s.resize_k);
  EXPECT_EQ(s.width, p.width);
  EXPECT_EQ(s.height, p.height);
  ASSERT_NE(s.noiseTex, nullptr);
  EXPECT_EQ(s.noiseTex->width, p.textureWidth);
  EXPECT_EQ(s.noiseTex->height, p.textureHeight);
  EXPECT_EQ(s.noiseTex->rgba.size(), static_cast<size_t>(p.textureWidth) * p.textureHeight * 4);
  EXPECT_EQ(s.pix.size(), static_cast<size_t>(p.textureWidth) * p.textureHeight);
  EXPECT_EQ(projector.material.texture("_ShadowTex"), s.noiseTex.get());
  EXPECT_FLOAT_EQ(projector.orthographicSize, p.orthographicSize);
  // The fallback of -1 is returned when the material has no such value, so a missing one cannot
  // pass for 0.5.
  EXPECT_FLOAT_EQ(projector.material.getFloat("_Transparency", -1), 0.5f);
}

// Each texture side is the grid side times resize_k. The projector size follows the height, not
// the width: height × scale × 1250 / 2560, so 64 × 10 gives 312.5 and 3 × 7 gives 7 × 3750 / 2560.
// The rows that are not square tell the two sides apart.
INSTANTIATE_TEST_SUITE_P(Rows, ShadowSetUpTest,
                         ::testing::Values(SetUpCase{128, 128, 20, 2, 256, 256, 1250},
                                           SetUpCase{32, 64, 10, 2, 64, 128, 312.5f},
                                           SetUpCase{5, 3, 7, 2, 10, 6, 7 * 3750.0f / 2560}));

TEST(ShadowsTest, BuildHandsOverTheSharedGridThresholdDensityAndSpeed) {
  engine::Engine e;
  Field f = Field::make(
      e,
      [](Clouds& c) {
        c.show_gui = false;
        c.width = c.height = 16;
      },
      true);
  e.frame(kFrame);
  EXPECT_EQ(f.shadows->noise.get(), f.clouds->noise.get());
  EXPECT_FLOAT_EQ(f.shadows->treshold, 0.7f);
  EXPECT_FLOAT_EQ(f.shadows->shadow_density, 0.3f);
  EXPECT_FLOAT_EQ(f.shadows->speed_k, 20);
  EXPECT_EQ(f.shadows->noiseTex->version, 1u);  // painted once, by the build
}

struct PlacementCase {
  const char* name;
  float density;
  int firstDark;  // first and last darkened pixel along a middle row and column
  int lastDark;
  int logLines;  // "__" per repaint
};

class ShadowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Radius 4 every 2 pixels: centres 4..250 below three quarters (pixels 1..253
// touched), 0..254 clipped at the border from three quarters (all pixels).
TEST_P(ShadowPlacementTest, CirclesCoverTheDefaultTexture) {
  const PlacementCase& p = GetParam();
  engine::Engine e;
  Field f = Field::make(
      e, [](Clouds& c) { c.show_gui = false; }, true);
  e.frame(kFrame);
  // The capture starts after the building frame, so only the lines logged by the repaint below are
  // counted.
  test::LogCapture log;
  paint(f, 1.0f, p.density);
  EXPECT_EQ(log.count("__"), p.logLines);
  const Shadows& s = *f.shadows;
  for (int i = 0; i < 256; ++i) {
    const bool dark = i >= p.firstDark && i <= p.lastDark;
    EXPECT_EQ(grey(s, i, 128) < 1, dark) << "column " << i;
    EXPECT_EQ(grey(s, 128, i) < 1, dark) << "row " << i;
  }
  // No stamp goes below half grey; only overlaps make it darker.
  EXPECT_LT(grey(s, 128, 128), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShadowPlacementTest,
                         ::testing::Values(PlacementCase{"Thin", 0.3f, 1, 253, 0},
                                           PlacementCase{"JustBelow", 0.74f, 1, 253, 0},
                                           PlacementCase{"ThreeQuarters", 0.75f, 0, 255, 1},
                                           PlacementCase{"Dense", 0.9f, 0, 255, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StampCase {
  float n;
  float density;
  float centre;  // the one stamp's colour
};

class ShadowStampTest : public ::testing::TestWithParam<StampCase> {};

// A 5 × 5 grid gives a 10 × 10 texture with a single circle, at (4, 4).
TEST_P(ShadowStampTest, StampIsDarkestWhereTheNoiseIsHighest) {
  const StampCase& p = GetParam();
  engine::Engine e;
  Field f = Field::make(
      e,
      [](Clouds& c) {
        c.show_gui = false;
        c.width = c.height = 5;
      },
      true);
  e.frame(kFrame);
  paint(f, p.n, p.density);
  const Shadows& s = *f.shadows;
  EXPECT_NEAR(grey(s, 4, 4), p.centre, 1e-5);
  // Darkening fades linearly from centre to radius. Two pixels out of four keeps half of it: a
  // centre of 0.665 gives 0.665 + 0.335 × 0.5 = 0.8325.
  EXPECT_NEAR(grey(s, 6, 4), p.centre + (1 - p.centre) * 0.5f, 1e-5);  // halfway out
  EXPECT_EQ(grey(s, 8, 4), 1);                                         // at the radius: untouched
  EXPECT_EQ(grey(s, 0, 4), 1);
  EXPECT_EQ(grey(s, 4, 0), 1);
  const uint8_t* texel = s.noiseTex->at(4, 4);
  // The texture bytes must be the rounded pixel values, with the same grey in all three colour
  // channels: 0.665 × 255 = 169.6 gives 170.
  const int expected = static_cast<int>(std::lround(p.centre * 255));
  EXPECT_EQ(texel[0], expected);
  EXPECT_EQ(texel[1], expected);
  EXPECT_EQ(texel[2], expected);
  EXPECT_EQ(texel[3], 255);
  EXPECT_EQ(s.noiseTex->at(9, 9)[0], 255);
}

// The centres follow 1 - s / 2, where s is 1 - (1 - n) × factor held within 0..1. For n = 0.9 and
// factor 3.3, s is 0.67 and the centre 0.665; with factor 2.5, s is 0.75 and the centre 0.625. For
// n = 0.6, s would be -0.32, so it becomes 0 and the pixel stays white.
INSTANTIATE_TEST_SUITE_P(Rows, ShadowStampTest,
                         ::testing::Values(StampCase{0.9f, 0.3f, 0.665f},    // factor 3.3
                                           StampCase{0.6f, 0.3f, 1.0f},      // below 1 - 1/3.3: no shadow
                                           StampCase{1.0f, 0.3f, 0.5f},      // the darkest stamp
                                           StampCase{1.4f, 0.3f, 0.5f},      // scores above 1 go no darker
                                           StampCase{0.9f, 0.5f, 0.625f}));  // factor 2.5

TEST(ShadowsTest, CirclesClipAtTheBorderAndOverlapsMultiply) {
  engine::Engine e;
  Field f = Field::make(
      e,
      [](Clouds& c) {
        c.show_gui = false;
        c.width = c.height = 5;
      },
      true);
  // No frame is run, so no noise has been painted and the circles below fall on a white texture.
  // Adding the component has already allocated it.
  Shadows& s = *f.shadows;
  s.Circle(*s.noiseTex, 0, 0, 4, 0.5f);
  EXPECT_FLOAT_EQ(grey(s, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(grey(s, 2, 0), 0.75f);
  // A second identical stamp multiplies instead of replacing: 0.5 × 0.5 = 0.25 at the centre and
  // 0.75 × 0.75 = 0.5625 halfway out. Alpha is left at 1.
  s.Circle(*s.noiseTex, 0, 0, 4, 0.5f);
  EXPECT_FLOAT_EQ(grey(s, 0, 0), 0.25f);
  EXPECT_FLOAT_EQ(grey(s, 2, 0), 0.5625f);
  EXPECT_EQ(s.pix[0].a, 1);
  s.Circle(*s.noiseTex, 9, 9, 4, 0.5f);  // the far corner, clipped too
  EXPECT_FLOAT_EQ(grey(s, 9, 9), 0.5f);
}

class SmallRadiusTest : public ::testing::TestWithParam<int> {};

// A radius below 2 would make the placement step 0; it is drawn as radius 1, one pixel a circle.
TEST_P(SmallRadiusTest, RepaintEndsAndStampsSinglePixels) {
  engine::Engine e;
  Field f = Field::make(
      e,
      [](Clouds& c) {
        c.show_gui = false;
        c.width = c.height = 5;
      },
      true);
  e.frame(kFrame);
  f.shadows->smooth_rad = GetParam();
  paint(f, 1.0f, 0.3f);
  // With radius 1 the centres run from 1 to 8 on the 10-pixel side, leaving the outer border
  // white. Neighbouring circles do not overlap, so each pixel inside gets exactly one stamp of
  // 0.5.
  EXPECT_EQ(grey(*f.shadows, 0, 0), 1);
  EXPECT_FLOAT_EQ(grey(*f.shadows, 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(grey(*f.shadows, 8, 8), 0.5f);
  EXPECT_EQ(grey(*f.shadows, 9, 9), 1);
}

INSTANTIATE_TEST_SUITE_P(Radii, SmallRadiusTest, ::testing::Values(1, 0, -3));

struct TransparencyCase {
  float slider;
  float expected;
};

class ShadowTransparencyTest : public ::testing::TestWithParam<TransparencyCase> {};

TEST_P(ShadowTransparencyTest, FollowsTheFieldsSlider) {
  engine::Engine e;
  Field f = Field::make(
      e, [](Clouds& c) { c.width = c.height = 8; }, true);
  e.frame(kFrame);
  f.clouds->TransparencySlider(GetParam().slider);
  EXPECT_FLOAT_EQ(f.projector->material.getFloat("_Transparency", -1), GetParam().expected);
}

// The slider is an offset around the middle, and the material receives slider + 0.5.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShadowTransparencyTest,
    ::testing::Values(TransparencyCase{-0.5f, 0}, TransparencyCase{0.5f, 1}, TransparencyCase{0.25f, 0.75f},
                      TransparencyCase{0, 0.5f}));  // unchanged: no message, set-up value

TEST(ShadowsTest, DistanceIsTheDriftAsAFractionOfTheFieldLength) {
  engine::Engine e;
  Field f = Field::make(
      e, [](Clouds& c) { c.show_gui = false; }, true);
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  c.distance_covered = 1280;
  // Setting the last update to the present makes the elapsed time zero, so UpdateOldps adds no
  // drift and 1280 is measured as it stands against the length 128 × 20 = 2560.
  c.old_t = static_cast<float>(engine::Time::time());
  c.UpdateOldps();
  EXPECT_FLOAT_EQ(f.projector->material.getFloat("_Distance", -1), 0.5f);
  EXPECT_FLOAT_EQ(f.shadows->distance, 1280);

  c.distance_covered = 2555;
  c.old_t = static_cast<float>(engine::Time::time()) - 1;  // 20 units: wraps to 15
  c.UpdateOldps();
  EXPECT_NEAR(f.projector->material.getFloat("_Distance", -1), 15.0f / 2560, 1e-5);
}

TEST(ShadowsTest, DriftTicksRefreshTheDistanceWithoutRepainting) {
  engine::Engine e;
  Field f = Field::make(
      e,
      [](Clouds& c) {
        c.show_gui = false;
        c.width = c.height = 16;
      },
      true);
  e.frame(kFrame);
  // The version rises with each repaint, so an unchanged number after the run proves that drifting
  // leaves the texture alone.
  const uint64_t painted = f.shadows->noiseTex->version;
  e.runFor(0.5);
  EXPECT_EQ(f.shadows->noiseTex->version, painted);
  EXPECT_NEAR(f.projector->material.getFloat("_Distance", -1), f.clouds->distance_covered / (20.0f * 16),
              1e-6);
  // Without this the comparison above could pass with both sides at zero.
  EXPECT_GT(f.clouds->distance_covered, 0);
}

TEST(ShadowsTest, WithoutACloudFieldAboveItStaysEmpty) {
  engine::Engine e;
  engine::SceneObject& lone = e.scene().create("Shadow");
  engine::Projector& projector = lone.addComponent<engine::Projector>();
  Shadows& s = lone.addComponent<Shadows>();
  // Calling these directly must be harmless when no field was found. The texture object still
  // exists but has no size, no distance is ever written, and the transparency keeps its set-up
  // value.
  s.SetNoise();
  s.SetDistance();
  s.ChangeShadow_transparency();
  e.frame(kFrame);
  EXPECT_EQ(s.noiseTex->width, 0);
  EXPECT_FALSE(projector.material.hasFloat("_Distance"));
  EXPECT_FLOAT_EQ(projector.material.getFloat("_Transparency"), 0.5f);
}

}  // namespace
}  // namespace effects
