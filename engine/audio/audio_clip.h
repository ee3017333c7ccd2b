// A sound held in memory: mono float samples at a fixed rate. The game makes
// its clips in code (see synth.h); there are no sound files.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr int kSampleRate = 48000;  // every clip the game makes (Hz)

  std::string name;
  int sampleRate = kSampleRate;  // samples per second (Hz)
  std::vector<float> samples;    // mono, within -1..1

  double seconds() const;  // length (s); 0 for an empty clip or a rate of 0 or less
};

// Clips are shared, never changed once made: a source, a one-shot and the
// device's thread may all hold the same one.
using ClipHandle = std::shared_ptr<const AudioClip>;

}  // namespace engine
