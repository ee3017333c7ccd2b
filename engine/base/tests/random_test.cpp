#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace engine {
namespace {

// Mixes the three kinds of draw so a change to any one of them shows.
std::vector<double> drawMixed(int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(Random::range(0, 1000));
    out.push_back(Random::range(-2.5f, 2.5f));
    out.push_back(Random::value());
  }
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random::seed(42);
  const std::vector<double> first = drawMixed(200);
  Random::seed(42);
  EXPECT_EQ(drawMixed(200), first);
  Random::seed(43);
  EXPECT_NE(drawMixed(200), first);
}

// Replays and traces recorded elsewhere must match, so the stream for a seed is fixed
// for good. These values come from an independent implementation of xoshiro256**
// seeded through splitmix64 (checked against both generators' published outputs).
TEST(RandomTest, SeedOneSequenceIsPinned) {
  Random::seed(Random::kDefaultSeed);
  EXPECT_EQ(Random::range(0, 1000), 557);
  EXPECT_EQ(Random::range(0, 1000), 522);
  EXPECT_EQ(Random::range(0, 1000), 900);
  EXPECT_EQ(Random::range(0, 1000), 383);
  EXPECT_EQ(Random::range(-50, 50), 21);
  EXPECT_EQ(Random::range(-50, 50), 12);
  EXPECT_FLOAT_EQ(Random::value(), 0.0710451645282009f);
  EXPECT_FLOAT_EQ(Random::value(), 0.38118442184832224f);
}

struct IntRangeCase {
  int min;
  int maxExclusive;
};

void PrintTo(const IntRangeCase& c, std::ostream* os) {
  *os << "[" << c.min << ", " << c.maxExclusive << ")";
}

class RandomIntRangeTest : public testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRangeTest, StaysInHalfOpenRangeAndReachesBothEnds) {
  const auto [min, maxExclusive] = GetParam();
  const bool small = static_cast<long long>(maxExclusive) - min <= 16;
  Random::seed(7);
  bool sawMin = false;
  bool sawTop = false;
  for (int i = 0; i < 20000; ++i) {
    const int v = Random::range(min, maxExclusive);
    ASSERT_GE(v, min);
    ASSERT_LT(v, maxExclusive);
    sawMin |= v == min;
    sawTop |= v == maxExclusive - 1;
  }
  if (small) {
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawTop);
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRangeTest,
                         testing::Values(IntRangeCase{0, 10}, IntRangeCase{-5, 5}, IntRangeCase{-3, -1},
                                         IntRangeCase{7, 8}, IntRangeCase{0, 2},
                                         IntRangeCase{INT_MIN, INT_MAX}, IntRangeCase{INT_MAX - 3, INT_MAX},
                                         IntRangeCase{INT_MIN, INT_MIN + 3}));

TEST(RandomTest, IntegerDrawsAreUniform) {
  Random::seed(11);
  constexpr int kDraws = 100000;
  int counts[10] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[Random::range(0, 10)];
  // Expected 10000 each; the standard deviation is ~95, so 5% (~5 sigma) is no accident.
  for (const int c : counts) EXPECT_NEAR(c, kDraws / 10, kDraws / 200);
}

TEST(RandomTest, EmptyIntegerRangeGivesMinWithoutDrawing) {
  Random::seed(5);
  const int expected = Random::range(0, 1000);
  Random::seed(5);
  EXPECT_EQ(Random::range(5, 5), 5);
  EXPECT_EQ(Random::range(5, 3), 5);
  EXPECT_EQ(Random::range(0, 1000), expected);
}

TEST(RandomTest, ValueReachesZeroAndOneAndNothingBeyond) {
  Random::seed(3);
  float lo = 1.0f;
  float hi = 0.0f;
  double sum = 0;
  long long draws = 0;
  // Each end has a chance of 1 in 2^24 per draw; for this seed both come well within the cap.
  while ((lo > 0.0f || hi < 1.0f) && draws < 200'000'000) {
    const float v = Random::value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    ++draws;
  }
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 1.0f);
  EXPECT_NEAR(sum / static_cast<double>(draws), 0.5, 0.001);
}

struct FloatRangeCase {
  float a;
  float b;
};

void PrintTo(const FloatRangeCase& c, std::ostream* os) { *os << "[" << c.a << ", " << c.b << "]"; }

class RandomFloatRangeTest : public testing::TestWithParam<FloatRangeCase> {};

TEST_P(RandomFloatRangeTest, StaysWithinClosedRange) {
  const auto [a, b] = GetParam();
  const float lo = std::min(a, b);
  const float hi = std::max(a, b);
  Random::seed(9);
  float seenLo = hi;
  float seenHi = lo;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::range(a, b);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    seenLo = std::min(seenLo, v);
    seenHi = std::max(seenHi, v);
  }
  // The draws cover the range, not just a corner of it.
  EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
  EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRangeTest,
                         testing::Values(FloatRangeCase{0.0f, 1.0f}, FloatRangeCase{-2.5f, 2.5f},
                                         FloatRangeCase{3.0f, 2.0f}, FloatRangeCase{1.5f, 1.5f},
                                         FloatRangeCase{0.1f, 0.3f}, FloatRangeCase{-1e6f, 1e6f}));

}  // namespace
}  // namespace engine
