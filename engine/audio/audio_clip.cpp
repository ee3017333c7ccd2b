/*
 * Length is samples divided by rate: 24000 at 48000 Hz give 0.5.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

double AudioClip::seconds() const {
  if (sampleRate <= 0) return 0;
  return static_cast<double>(samples.size()) / sampleRate;
}

}  // namespace engine
