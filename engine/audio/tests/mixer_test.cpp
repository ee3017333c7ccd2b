// The mixer: gains, pitch, loops, one-shot ends and the limiter.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/tests/audio_test_support.h"

namespace engine {
namespace {

using test::clipOf;
using test::constantClip;

// Clips and output share this rate by default, so a voice at rate 1 moves exactly one clip sample
// per output sample.
constexpr int kRate = AudioClip::kSampleRate;

// appliedGain is left below 0, so a new voice's first mix has no ramp and tests can expect the
// full gain from sample 0. Voices may share id 1 because the mixer never reads ids.
Voice voiceOf(ClipHandle clip, float volume = 1, float rate = 1, bool loop = false) {
  Voice v;
  v.id = 1;
  v.clip = std::move(clip);
  v.volume = volume;
  v.rate = rate;
  v.loop = loop;
  return v;
}

// The voices come by reference and keep their position and gain, so calling this again continues
// the same sounds.
std::vector<float> mixed(std::vector<Voice>& voices, size_t count, float listener = 1, int rate = kRate) {
  std::vector<float> out(count, 123.0f);  // the mixer overwrites, never adds to what was there
  mixVoices(voices, out, rate, listener);
  return out;
}

struct GainCase {
  const char* name;
  float volume;
  float listener;
  float expected;  // every output sample, for a clip that holds 0.4
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class MixerGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(MixerGain, ScalesByVolumeAndListener) {
  const GainCase& c = GetParam();
  std::vector<Voice> voices{voiceOf(constantClip(0.4f, 0.01), c.volume)};
  for (float s : mixed(voices, 64, c.listener)) ASSERT_FLOAT_EQ(s, c.expected);
}

// Volume and listener are each clamped before they are multiplied: volume 3 gives 0.4 and not 1.2,
// and a listener of -2 gives silence instead of an inverted signal.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerGain,
    ::testing::Values(GainCase{"full", 1, 1, 0.4f}, GainCase{"half volume", 0.5f, 1, 0.2f},
                      GainCase{"half listener", 1, 0.5f, 0.2f}, GainCase{"both", 0.5f, 0.5f, 0.1f},
                      GainCase{"listener muted", 1, 0, 0}, GainCase{"volume above 1 is 1", 3, 1, 0.4f},
                      GainCase{"negative listener is 0", 1, -2, 0}, GainCase{"NaN volume is 0", NAN, 1, 0}));

TEST(Mixer, MutedListenerGivesExactSilenceButStillMovesVoicesOn) {
  std::vector<Voice> voices{voiceOf(constantClip(0.9f, 0.01), 1),
                            voiceOf(constantClip(-0.7f, 1), 1, 2, true)};
  const auto out = mixed(voices, 480, 0);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_TRUE(voices[0].finished) << "a one-shot ends on time while muted";
  // Rate 2 over 480 output samples is 960 clip samples, counted by the silent path that moves the
  // position without reading the clip.
  EXPECT_DOUBLE_EQ(voices[1].position, 960);
}

TEST(Mixer, PitchTwoPlaysTheClipInHalfTheSamples) {
  std::vector<float> ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.005f * static_cast<float>(i);
  std::vector<Voice> voices{voiceOf(clipOf(ramp), 1, 2)};
  // 49 samples at rate 2 leave the position at 98, just short of the end. The next buffer plays
  // sample 98, steps to 100 and finishes there.
  auto out = mixed(voices, 49);
  EXPECT_FALSE(voices[0].finished);
  for (size_t j = 0; j < out.size(); ++j) ASSERT_FLOAT_EQ(out[j], ramp[2 * j]) << j;
  out = mixed(voices, 10);
  EXPECT_TRUE(voices[0].finished) << "100 samples at pitch 2 end after 50";
  EXPECT_FLOAT_EQ(out[0], ramp[98]);
  for (size_t j = 1; j < out.size(); ++j) ASSERT_EQ(out[j], 0.0f);
}

TEST(Mixer, HalfPitchInterpolatesBetweenSamples) {
  std::vector<Voice> voices{voiceOf(clipOf({0.0f, 0.2f, 0.4f}), 1, 0.5f)};
  const auto out = mixed(voices, 6);
  // Positions run 0, 0.5, 1 and so on to 2.5. The last lies halfway between 0.4 and the silence
  // after the clip, hence 0.2.
  const std::vector<float> expected{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.2f};  // the last runs out to silence
  for (size_t j = 0; j < out.size(); ++j) EXPECT_NEAR(out[j], expected[j], 1e-6f) << j;
}

TEST(Mixer, ALoopWrapsIntoItsStartWithoutASeam) {
  const ClipHandle clip = clipOf({0.1f, 0.2f, 0.3f, 0.4f});
  std::vector<Voice> whole{voiceOf(clip, 1, 1, true)};
  const auto once = mixed(whole, 10);
  const std::vector<float> expected{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
  for (size_t j = 0; j < once.size(); ++j) EXPECT_FLOAT_EQ(once[j], expected[j]) << j;
  EXPECT_FALSE(whole[0].finished);

  // Between the last sample and the first the interpolation goes on round the loop.
  std::vector<Voice> slow{voiceOf(clip, 1, 0.5f, true)};
  const auto half = mixed(slow, 10);
  // Output 7 reads position 3.5, halfway between the last sample 0.4 and the first 0.1. Output 8
  // reaches 4, which wraps to 0.
  EXPECT_NEAR(half[7], 0.25f, 1e-6f);
  EXPECT_NEAR(half[8], 0.1f, 1e-6f);
}

TEST(Mixer, BuffersJoinExactlyWhereTheLastOneEnded) {
  std::vector<float> wave(1000);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
  std::vector<Voice> one{voiceOf(clipOf(wave), 1, 1.37f, true)};
  // Copied before anything is mixed, so both start from the same position and gain.
  std::vector<Voice> parts = one;
  const auto whole = mixed(one, 900);
  std::vector<float> joined;
  // The sizes add up to 900 and include a buffer of one sample. At rate 1.37 the voice covers 1233
  // clip samples, so it also wraps once, inside the last part.
  for (size_t n : {7, 256, 1, 636}) {
    const auto part = mixed(parts, n);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  ASSERT_EQ(joined.size(), whole.size());
  for (size_t j = 0; j < whole.size(); ++j) ASSERT_NEAR(joined[j], whole[j], 1e-5f) << j;
}

TEST(Mixer, AOneShotStopsAtItsEndAndStaysSilent) {
  std::vector<Voice> voices{voiceOf(constantClip(0.5f, 10.0 / kRate))};
  auto out = mixed(voices, 16);
  for (size_t j = 0; j < 10; ++j) EXPECT_FLOAT_EQ(out[j], 0.5f) << j;
  EXPECT_FLOAT_EQ(out[10], 0.0f);
  EXPECT_TRUE(voices[0].finished);
  // mixVoices now skips the finished voice, so the buffer holds only the zeros it was cleared to.
  out = mixed(voices, 16);
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(Mixer, AClipAtAnotherRateIsResampledToTheOutput) {
  // A 24 kHz clip of 240 samples lasts 10 ms: 480 samples at 48 kHz.
  std::vector<Voice> voices{voiceOf(constantClip(0.3f, 0.01, 24000))};
  // Each output sample moves half a clip sample, so 479 of them reach 239.5, still short of 240.
  // The next one steps onto the end.
  auto out = mixed(voices, 479);
  EXPECT_FALSE(voices[0].finished);
  out = mixed(voices, 2);
  EXPECT_TRUE(voices[0].finished);
}

TEST(Mixer, AVolumeChangeRampsOverTheBufferInsteadOfStepping) {
  std::vector<Voice> voices{voiceOf(constantClip(0.6f, 1, kRate), 1, 1, true)};
  // Settles the applied gain at 1. Without this mix the volume of 0 would hold from the first
  // sample and there would be no ramp to measure.
  mixed(voices, 64);
  voices[0].volume = 0;
  const auto out = mixed(voices, 64);
  for (size_t j = 1; j < out.size(); ++j) ASSERT_LE(out[j], out[j - 1]) << j;
  EXPECT_GT(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out.back(), 0.0f);
  // The ramp drops by 0.6 / 64 a sample, a little over 0.009, while a jump straight to silence
  // would be 0.6.
  EXPECT_LT(out[0] - out[1], 0.02f) << "no step larger than the ramp's";
}

TEST(Mixer, AHeldVoiceFadesOutKeepsItsPlaceAndComesBack) {
  std::vector<Voice> voices{voiceOf(constantClip(0.3f, 0.01), 1, 1)};
  mixed(voices, 100);
  voices[0].rate = 0;
  // At rate 0 the step is 0, so the same clip sample is repeated while the gain falls: the first
  // output is 0.3 * 399 / 400, and the last is 0.
  const auto fading = mixed(voices, 400);
  EXPECT_GT(fading.front(), 0.29f);
  EXPECT_EQ(fading.back(), 0.0f);
  for (float s : mixed(voices, 400)) ASSERT_EQ(s, 0.0f) << "no constant level while held";
  EXPECT_DOUBLE_EQ(voices[0].position, 100);
  EXPECT_FALSE(voices[0].finished);
  voices[0].rate = 1;
  // The gain climbs back from 0 over this buffer, so only its last sample is expected at full
  // level.
  EXPECT_FLOAT_EQ(mixed(voices, 300).back(), 0.3f);
}

TEST(Mixer, ManyLoudVoicesStayWithinFullScaleAndKeepTheirSign) {
  std::vector<Voice> voices;
  // Twenty voices at 0.8 and twenty at 0.9 add up to 34, far beyond full scale before the soft
  // clip.
  for (int i = 0; i < 40; ++i) voices.push_back(voiceOf(constantClip(i % 2 ? 0.9f : 0.8f, 0.01)));
  for (float s : mixed(voices, 128)) {
    ASSERT_LT(s, 1.0f);
    ASSERT_GT(s, 0.9f);
  }
  for (Voice& v : voices) v.clip = constantClip(-0.9f, 0.01);
  // Rewinds the voices so the negative clips play from their start; the sum is now -36.
  for (Voice& v : voices) v.position = 0;
  for (float s : mixed(voices, 128)) ASSERT_GT(s, -1.0f);
}

TEST(SoftClip, IsTheIdentityBelowTheKneeAndBendsSmoothlyAbove) {
  for (float x : {0.0f, 0.1f, -0.5f, kSoftClipKnee, -kSoftClipKnee}) EXPECT_EQ(softClip(x), x) << x;
  float last = kSoftClipKnee;
  // Well before 20 tanh rounds to 1 and the cap takes over, so neighbouring results can be equal.
  // That is why the check allows y to equal the last value.
  for (float x = kSoftClipKnee + 0.01f; x < 20; x += 0.01f) {
    const float y = softClip(x);
    ASSERT_GE(y, last) << x;
    ASSERT_LT(y, 1.0f) << x;
    ASSERT_EQ(softClip(-x), -y) << x;
    last = y;
  }
  // Just above the knee the slope is still about 1: no corner to hear.
  EXPECT_NEAR((softClip(kSoftClipKnee + 1e-3f) - kSoftClipKnee) / 1e-3f, 1.0f, 0.01f);
  EXPECT_LT(softClip(INFINITY), 1.0f);
  EXPECT_EQ(softClip(NAN), 0.0f);
}

TEST(Mixer, VoicesWithoutSamplesAndAnEmptyBufferAreHarmless) {
  // One voice for each reason to skip: no clip, a clip without samples, and a clip with a sample
  // rate of 0.
  std::vector<Voice> voices{voiceOf(nullptr), voiceOf(clipOf({})), voiceOf(clipOf({0.5f}, 0))};
  for (float s : mixed(voices, 16)) EXPECT_EQ(s, 0.0f);
  std::vector<float> none;
  mixVoices(voices, none, kRate, 1);
  std::vector<float> out(4, 1.0f);
  // An output rate of 0 mixes nothing, but the buffer is cleared before that check, so the ones it
  // held must become zeros.
  mixVoices(voices, out, 0, 1);
  for (float s : out) EXPECT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace engine
