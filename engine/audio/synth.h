// Building blocks for clips made in code: seeded noise, a one-pole low pass
// and envelopes. Everything is deterministic: the same calls give the same
// samples on every run and every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine::synth {

constexpr double kTwoPi = 2 * kPiDouble;

// White noise in -1..1 from a 32-bit xorshift generator; its own stream, so
// making a clip never moves the game's random sequence.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float next();

 private:
  uint32_t state_;
};

// y += a (x - y), with `a` set from a cutoff frequency.
class LowPass {
 public:
  void setCutoff(double hz, int sampleRate);
  float process(float x) {
    y_ += a_ * (x - y_);
    return y_;
  }

 private:
  float a_ = 1;
  float y_ = 0;
};

// exp(-t / tau) after a linear rise over `attack` seconds; 0 before t = 0.
float attackDecay(double t, double attack, double tau);

// Scales the samples so the largest magnitude is `peak`; silence stays silence.
void normalise(std::vector<float>& samples, float peak);
// Linear fade to 0 over the last `count` samples, so a one-shot ends without a step.
void fadeOut(std::vector<float>& samples, size_t count);

}  // namespace engine::synth
