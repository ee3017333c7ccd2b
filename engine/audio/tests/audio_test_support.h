// Small helpers for the audio tests: clips from literal samples, a live
// engine with one object, and whether a buffer is silent.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine::test {

inline ClipHandle clipOf(std::vector<float> samples, int rate = AudioClip::kSampleRate) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "test";
  clip->sampleRate = rate;
  clip->samples = std::move(samples);
  return clip;
}

// A clip holding `value` for `seconds`.
inline ClipHandle constantClip(float value, double seconds, int rate = AudioClip::kSampleRate) {
  return clipOf(std::vector<float>(static_cast<size_t>(std::lround(seconds * rate)), value), rate);
}

inline float peak(std::span<const float> samples) {
  float p = 0;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

}  // namespace engine::test
