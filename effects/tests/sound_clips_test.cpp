// The game's clips: repeatable, within full scale, ending in silence, and
// sounding like what they are for (the engine note's seamless loop and its
// harmonics, the chime's rising notes, the blast's thump and darkening).
#include "effects/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"

namespace effects {
namespace {

using engine::AudioClip;

// Power of `hz` in samples [from, to) of the clip (Goertzel).
double powerAt(const AudioClip& clip, double hz, double fromS, double toS) {
  // Seconds become sample indices by truncation. Only the end is clamped to the clip, so a window
  // running past it is shortened; the start must come before that end, because the result is
  // divided by the number of samples between them.
  const size_t from = static_cast<size_t>(fromS * clip.sampleRate);
  const size_t to = std::min(clip.samples.size(), static_cast<size_t>(toS * clip.sampleRate));
  const double k = 2 * std::cos(engine::synth::kTwoPi * hz / clip.sampleRate);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < to; ++i) {
    const double s = clip.samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // The squared magnitude at `hz`, divided by the sample count. A steady tone still scores higher
  // in a longer window, so ratios mean most between windows of equal length.
  return (s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(to - from);
}

// Counts sign changes as a cheap measure of brightness: a pure tone of 100 Hz gives about 200 a
// second, and noise with more treble gives more. Zero counts as positive. Nothing clamps the
// window here, so it must lie inside the clip.
double zeroCrossingsPerSecond(const AudioClip& clip, double fromS, double toS) {
  const size_t from = static_cast<size_t>(fromS * clip.sampleRate);
  const size_t to = static_cast<size_t>(toS * clip.sampleRate);
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((clip.samples[i - 1] < 0) != (clip.samples[i] < 0)) ++crossings;
  return crossings / (toS - fromS);
}

struct ClipCase {
  const char* name;
  // A function rather than a finished clip, so that the test can make the clip twice and compare
  // the results.
  AudioClip (*make)();
  double minSeconds, maxSeconds;
  bool endsSilent;  // a one-shot; the loop instead joins its start
};
// GoogleTest finds this by its name and shows the clip's name for the parameter when a case fails.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class GameClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(GameClip, IsTheSameEveryTimeAudibleAndWithinFullScale) {
  const ClipCase& c = GetParam();
  const AudioClip a = c.make();
  EXPECT_EQ(a.samples, c.make().samples) << "seeded: the same samples every making";
  EXPECT_EQ(a.sampleRate, AudioClip::kSampleRate);
  EXPECT_GE(a.seconds(), c.minSeconds);
  EXPECT_LE(a.seconds(), c.maxSeconds);
  float peak = 0;
  for (float s : a.samples) {
    // Checked before the peak is taken, because std::max keeps the old peak when compared with a
    // NaN and the bad sample would go unnoticed.
    ASSERT_TRUE(std::isfinite(s));
    peak = std::max(peak, std::fabs(s));
  }
  EXPECT_GT(peak, 0.2f);
  EXPECT_LE(peak, engine::kSoftClipKnee) << "one clip alone passes the limiter untouched";
  // Loops are exempt: their last sample has to lead into the first one, not into silence.
  if (c.endsSilent) {
    EXPECT_EQ(a.samples.back(), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, GameClip,
                         ::testing::Values(ClipCase{"engine note", makeEngineNote, 0.2, 2, false},
                                           ClipCase{"click", makeClick, 0.01, 0.06, true},
                                           ClipCase{"arrival chime", makeArrivalChime, 0.6, 2, true},
                                           ClipCase{"blast", makeBlast, 0.8, 2.5, true},
                                           ClipCase{"music loop", makeMusicLoop, 4, 16, false}));

TEST(EngineNote, LoopsWithoutASeam) {
  const AudioClip note = makeEngineNote();
  const auto& s = note.samples;
  float largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  // Playback steps from the last sample straight to the first. The largest step inside the clip is
  // the yardstick, since a bigger jump at the join would be heard as a click on every pass.
  EXPECT_LE(std::fabs(s.front() - s.back()), largestStep) << "the join is no bigger a step than any inside";
  double mean = 0;
  for (float x : s) mean += x;
  EXPECT_NEAR(mean / static_cast<double>(s.size()), 0, 1e-4) << "no offset";
}

TEST(MusicLoop, JoinsWithoutASeamAndMovesThroughItsChords) {
  const AudioClip music = makeMusicLoop();
  const auto& s = music.samples;
  float largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
  // Each chord's bass sounds in its own two seconds far more than in another chord's.
  struct Chord {
    double bassHz, from;
  };
  // Each chord is compared with the window four seconds away, wrapped at eight: the one at 6 s is
  // measured against 2 to 4 s. Both windows last two seconds, so their powers compare directly.
  for (const Chord& c : {Chord{130.81, 0}, Chord{110.00, 2}, Chord{87.31, 4}, Chord{98.00, 6}}) {
    const double own = powerAt(music, c.bassHz, c.from, c.from + 2);
    const double other = powerAt(music, c.bassHz, std::fmod(c.from + 4, 8), std::fmod(c.from + 4, 8) + 2);
    EXPECT_GT(own, 5 * other) << c.bassHz << " Hz";
  }
}

TEST(EngineNote, HasItsFiringNoteAndHarmonicsNotJustOneTone) {
  const AudioClip note = makeEngineNote();
  // The harmonics tested below are 2, 3 and 5 times 40 Hz, so 47 Hz falls between them. Broadband
  // noise would raise this reading too and fail the first check, while a bare sine would fail the
  // harmonic checks.
  const double offNote = powerAt(note, 47, 0, note.seconds());  // between harmonics
  const double firing = powerAt(note, 40, 0, note.seconds());
  EXPECT_GT(firing, 50 * offNote);
  for (double harmonic : {80.0, 120.0, 200.0})
    EXPECT_GT(powerAt(note, harmonic, 0, note.seconds()), 0.05 * firing);
}

TEST(ArrivalChime, RisesThroughItsThreeNotes) {
  const AudioClip chime = makeArrivalChime();
  const double notes[] = {1046.50, 1318.51, 1567.98};
  // The shortest window is 0.11 s, which separates tones roughly 9 Hz apart. The notes are at
  // least 249 Hz apart, so one hardly leaks into another's reading.
  const double windows[][2] = {{0.01, 0.12}, {0.14, 0.25}, {0.28, 0.45}};
  for (int w = 0; w < 3; ++w) {
    // In each window the newest note is the loudest of the three.
    for (int other = 0; other < 3; ++other) {
      if (other == w) continue;
      EXPECT_GT(powerAt(chime, notes[w], windows[w][0], windows[w][1]),
                powerAt(chime, notes[other], windows[w][0], windows[w][1]))
          << "window " << w << " against note " << other;
    }
  }
}

TEST(Blast, ThumpsLowAndDarkensAsItDies) {
  const AudioClip blast = makeBlast();
  // The late window is the longer one, which can only favour the tail for a steady tone; the
  // tenfold margin has to hold in spite of that.
  EXPECT_GT(powerAt(blast, 70, 0.0, 0.15), 10 * powerAt(blast, 70, 1.0, 1.4)) << "the thump is at the start";
  EXPECT_GT(zeroCrossingsPerSecond(blast, 0.0, 0.05), 2 * zeroCrossingsPerSecond(blast, 0.6, 0.9))
      << "bright at first, dark later";
}

}  // namespace
}  // namespace effects
