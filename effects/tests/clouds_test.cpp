/*
 * Builds cloud fields in a real engine and checks the particles, base arrays and drift that Clouds
 * leaves behind. A test makes a Field with a lambda that sets the fields of its Clouds, then runs
 * one frame so that the noise and the first particles exist; after that it steps more frames or
 * calls Createps, UpdateOldps or a slider directly. Many checks pair particle i with Colors[i],
 * cls_size[i] and Rand[i], so they rest on those arrays keeping build order. Tests of the build
 * and the drift switch show_gui off, because the panel's first pass applies its sliders and builds
 * the field again.
 */
#include "effects/clouds.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <string>

#include "effects/effects_operations.h"
#include "effects_test_support.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/window/imgui_layer.h"

namespace effects {
namespace {

using engine::Color;
using engine::Color32;
using engine::Particle;
using test::Field;
using test::kFrame;

void quiet(Clouds& c) { c.show_gui = false; }

int cellsAtOrAbove(const Clouds& c) {
  int n = 0;
  const NoiseGrid& g = *c.noise;
  for (int x = 0; x < g.width(); ++x)
    for (int z = 0; z < g.height(); ++z) n += g(x, z) >= c.treshold;
  return n;
}

struct SpeedCase {
  bool showGui;
  float daySpeed;
  float speedKValue;
  float lifetime;
  float expectedLifetime;
  float expectedSpeedK;
};

class SpeedRuleTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedRuleTest, LifetimeAndDriftSpeed) {
  const SpeedCase& p = GetParam();
  engine::Engine e;
  Clouds& c = e.scene().create("Clouds").addComponent<Clouds>();
  c.show_gui = p.showGui;
  c.day_speed = p.daySpeed;
  c.speed_k_value = p.speedKValue;
  c.clouds_lifetime = p.lifetime;
  c.CalcSpeed();
  EXPECT_FLOAT_EQ(c.clouds_lifetime, p.expectedLifetime);
  EXPECT_FLOAT_EQ(c.speed_k, p.expectedSpeedK);
}

// Panel on, the rows fit lifetime / day_speed and 10 × day_speed squared: at day speed 4, 6 / 4 =
// 1.5 and 10 × 16 = 160. Panel off, the day speed plays no part and the drift is 20 ×
// speed_k_value, so the last row gives 20 × 2 = 40.
INSTANTIATE_TEST_SUITE_P(Rows, SpeedRuleTest,
                         ::testing::Values(SpeedCase{true, 1, 1, 6, 6, 10},      // panel on, defaults
                                           SpeedCase{true, 4, 1, 6, 1.5f, 160},  // day speed 4
                                           SpeedCase{false, 1, 1, 6, 6, 20},     // panel off, defaults
                                           SpeedCase{false, 4, 2, 3, 3,
                                                     40}));  // panel off keeps the editor's values

TEST(CloudsTest, DefaultsBuildTwoParticlesForEveryCellAtOrAboveThreshold) {
  engine::Engine e;
  Field f = Field::make(e, quiet);
  e.frame(kFrame);
  const Clouds& c = *f.clouds;
  EXPECT_FLOAT_EQ(c.treshold, 0.7f);
  EXPECT_FLOAT_EQ(c.particle_creation_k_value, 3);
  EXPECT_EQ(f.particles->maxParticles, 1000000);
  EXPECT_GE(f.particles->startRotation, 0);
  EXPECT_LE(f.particles->startRotation, 360);
  EXPECT_GE(c.randomSeed_x, 1);
  EXPECT_LT(c.randomSeed_x, 1000);
  EXPECT_FLOAT_EQ(c.xOrg, static_cast<float>(c.randomSeed_x));
  EXPECT_FLOAT_EQ(c.yOrg, static_cast<float>(c.randomSeed_y));
  // One random offset for each of two particles in each of 128 × 128 cells, whether or not the
  // cell ends up with particles.
  EXPECT_EQ(c.Rand.size(), 128u * 128u * 2u);
  const int eligible = cellsAtOrAbove(c);
  ASSERT_GT(eligible, 100);  // the noise gives a real field, not an empty sky
  EXPECT_EQ(f.particles->particleCount(), 2 * eligible);
}

TEST(CloudsTest, HalfDensityGivesParticlesToAboutSixtyThreePercentOfEligibleCells) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.density = 0.5f;
  });
  e.frame(kFrame);
  const int eligible = cellsAtOrAbove(*f.clouds);
  ASSERT_GT(eligible, 2000);
  const double share = f.particles->particleCount() / (2.0 * eligible);
  // sqrt(10) / 5 is 0.632, the 5 being 10 × density. Over the 2000 or more cells required above,
  // draws at that rate spread by about 0.011, so 0.03 leaves room.
  EXPECT_NEAR(share, std::sqrt(10.0) / 5, 0.03);
}

struct CellCase {
  float density;
  int quality;
  float n;
  float grey;      // expected base grey level
  float alphaMin;  // base alpha range
  float alphaMax;
  float sizeShare;  // n² above 0.6, 0.36 at or below
};

class CellBuildTest : public ::testing::TestWithParam<CellCase> {};

// Every cell of a small field scored alike, so each particle can be checked against the rules.
TEST_P(CellBuildTest, ColourSizeHeightAndLifetimeFollowTheScore) {
  const CellCase& p = GetParam();
  engine::Engine e;
  Field f = Field::make(e, [&](Clouds& c) {
    c.show_gui = false;
    c.width = 6;
    c.height = 5;
    c.density = p.density;
    c.quality = p.quality;
    c.darkness_extra = 0;
  });
  f.object->transform.setPosition({10, 100, -5});
  // The first frame makes the noise grid; only then can its scores be overwritten and Createps
  // called to build again from them.
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  for (int x = 0; x < 6; ++x)
    for (int z = 0; z < 5; ++z) (*c.noise)(x, z) = p.n;
  c.Createps();

  ASSERT_EQ(f.particles->particleCount(), 6 * 5 * 2);
  const float k = 10 * p.density;
  // Sizes are a draw from 3 to 5 times the size share times this factor; at density 0.3, k is 3
  // and its power 0.4 is about 1.55.
  const float sizeFactor = c.clouds_size * 2 * std::pow(k, 0.4f);
  // How far the score lies between the threshold and 1: for 0.85 over 0.7 it is 0.15 / 0.3 = 0.5.
  const float t = (p.n - c.treshold) / (1 - c.treshold);
  for (int i = 0; i < f.particles->particleCount(); ++i) {
    SCOPED_TRACE(i);
    const Particle& q = f.list()[static_cast<size_t>(i)];
    const Color& base = c.Colors[static_cast<size_t>(i)];
    EXPECT_NEAR(base.r, p.grey, 1e-5);
    EXPECT_EQ(base.r, base.g);
    EXPECT_EQ(base.r, base.b);
    EXPECT_GE(base.a, p.alphaMin - 1e-6);
    EXPECT_LE(base.a, p.alphaMax + 1e-6);
    EXPECT_EQ(q.color, Color32::from(base));
    EXPECT_EQ(q.size, c.cls_size[static_cast<size_t>(i)]);
    EXPECT_GE(q.size, 3 * p.sizeShare * sizeFactor * (1 - 1e-5f));
    EXPECT_LE(q.size, 5 * p.sizeShare * sizeFactor * (1 + 1e-5f));
    EXPECT_LE(c.Rand[static_cast<size_t>(i)].length(), 0.5f + 1e-6f);
    // Height above the object: 2 × scale × (q + d − depth/2) × t with q in [0, 1].
    const float rise = q.position.y - 100 - c.Rand[static_cast<size_t>(i)].y;
    // The two particles of a cell follow each other, so an odd index is the upper layer: d - 1 is
    // -1 for the lower and 0 for the upper.
    const int d = i % 2;
    // At the threshold every height is 0 whatever was drawn, and the division below would have a
    // zero divisor.
    if (t == 0) {
      EXPECT_NEAR(rise, 0, 1e-3);
    } else {
      // Solves the height rule for the draw q. With t = 0.1 and 20 units a cell the lower layer
      // lies from -4 to 0 and the upper from 0 to 4.
      const float qDraw = rise / (2 * c.clouds_scale * t) - static_cast<float>(d - 1);
      EXPECT_GE(qDraw, -1e-4);
      EXPECT_LE(qDraw, 1 + 1e-4);
    }
    // Two thirds to four thirds of the default lifetime of 6.
    EXPECT_GE(q.startLifetime, 4 - 1e-5);
    EXPECT_LE(q.startLifetime, 8 + 1e-5);
    EXPECT_GE(q.remainingLifetime, 0.1f - 1e-6);
    EXPECT_LE(q.remainingLifetime, q.startLifetime);
    EXPECT_LT(q.randomSeed, 6u);
    EXPECT_GE(q.rotation, -180);
    EXPECT_LE(q.rotation, 180);
  }
}

// The rows fit grey = 1 - 0.45t and a lowest alpha of 0.6 - 0.5t. In the last one the threshold is
// 0.5, so t = 0.05 / 0.5 = 0.1, which gives grey 0.955 and alpha from 0.55; 0.55 squared is
// 0.3025, but the size share stops at 0.36.
INSTANTIATE_TEST_SUITE_P(
    Rows, CellBuildTest,
    ::testing::Values(
        CellCase{0.3f, 10, 0.7f, 1.0f, 0.6f, 0.6f, 0.49f},  // at the threshold: white, alpha 0.6, base height
        CellCase{0.3f, 10, 0.85f, 0.775f, 0.35f, 0.6f, 0.7225f},   // halfway: t = 0.5
        CellCase{0.3f, 10, 1.0f, 0.55f, 0.1f, 0.6f, 1.0f},         // densest: darkness_max, alpha drawn
        CellCase{0.5f, 100, 0.55f, 0.955f, 0.55f, 0.6f, 0.36f}));  // below 0.6 the size stops shrinking

TEST(CloudsTest, AScoreExactlyAtTheThresholdGivesAnOpaqueWhiteBaseColour) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 4;
    c.darkness_extra = 0;
  });
  e.frame(kFrame);
  // Copied from the field rather than written as 0.7, so the score equals the threshold to the
  // bit.
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 4; ++z) (*f.clouds->noise)(x, z) = f.clouds->treshold;
  f.clouds->Createps();
  ASSERT_EQ(f.particles->particleCount(), 32);
  for (const Particle& p : f.list()) EXPECT_EQ(p.color, (Color32{255, 255, 255, 153}));
}

TEST(CloudsTest, ZeroDensityKeepsEveryParticleFinite) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 4;
    c.density = 0;
  });
  e.frame(kFrame);
  // Density 0 puts the threshold at 1, where (n - threshold) / (1 - threshold) would be 0 / 0 for
  // a score of 1 and 0.2 / 0 for 1.2. Neither may reach a position or a size.
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 4; ++z) (*f.clouds->noise)(x, z) = x < 2 ? 1.0f : 1.2f;
  f.clouds->Createps();
  ASSERT_EQ(f.particles->particleCount(), 32);
  for (const Particle& p : f.list()) {
    EXPECT_TRUE(std::isfinite(p.position.y));
    EXPECT_TRUE(std::isfinite(p.size));
  }
}

// With the defaults every eligible cell passes, so the i-th pair of particles
// belongs to the i-th eligible cell in build order (x outer, z inner).
TEST(CloudsTest, ParticlesSitOnTheirCellsWithTheDriftWrappedOnce) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.distance_covered = 2500;
  });
  f.object->transform.setPosition({7, 0, 3});
  e.frame(kFrame);
  const Clouds& c = *f.clouds;
  size_t i = 0;
  for (int x = 0; x < 128; ++x) {
    for (int z = 0; z < 128; ++z) {
      if ((*c.noise)(x, z) < c.treshold) continue;
      // Cell z = 68 lands at 2500 + 80 = 2580 and wraps to 20; z = 67 lands on 2560 itself and
      // stays. One subtraction is enough, since the last cell comes to 3760.
      float zc = 2500 + 20.0f * static_cast<float>(z - 64);
      if (zc > 2560) zc -= 2560;
      for (int d = 0; d < 2; ++d, ++i) {
        ASSERT_LT(i, f.list().size());
        const engine::Vec3 at = f.list()[i].position - c.Rand[i];
        ASSERT_NEAR(at.x, 7 + 20.0f * static_cast<float>(x - 64), 1e-3) << "cell " << x << "," << z;
        ASSERT_NEAR(at.z, 3 + zc, 1e-3) << "cell " << x << "," << z;
      }
    }
  }
  EXPECT_EQ(i, f.list().size());
}

TEST(CloudsTest, FirstDriftTickTakesAllGameTimeSinceStartUpThenEveryTickItsOwnStep) {
  engine::Engine e;
  e.runFor(1.0);  // the field comes into a scene that has run for a second
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 8;
  });
  e.frame(kFrame);
  const double started = engine::Time::time();
  const std::vector<Particle> before = f.list();
  ASSERT_FALSE(before.empty());

  // The first tick is due 0.05 s after the start sequence.
  while (engine::Time::time() < started + 0.05 - 1e-9) {
    EXPECT_EQ(f.clouds->distance_covered, 0);
    e.frame(kFrame);
  }
  // Measured from time 0 and not from the field's start: about 1.07 s at 20 units a second, so
  // some 21 units in one step.
  const float firstStep = f.clouds->speed_k * static_cast<float>(engine::Time::time());
  EXPECT_NEAR(f.clouds->delta_t, engine::Time::time(), 1e-5);
  EXPECT_NEAR(f.clouds->distance_covered, firstStep, 1e-3);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(f.list()[i].position.x, before[i].position.x);
    EXPECT_EQ(f.list()[i].position.y, before[i].position.y);
    EXPECT_NEAR(f.list()[i].position.z, before[i].position.z + firstStep, 1e-3);
  }

  // Then one tick every 0.05 s: a second of frames gives twenty.
  const float afterFirst = f.clouds->distance_covered;
  e.runFor(1.0);
  EXPECT_NEAR(f.clouds->delta_t, 0.05, 1e-4);
  // Twenty ticks of 0.05 s at 20 units a second make 20 units, too few to wrap a field of 8 × 20 =
  // 160.
  EXPECT_NEAR(f.clouds->distance_covered - afterFirst, 20 * 0.05 * f.clouds->speed_k, 1e-2);
}

TEST(CloudsTest, DistanceWrapsAtTheFieldLength) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 128;
  });
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  c.distance_covered = 2550;
  c.old_t = static_cast<float>(engine::Time::time()) - 1;  // one second of drift at 20 units/s
  c.UpdateOldps();
  // 2550 + 20 = 2570, which is 10 past the field length of 128 × 20 = 2560.
  EXPECT_NEAR(c.distance_covered, 10, 1e-3);
  c.distance_covered = 2540;
  // The call above used up the elapsed second, so the clock is set back again.
  c.old_t = static_cast<float>(engine::Time::time()) - 1;
  c.UpdateOldps();
  EXPECT_NEAR(c.distance_covered, 0, 1e-3);  // reaching the length exactly wraps too
}

// The name becomes part of the test's name, so it must be unique in the suite and hold only
// letters, digits or underscores.
struct RenewCase {
  const char* name;
  float lifeShare;  // remaining over start lifetime
  float zFromEdge;  // z relative to the far edge (object z + 1280)
  float expectedZ;  // relative to the far edge afterwards
  float expectedLifeShare;
};

class RenewTest : public ::testing::TestWithParam<RenewCase> {};

TEST_P(RenewTest, SpentParticlesRenewAndReturnFromTheFarEdge) {
  const RenewCase& p = GetParam();
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 128;
  });
  f.object->transform.setPosition({0, 0, 40});
  e.frame(kFrame);
  Particle q;
  q.startLifetime = 4;
  q.remainingLifetime = 4 * p.lifeShare;
  q.position = {1, 2, 40 + 1280 + p.zFromEdge};
  f.particles->setParticles(std::span<const Particle>(&q, 1));
  f.clouds->old_t = static_cast<float>(engine::Time::time());  // no drift in this tick
  f.clouds->UpdateOldps();
  ASSERT_EQ(f.particles->particleCount(), 1);
  EXPECT_NEAR(f.list()[0].position.z - 40 - 1280, p.expectedZ, 1e-3);
  EXPECT_FLOAT_EQ(f.list()[0].remainingLifetime, 4 * p.expectedLifeShare);
  EXPECT_EQ(f.list()[0].position.x, 1);
  EXPECT_EQ(f.list()[0].position.y, 2);
}

// With little life left a particle gets its full life back, wherever it is; only if it also lies
// beyond the far edge does it go back one field length, 10 - 2560. One at exactly the edge stays,
// and a lively one past the edge drifts on until it is spent. The limit lies between 0.04 and
// 0.051.
INSTANTIATE_TEST_SUITE_P(Rows, RenewTest,
                         ::testing::Values(RenewCase{"SpentPastTheEdge", 0.04f, 10, 10 - 2560, 1},
                                           RenewCase{"SpentInside", 0.04f, -10, -10, 1},
                                           RenewCase{"SpentAtTheEdge", 0.0f, 0, 0, 1},
                                           RenewCase{"LivelyPastTheEdge", 0.5f, 10, 10, 0.5f},
                                           RenewCase{"JustAboveFivePercent", 0.051f, 10, 10, 0.051f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CloudsTest, FirstPanelPassRecoloursAndRebuildsOnceThenStaysPut) {
  engine::Engine e;
  // Both fields start from the same seed, so their first builds match and any difference in
  // position comes from a further build.
  engine::Random::seed(7);
  Field plain = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 16;
  });
  e.frame(kFrame);
  const std::vector<Particle> built = plain.list();
  e.scene().destroy(*plain.object);
  e.frame(kFrame);

  engine::Random::seed(7);
  Field f = Field::make(e, [](Clouds& c) { c.width = c.height = 16; });
  e.frame(kFrame);
  const Clouds& c = *f.clouds;
  EXPECT_FLOAT_EQ(c.darkness_extra_old, 0.2f);
  EXPECT_FLOAT_EQ(c.day_speed_old, 1);
  EXPECT_FLOAT_EQ(c.transparency_extra_old, 0);
  EXPECT_FLOAT_EQ(c.cloud_size_extra_old, 1);
  EXPECT_FLOAT_EQ(c.speed_k, 10);
  ASSERT_EQ(f.list().size(), built.size());
  ASSERT_FALSE(built.empty());
  bool moved = false;
  for (size_t i = 0; i < built.size(); ++i) moved |= !(f.list()[i].position == built[i].position);
  EXPECT_TRUE(moved) << "the panel's first pass builds the field once more";
  for (size_t i = 0; i < f.list().size(); ++i) {
    const Color& b = c.Colors[i];
    EXPECT_EQ(f.list()[i].color, Color32::from({b.r - 0.2f, b.g - 0.2f, b.b - 0.2f, b.a}));
  }

  // Later passes change nothing while the sliders stand still.
  const std::vector<Particle> settled = f.list();
  // A single frame is shorter than the 0.05 s drift tick, so the positions must stay equal to the
  // bit.
  e.frame(kFrame);
  for (size_t i = 0; i < settled.size(); ++i) EXPECT_EQ(f.list()[i].position, settled[i].position);
}

TEST(CloudsTest, PanelOffLeavesSlidersUnappliedAndKeepsTheEditorSpeed) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 16;
  });
  e.runFor(0.2);
  // The _old fields hold the values last applied by the panel; 0 shows that no pass has run.
  EXPECT_EQ(f.clouds->darkness_extra_old, 0);
  EXPECT_EQ(f.clouds->day_speed_old, 0);
  EXPECT_FLOAT_EQ(f.clouds->speed_k, 20);
  EXPECT_FLOAT_EQ(f.clouds->clouds_lifetime, 6);
}

TEST(CloudsTest, DensitySliderTakesWholeTenthsAndRebuildsOnlyWhenTheThresholdMoves) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.width = c.height = 32;
    c.quality = 1000;  // every eligible cell passes at any density here
  });
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  const int before = f.particles->particleCount();
  // Rounded up to whole tenths: 4.2 becomes 5, so density 0.5 and threshold 0.5. The lower
  // threshold makes more cells eligible, and the count grows.
  c.DensitySlider(4.2f);
  EXPECT_FLOAT_EQ(c.density, 0.5f);
  EXPECT_FLOAT_EQ(c.treshold, 0.5f);
  EXPECT_FLOAT_EQ(c.treshold_old, 0.5f);
  EXPECT_FLOAT_EQ(c.particle_creation_k_value, 5);
  EXPECT_GT(f.particles->particleCount(), before);

  const std::vector<Particle> rebuilt = f.list();
  c.DensitySlider(4.9f);  // still the fifth tenth
  ASSERT_EQ(f.list().size(), rebuilt.size());
  // A rebuild draws new positions, so equal ones prove that none took place.
  for (size_t i = 0; i < rebuilt.size(); ++i) EXPECT_EQ(f.list()[i].position, rebuilt[i].position);

  c.DensitySlider(0);  // below the range: the lowest tenth
  EXPECT_FLOAT_EQ(c.density, 0.1f);
}

TEST(CloudsTest, DarknessAndSizeSlidersWorkFromTheBaseArraysWithoutRebuilding) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) { c.width = c.height = 32; });
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  const std::vector<Particle> built = f.list();

  // The panel has already applied 0.2; the new 0.5 replaces it and is not added to it, because the
  // sliders work from Colors and cls_size.
  c.DarknessSlider(0.5f);
  EXPECT_FLOAT_EQ(c.darkness_extra_old, 0.5f);
  c.SizeSlider(1.5f);
  EXPECT_FLOAT_EQ(c.cloud_size_extra_old, 1.5f);
  ASSERT_EQ(f.list().size(), built.size());
  for (size_t i = 0; i < built.size(); ++i) {
    const Color& b = c.Colors[i];
    EXPECT_EQ(f.list()[i].position, built[i].position);
    EXPECT_EQ(f.list()[i].color, Color32::from({b.r - 0.5f, b.g - 0.5f, b.b - 0.5f, b.a}));
    EXPECT_FLOAT_EQ(f.list()[i].size, c.cls_size[i] * 1.5f);
  }

  c.DarknessSlider(3);  // a slider never goes past its end
  EXPECT_FLOAT_EQ(c.darkness_extra, 1);
  for (const Particle& p : f.list()) {
    EXPECT_EQ(p.color.r, 0);
    EXPECT_EQ(p.color.g, 0);
  }
}

TEST(CloudsTest, TransparencySliderAddsToEveryAlpha) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) { c.width = c.height = 32; });
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  c.TransparencySlider(0.3f);
  EXPECT_FLOAT_EQ(c.transparency_extra_old, 0.3f);
  for (size_t i = 0; i < f.list().size(); ++i) {
    const Color& b = c.Colors[i];
    EXPECT_EQ(f.list()[i].color, Color32::from({b.r - 0.2f, b.g - 0.2f, b.b - 0.2f, b.a + 0.3f}));
  }
}

TEST(CloudsTest, SpeedSliderTakesWholeNumbersAndRebuildsWithTheNewLifetime) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) { c.width = c.height = 32; });
  e.frame(kFrame);
  Clouds& c = *f.clouds;
  // Rounded up to 4. The lifetimes then run from two thirds to four thirds of 1.5, which is 1 to
  // 2.
  c.SpeedSlider(3.2f);
  EXPECT_FLOAT_EQ(c.day_speed, 4);
  EXPECT_FLOAT_EQ(c.day_speed_old, 4);
  EXPECT_FLOAT_EQ(c.clouds_lifetime, 1.5f);
  EXPECT_FLOAT_EQ(c.speed_k, 160);
  ASSERT_FALSE(f.list().empty());
  for (const Particle& p : f.list()) {
    EXPECT_GE(p.startLifetime, 1 - 1e-5);
    EXPECT_LE(p.startLifetime, 2 + 1e-5);
  }
}

TEST(CloudsTest, SliderOperationsTakeTheirValueAsText) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) { c.width = c.height = 8; });
  e.frame(kFrame);
  const engine::Operation* op = engine::Reflection::find("Clouds", "DarknessSlider");
  ASSERT_NE(op, nullptr);
  op->call(f.clouds, std::string("0.5"));
  EXPECT_FLOAT_EQ(f.clouds->darkness_extra, 0.5f);
  // Text that is not a number from end to end is ignored, and the slider keeps its 0.5.
  op->call(f.clouds, std::string("dark"));
  op->call(f.clouds, std::string("0.7x"));
  op->call(f.clouds, std::string());
  EXPECT_FLOAT_EQ(f.clouds->darkness_extra, 0.5f);
  engine::Reflection::find("Clouds", "SpeedSlider")->call(f.clouds, 3);
  EXPECT_FLOAT_EQ(f.clouds->day_speed, 3);
}

// With an immediate-mode layer the sliders are drawn; untouched, they change nothing.
TEST(CloudsTest, PanelDrawsWithAnImGuiLayer) {
  engine::Engine e;
  auto& layer = e.addSystem<engine::ImGuiLayer>(e);
  Field f = Field::make(e, [](Clouds& c) { c.width = c.height = 16; });
  e.frame(kFrame);
  e.frame(kFrame);
  // GetDrawData reads the current context, so the layer's own must be selected first.
  ImGui::SetCurrentContext(layer.context());
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->TotalVtxCount, 0);
  EXPECT_FLOAT_EQ(f.clouds->density, 0.3f);
  EXPECT_FLOAT_EQ(f.clouds->darkness_extra, 0.2f);
  EXPECT_FLOAT_EQ(f.clouds->day_speed, 1);
}

TEST(CloudsTest, DriftGoesOnAfterTheObjectIsSwitchedOffAndOn) {
  engine::Engine e;
  Field f = Field::make(e, [](Clouds& c) {
    c.show_gui = false;
    c.width = c.height = 8;
  });
  e.runFor(0.2);
  f.object->setActive(false);
  e.runFor(0.2);
  // Read just before switching back on, so the test holds whether or not the field drifts while it
  // is off. The whole run is too short for the distance to wrap at 160.
  const float before = f.clouds->distance_covered;
  f.object->setActive(true);
  e.runFor(0.2);
  EXPECT_GT(f.clouds->distance_covered, before);
}

}  // namespace
}  // namespace effects
