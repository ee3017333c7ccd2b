// Two-dimensional gradient noise (Ken Perlin's improved noise) for clouds,
// wobble and anything else that wants smooth randomness.
#pragma once

namespace engine {

// Smooth noise of about 0..1: exactly 0.5 at every integer lattice point, continuous
// with continuous first and second derivatives, repeating every 256 units on each axis.
// A fixed permutation table makes it the same on every run; it ignores Random's seed.
float perlinNoise(float x, float y);

}  // namespace engine
