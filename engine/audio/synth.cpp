/*
 * Makes and shapes samples for clips: noise and a filter that carry state between calls, an
 * envelope computed from time alone, and two passes that rework a whole buffer in place.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

float Noise::next() {
  // These shifts would keep a state of 0 at 0 for good, so the state must start nonzero.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

void LowPass::setCutoff(double hz, int sampleRate) {
  if (hz <= 0 || sampleRate <= 0) {
    a_ = 0;
    return;
  }
  a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / sampleRate));
}

float attackDecay(double t, double attack, double tau) {
  if (t < 0) return 0;
  const double rise = attack > 0 && t < attack ? t / attack : 1.0;
  const double fall = tau > 0 ? std::exp(-std::max(0.0, t - attack) / tau) : 1.0;
  return static_cast<float>(rise * fall);
}

void normalise(std::vector<float>& samples, float peak) {
  float largest = 0;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  if (largest <= 0) return;
  const float scale = peak / largest;
  for (float& s : samples) s *= scale;
}

void fadeOut(std::vector<float>& samples, size_t count) {
  count = std::min(count, samples.size());
  const size_t from = samples.size() - count;
  // A count of 4 scales the last samples by 0.75, 0.5, 0.25 and 0.
  for (size_t i = 0; i < count; ++i)
    samples[from + i] *= static_cast<float>(count - 1 - i) / static_cast<float>(count);
}

}  // namespace engine::synth
