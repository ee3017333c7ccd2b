#include "effects/sound_clips.h"

#include <array>
#include <cmath>
#include <memory>

#include "engine/audio/synth.h"

namespace effects {
namespace {

using engine::AudioClip;
using engine::synth::kTwoPi;
using engine::synth::LowPass;
using engine::synth::Noise;

constexpr int kRate = AudioClip::kSampleRate;

AudioClip blank(const char* name, double seconds) {
  AudioClip clip;
  clip.name = name;
  clip.sampleRate = kRate;
  clip.samples.assign(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f);
  return clip;
}

double frac(double x) { return x - std::floor(x); }

}  // namespace

AudioClip makeEngineNote() {
  constexpr double kFiring = 40;    // firing pulses per second at pitch 1 (Hz)
  constexpr double kSeconds = 0.5;  // 20 firing periods, 10 of the half-order rumble
  constexpr int kHarmonics = 14;
  constexpr int kPulses = static_cast<int>(kFiring * kSeconds);
  AudioClip clip = blank("engine note", kSeconds);
  const size_t n = clip.samples.size();

  Noise noise(0x5eed0001u);
  std::array<double, kHarmonics + 1> phase{};
  for (double& p : phase) p = (noise.next() + 1) * 0.5 * kTwoPi;
  // Each pulse a little stronger or weaker than the last: an engine is never quite even.
  std::array<float, kPulses> pulseGain{};
  for (float& g : pulseGain) g = 0.8f + 0.2f * noise.next();

  // Combustion noise: low-passed so it rumbles rather than hisses, filtered round
  // the loop twice so the filter's state at the start is the one at the end.
  std::vector<float> rumble(n);
  for (float& r : rumble) r = noise.next();
  LowPass lowPass;
  lowPass.setCutoff(900, kRate);
  for (int pass = 0; pass < 2; ++pass)
    for (float& r : rumble) r = lowPass.process(r);

  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double cycle = t * kFiring;
    const int pulse = static_cast<int>(cycle) % kPulses;
    // The pulse shape: a quick rise over the first 8 % of each firing period
    // and a fall that is nearly over by the next, so the pulses join smoothly.
    const double p = frac(cycle);
    const double shape = p < 0.08 ? p / 0.08 : std::exp(-(p - 0.08) * 5.0);
    const double punch = shape * pulseGain[static_cast<size_t>(pulse)];
    double tone = 0;
    for (int k = 1; k <= kHarmonics; ++k) {
      // Low harmonics carry the note; the 2nd and 3rd give a diesel's knock.
      const double weight = (k == 2 || k == 3 ? 1.3 : 1.0) / std::pow(k, 0.9);
      tone += weight * std::sin(kTwoPi * k * kFiring * t + phase[static_cast<size_t>(k)]);
    }
    const double halfOrder = 0.35 * std::sin(kTwoPi * kFiring * 0.5 * t + phase[0]);
    clip.samples[i] = static_cast<float>(tone * (0.6 + 0.4 * punch) + halfOrder + 3.0 * rumble[i] * punch);
  }
  // No offset, so the loop sits on zero like everything else.
  double mean = 0;
  for (float s : clip.samples) mean += s;
  mean /= static_cast<double>(n);
  for (float& s : clip.samples) s -= static_cast<float>(mean);
  engine::synth::normalise(clip.samples, 0.6f);
  return clip;
}

AudioClip makeClick() {
  AudioClip clip = blank("click", 0.025);
  Noise noise(0x5eed0002u);
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double body = std::sin(kTwoPi * 1800 * t) * engine::synth::attackDecay(t, 0.0008, 0.004);
    const double tick = noise.next() * engine::synth::attackDecay(t, 0.0002, 0.0008);
    clip.samples[i] = static_cast<float>(body + 0.5 * tick);
  }
  engine::synth::normalise(clip.samples, 0.35f);
  engine::synth::fadeOut(clip.samples, kRate / 1000 * 3);
  return clip;
}

AudioClip makeArrivalChime() {
  struct Note {
    double start;  // s
    double hz;
  };
  constexpr std::array<Note, 3> kNotes{{{0.0, 1046.50}, {0.13, 1318.51}, {0.26, 1567.98}}};  // C6 E6 G6
  AudioClip clip = blank("arrival chime", 1.3);
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double sum = 0;
    for (const Note& note : kNotes) {
      const double local = t - note.start;
      if (local < 0) continue;
      // A bell: the fundamental rings longest, two softer partials die sooner.
      sum += engine::synth::attackDecay(local, 0.004, 0.38) * std::sin(kTwoPi * note.hz * local);
      sum += 0.3 * engine::synth::attackDecay(local, 0.004, 0.15) * std::sin(kTwoPi * 2 * note.hz * local);
      sum += 0.12 * engine::synth::attackDecay(local, 0.004, 0.08) * std::sin(kTwoPi * 3 * note.hz * local);
    }
    clip.samples[i] = static_cast<float>(sum);
  }
  engine::synth::normalise(clip.samples, 0.5f);
  engine::synth::fadeOut(clip.samples, kRate / 20);
  return clip;
}

AudioClip makeBlast() {
  AudioClip clip = blank("blast", 1.5);
  Noise noise(0x5eed0003u);
  LowPass first, second;  // two poles: a darker roll-off than one
  double thumpPhase = 0;
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The burst starts bright and darkens as it dies away.
    const double cutoff = 200 + 3800 * std::exp(-t / 0.12);
    first.setCutoff(cutoff, kRate);
    second.setCutoff(cutoff, kRate);
    const double burst =
        second.process(first.process(noise.next())) * engine::synth::attackDecay(t, 0.003, 0.3);
    // The thump: a sine falling from 90 Hz to 35 Hz.
    const double hz = 35 + 55 * std::exp(-t / 0.15);
    thumpPhase += kTwoPi * hz / kRate;
    const double thump = std::sin(thumpPhase) * engine::synth::attackDecay(t, 0.005, 0.25);
    clip.samples[i] = static_cast<float>(2.5 * burst + thump);
  }
  engine::synth::normalise(clip.samples, 0.72f);
  engine::synth::fadeOut(clip.samples, kRate / 10);
  return clip;
}

engine::ClipHandle engineNoteClip() {
  static const engine::ClipHandle clip = std::make_shared<const AudioClip>(makeEngineNote());
  return clip;
}

engine::ClipHandle clickClip() {
  static const engine::ClipHandle clip = std::make_shared<const AudioClip>(makeClick());
  return clip;
}

AudioClip makeMusicLoop() {
  // Four chords of two seconds each (C, A minor, F, G), 120 beats a minute: a
  // soft pad that swells and fades within its chord, a plucked bass on every
  // beat and a quiet tick between beats. Every note ends inside the loop, so
  // it repeats without a seam.
  constexpr double kChordSeconds = 2, kBeat = 0.5;
  constexpr std::array<std::array<double, 4>, 4> kChords{{
      {130.81, 261.63, 329.63, 392.00},  // C: bass C3, pad C4 E4 G4
      {110.00, 220.00, 261.63, 329.63},  // A minor
      {87.31, 174.61, 220.00, 261.63},   // F
      {98.00, 196.00, 246.94, 293.66},   // G
  }};
  AudioClip clip = blank("music loop", kChordSeconds * kChords.size());
  Noise noise(0x5eed0004u);
  LowPass tickTone;
  tickTone.setCutoff(6000, kRate);
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const size_t chord = std::min(kChords.size() - 1, static_cast<size_t>(t / kChordSeconds));
    const double inChord = t - static_cast<double>(chord) * kChordSeconds;
    const std::array<double, 4>& notes = kChords[chord];
    const double swell = std::sin(kTwoPi * 0.5 * inChord / kChordSeconds);  // 0 at both ends of the chord
    double pad = 0;
    for (size_t n = 1; n < notes.size(); ++n) pad += std::sin(kTwoPi * notes[n] * t);
    const double inBeat = std::fmod(inChord, kBeat);
    const double bass =
        engine::synth::attackDecay(inBeat, 0.005, 0.12) *
        (std::sin(kTwoPi * notes[0] * inBeat) + 0.3 * std::sin(kTwoPi * 2 * notes[0] * inBeat));
    const double sinceTick = inBeat - kBeat / 2;
    const double tick = sinceTick >= 0 ? engine::synth::attackDecay(sinceTick, 0.001, 0.015) : 0;
    const float hiss = tickTone.process(noise.next());
    clip.samples[i] = static_cast<float>(0.18 * swell * swell * pad + 0.5 * bass + 0.08 * tick * hiss);
  }
  engine::synth::normalise(clip.samples, 0.35f);
  return clip;
}

engine::ClipHandle musicLoopClip() {
  static const engine::ClipHandle clip = std::make_shared<const AudioClip>(makeMusicLoop());
  return clip;
}

engine::ClipHandle arrivalChimeClip() {
  static const engine::ClipHandle clip = std::make_shared<const AudioClip>(makeArrivalChime());
  return clip;
}

engine::ClipHandle blastClip() {
  static const engine::ClipHandle clip = std::make_shared<const AudioClip>(makeBlast());
  return clip;
}

}  // namespace effects
