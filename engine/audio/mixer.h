// The mixer: a plain function that adds playing voices into a float buffer.
// No device and no clock: the audio system's device thread runs it, and so
// do tests.
#pragma once

#include <cstdint>
#include <span>

#include "engine/audio/audio_clip.h"

namespace engine {

// One sound being played: a clip, how loud and how fast, and how far it has got.
struct Voice {
  uint64_t id = 0;  // one per play: a new play of the same source is a new voice
  ClipHandle clip;
  float volume = 1;  // 0..1
  // Clip samples per clip-rate sample: the pitch, times the time scale for a
  // sound that follows game time. Below kHeldRate the voice is held, silent.
  float rate = 1;
  bool loop = false;
  double position = 0;     // in clip samples
  bool finished = false;   // a one-shot that has reached its end
  float appliedGain = -1;  // gain the last mix ended on; below 0 before the first mix
};

// A fresh voice id, never 0. Game thread only.
uint64_t nextVoiceId();

// Overwrites `out` with the sum of the voices over the next out.size() samples
// at `outputRate`, and advances each voice. A voice is scaled by its volume
// and by `listenerVolume` (0..1); a gain change ramps
// over the buffer so it does not click. Pitch is by linear interpolation; a
// looping voice wraps into its start, a one-shot is marked finished at its end.
// A voice slower than kHeldRate (a game paused by its time scale) fades to
// silence and keeps its place. The sum goes through softClip, so it stays
// within -1..1 however many voices play.
void mixVoices(std::span<Voice> voices, std::span<float> out, int outputRate, float listenerVolume);

constexpr float kHeldRate = 0.01f;  // playback rate below which a voice is held

// The identity up to |x| = kSoftClipKnee, then a smooth bend towards ±1 that
// it never reaches.
constexpr float kSoftClipKnee = 0.75f;
float softClip(float x);

}  // namespace engine
