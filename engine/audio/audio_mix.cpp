/*
 * Stores the process-wide gains, limiting them on the way in so that readers can multiply them
 * unchecked.
 */
#include "engine/audio/audio_mix.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN is tested first because std::clamp would let it through.
float clampedGain(float gain) { return std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f); }

}  // namespace

void AudioMix::setMaster(float gain) { master_ = clampedGain(gain); }

float AudioMix::group(SoundGroup group) {
  const int i = static_cast<int>(group);
  // Count and out-of-range values read as unity gain, and setGroup ignores them.
  return i >= 0 && i < static_cast<int>(SoundGroup::Count) ? groups_[i] : 1.0f;
}

void AudioMix::setGroup(SoundGroup group, float gain) {
  const int i = static_cast<int>(group);
  if (i >= 0 && i < static_cast<int>(SoundGroup::Count)) groups_[i] = clampedGain(gain);
}

}  // namespace engine
