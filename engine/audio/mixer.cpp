/*
 * Builds each buffer by adding the voices one at a time into cleared samples, then bending the
 * finished sum into range. mixVoices passes over voices it cannot play; mixVoice reads the rest at
 * a fractional clip position and stores position, gain and end back in the voice, so the next
 * buffer carries on from there. The bend runs last because it has to act on the sum, not on single
 * voices.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint64_t gLastVoiceId = 0;

float clamp01(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN becomes 0

void mixVoice(Voice& v, std::span<float> out, int outputRate, float listenerVolume) {
  const AudioClip& clip = *v.clip;
  const std::vector<float>& s = clip.samples;
  const size_t n = s.size();
  const double length = static_cast<double>(n);
  // A voice held still (a paused game) would hold a constant level: it fades out instead.
  const bool held = !(v.rate >= kHeldRate);
  const float target = held ? 0.0f : clamp01(v.volume) * clamp01(listenerVolume);
  // appliedGain starts at -1, so a first mix has its target gain at once; later mixes ramp from
  // where the last one ended.
  const float from = v.appliedGain < 0 ? target : v.appliedGain;
  v.appliedGain = target;
  const double step =
      (held ? std::max(0.0f, v.rate) : v.rate) * static_cast<double>(clip.sampleRate) / outputRate;
  const size_t count = out.size();

  if (from == 0 && target == 0) {
    // Silent: only the position moves.
    v.position += step * static_cast<double>(count);
    if (v.loop) {
      v.position = std::fmod(v.position, length);
    } else if (v.position >= length) {
      v.finished = true;
    }
    return;
  }

  double pos = v.position;
  const float slope = (target - from) / static_cast<float>(count);
  for (size_t i = 0; i < count; ++i) {
    if (pos >= length) {
      if (!v.loop) {
        v.finished = true;
        break;
      }
      pos = std::fmod(pos, length);
    }
    const size_t i0 = static_cast<size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    const float s0 = s[i0];
    const float s1 = i0 + 1 < n ? s[i0 + 1] : (v.loop ? s[0] : 0.0f);
    // Counting from i + 1 lands the last sample on the target: 1 to 0 over four samples gives
    // 0.75, 0.5, 0.25, 0.
    const float gain = from + slope * static_cast<float>(i + 1);
    out[i] += gain * (s0 + (s1 - s0) * frac);
    pos += step;
  }
  // Catches a one-shot whose end falls exactly on the buffer's end, where the loop stops before
  // seeing it.
  if (!v.loop && pos >= length) v.finished = true;
  v.position = v.loop && pos >= length ? std::fmod(pos, length) : pos;
}

}  // namespace

uint64_t nextVoiceId() { return ++gLastVoiceId; }

float softClip(float x) {
  const float a = std::fabs(x);
  if (!(a > kSoftClipKnee)) return std::isnan(x) ? 0.0f : x;
  constexpr float room = 1.0f - kSoftClipKnee;
  const float bent = kSoftClipKnee + room * std::tanh((a - kSoftClipKnee) / room);
  // For large inputs tanh rounds to 1, so the result is capped at the largest float below 1.
  return std::copysign(std::min(bent, std::nextafter(1.0f, 0.0f)), x);
}

void mixVoices(std::span<Voice> voices, std::span<float> out, int outputRate, float listenerVolume) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (outputRate <= 0 || out.empty()) return;
  for (Voice& v : voices) {
    if (v.finished || !v.clip || v.clip->samples.empty() || v.clip->sampleRate <= 0) continue;
    mixVoice(v, out, outputRate, listenerVolume);
  }
  for (float& x : out) x = softClip(x);
}

}  // namespace engine
