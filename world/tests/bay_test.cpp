// The bay as a player reads it from above: lines down both sides and across
// the stop end, a hatched stop area, a "P" in the middle, the glow outside.
#include "world/bay.h"

#include <gtest/gtest.h>

#include "world/mesh_builder.h"
#include "world/tests/raster.h"

namespace {

using world::testing::project;
using world::testing::View;

struct Spot {
  const char* name;
  float x, z;
  bool painted;
};
void PrintTo(const Spot& s, std::ostream* os) { *os << s.name; }

class BayPaint : public ::testing::TestWithParam<Spot> {
 protected:
  static const world::BayMeshes& bay() {
    static const world::BayMeshes meshes = world::buildBay({});
    return meshes;
  }
};

// The default bay is 10 m by 14 m: side lines at x = +-4.85, the stop line at z = 6.85, the stop
// area's back line at z = 4.0 .. 4.3, the "P" between z = -0.9 and 2.7.
TEST_P(BayPaint, ShowsAtItsPlace) {
  const auto mask = project({&bay().paint}, View::Top, -6, -8, 6, 8, 0.05f);
  EXPECT_EQ(mask.at(GetParam().x, GetParam().z), GetParam().painted);
}

INSTANTIATE_TEST_SUITE_P(
    Spots, BayPaint,
    ::testing::Values(Spot{"LeftLine", -4.85f, 0, true}, Spot{"RightLine", 4.85f, -3, true},
                      Spot{"StopLine", 0.3f, 6.85f, true}, Spot{"StopAreaBackLine", -2, 4.15f, true},
                      Spot{"PStem", -0.85f, 0.5f, true}, Spot{"PBowlTop", 0.4f, 2.45f, true},
                      Spot{"InsideTheBowl", 0.3f, 1.7f, false}, Spot{"BetweenLineAndP", -3, 0, false},
                      Spot{"TheWayInIsOpen", 0, -6.9f, false}, Spot{"OutsideTheBay", -5.5f, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bay, StopAreaIsHatchedInStripes) {
  const auto bay = world::buildBay({});
  const auto mask = project({&bay.paint}, View::Top, -6, -8, 6, 8, 0.05f);
  // Across the middle of the stop area paint and road alternate several times.
  int changes = 0;
  bool last = mask.at(-4.5f, 5.5f);
  for (float x = -4.5f; x <= 4.5f; x += 0.05f) {
    const bool now = mask.at(x, 5.5f);
    changes += now != last;
    last = now;
  }
  EXPECT_GE(changes, 10);
}

TEST(Bay, PaintLiesJustOnTheRoadAndTheGlowRingsItFromOutside) {
  const world::BayLayout layout{};
  const auto bay = world::buildBay(layout);
  const world::Bounds paint = world::bounds(bay.paint);
  EXPECT_NEAR(paint.min.y, layout.surfaceY + 0.03f, 1e-4f);
  EXPECT_NEAR(paint.max.y, layout.surfaceY + 0.03f, 1e-4f);
  const auto glow = project({&bay.glow}, View::Top, -7, -9, 7, 9, 0.05f);
  EXPECT_TRUE(glow.at(-5.3f, 0));
  EXPECT_TRUE(glow.at(5.3f, 0));
  EXPECT_TRUE(glow.at(0, 7.3f));
  EXPECT_FALSE(glow.at(0, 0));
  EXPECT_FALSE(glow.at(-4.85f, 0)) << "the glow is outside the lines";
  EXPECT_NEAR(world::bounds(bay.glow).max.y, layout.surfaceY + world::kGlowPostHeight, 1e-3f)
      << "corner posts";
}

}  // namespace
