// Seedable uniform random numbers, the same sequence for a seed on every run
// and every machine: scenario traces and replays depend on it.
//
// The generator is xoshiro256** seeded through splitmix64, written here rather
// than taken from <random>, whose distributions differ between library versions.
// Before any call to `seed` the generator behaves as if seeded with 1, so an
// unseeded headless run repeats too. One process-wide stream, main thread only.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 1;

  // Restarts the stream; the same seed gives the same draws from here on.
  static void seed(uint64_t seed);

  // Uniform integer in [min, maxExclusive); returns min, drawing nothing, when maxExclusive <= min.
  static int range(int min, int maxExclusive);

  // Uniform float in [min, max], both ends included; either order of the bounds works.
  static float range(float min, float max);

  // Uniform float in [0, 1], both ends included.
  static float value();
};

}  // namespace engine
