#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Every source alive, in creation order. Game thread only. Never freed, so a
// source that outlives static destruction (an engine held in a static) is safe.
std::vector<AudioSource*>& allSources() {
  static auto* sources = new std::vector<AudioSource*>;
  return *sources;
}

}  // namespace

AudioSource::AudioSource() { allSources().push_back(this); }

AudioSource::~AudioSource() { std::erase(allSources(), this); }

void AudioSource::setVolume(float volume) { volume_ = volume >= 0 ? std::min(volume, 1.0f) : 0.0f; }

void AudioSource::setPitch(float pitch) {
  pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioSource::play() {
  if (!isActiveAndEnabled() || !clip || clip->samples.empty() || clip->sampleRate <= 0) return;
  playing_ = true;
  position_ = 0;
  voice_ = nextVoiceId();
}

void AudioSource::stop() { playing_ = false; }

double AudioSource::time() const { return clip && clip->sampleRate > 0 ? position_ / clip->sampleRate : 0.0; }

float AudioSource::playbackRate() const { return ignoreTimeScale ? pitch_ : pitch_ * Time::timeScale(); }

void AudioSource::onEnable() {
  if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::update() {
  // A stopped source has nothing to move on; looking for an audio system can wait.
  if (playing_ && !AudioSystem::movesSourcesOf(object().scene().engine())) advance();
}

void AudioSource::advance() {
  if (!playing_) return;
  if (!clip || clip->samples.empty()) {  // the clip was taken away while playing
    playing_ = false;
    return;
  }
  const double seconds = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  const double length = static_cast<double>(clip->samples.size());
  position_ += seconds * pitch_ * clip->sampleRate;
  if (position_ < length) return;
  if (loop) {
    position_ = std::fmod(position_, length);
  } else {
    playing_ = false;
  }
}

void AudioSource::forEachPlaying(const Engine& engine, const std::function<void(const AudioSource&)>& fn) {
  for (const AudioSource* s : allSources())
    if (s->playing_ && &s->object().scene().engine() == &engine) fn(*s);
}

void AudioSource::advanceAll(const Engine& engine) {
  for (AudioSource* s : allSources())
    if (s->playing_ && &s->object().scene().engine() == &engine) s->advance();
}

}  // namespace engine
