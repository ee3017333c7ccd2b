#include "engine/base/random.h"

#include <algorithm>

namespace engine {
namespace {

uint64_t splitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Xoshiro256StarStar {
  uint64_t s[4];

  explicit Xoshiro256StarStar(uint64_t seed) { reseed(seed); }

  // splitmix64 spreads any seed, 0 included, over the whole state so it is never all zero.
  void reseed(uint64_t seed) {
    for (uint64_t& word : s) word = splitMix64(seed);
  }

  uint64_t next() {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

Xoshiro256StarStar& generator() {
  static Xoshiro256StarStar g(Random::kDefaultSeed);
  return g;
}

}  // namespace

void Random::seed(uint64_t seed) { generator().reseed(seed); }

int Random::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Reject the few lowest draws that would make `% span` favour small results:
  // what is left is a whole number of copies of [0, span).
  const uint64_t threshold = (0 - span) % span;
  uint64_t r = generator().next();
  while (r < threshold) r = generator().next();
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 (not 2^24) makes 1 reachable.
  const uint32_t bits = static_cast<uint32_t>(generator().next() >> 40);
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::range(float min, float max) {
  const float t = value();
  const float v = min + (max - min) * t;
  // Rounding can step just past the far end; keep the result inside the bounds asked for.
  return std::clamp(v, std::min(min, max), std::max(min, max));
}

}  // namespace engine
