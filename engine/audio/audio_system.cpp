#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// The drivers worth trying when SDL_AUDIODRIVER does not name one. ALSA and
// sndio (which goes through ALSA here) print their own errors to stderr when
// there is no sound card, so they are tried only when one exists.
std::string driverCandidates() {
#ifdef __EMSCRIPTEN__
  return "emscripten";  // Web Audio; the page resumes it at the first touch, click or key
#endif
  std::string list = "pulseaudio,pipewire";
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) list += ",alsa,sndio";
  if (std::filesystem::exists("/dev/dsp", ec)) list += ",dsp";
  return list;
}

// Engines with an audio system. Game thread only. Constant-initialised, so
// every source can ask without a guard, and it outlives every system.
#ifdef __EMSCRIPTEN__  // the browser build's libc++ has no constexpr vector constructor
std::vector<const Engine*> gEnginesWithAudio;
#else
constinit std::vector<const Engine*> gEnginesWithAudio;
#endif
std::vector<const Engine*>& enginesWithAudio() { return gEnginesWithAudio; }

}  // namespace

bool AudioSystem::movesSourcesOf(const Engine& engine) {
  for (const Engine* e : gEnginesWithAudio)
    if (e == &engine) return true;
  return false;
}

AudioSystem::AudioSystem(Engine& engine) : AudioSystem(engine, !engine.options().headless) {}

AudioSystem::AudioSystem(Engine& engine, bool open) : engine_(&engine) {
  enginesWithAudio().push_back(engine_);
  if (open && !openDevice()) Log::warning("No audio device (" + deviceError_ + "); the game runs silent");
}

AudioSystem::~AudioSystem() {
  std::erase(enginesWithAudio(), engine_);
  if (device_) {
    SDL_CloseAudioDevice(device_);  // returns once the callback has finished
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool AudioSystem::openDevice() {
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  std::string tried;
  if (!chosen || !*chosen) {
    tried = driverCandidates();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, tried.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    deviceError_ = tried.empty() ? SDL_GetError() : "tried " + tried + "; the last said: " + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kDeviceBufferFrames;
  want.callback = &AudioSystem::deviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (id == 0 || have.freq <= 0 || have.channels == 0) {
    deviceError_ = SDL_GetError();
    if (id != 0) SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  outputRate_ = have.freq;
  channels_ = have.channels;
  mono_.resize(have.samples);
  device_ = id;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioSystem::playOneShot(ClipHandle clip, float volume, SoundGroup group) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return;
  Voice v;
  v.id = nextVoiceId();
  v.clip = std::move(clip);
  v.volume = (volume >= 0 ? std::min(volume, 1.0f) : 0.0f) * AudioMix::gain(group);
  oneShots_.push_back(std::move(v));
}

void AudioSystem::render() {
  std::vector<Voice> voices;
  AudioSource::forEachPlaying(*engine_, [&](const AudioSource& s) {
    Voice v;
    v.id = s.voice_;
    v.clip = s.clip;
    v.volume = s.volume_ * AudioMix::gain(s.group);
    v.rate = s.playbackRate();
    v.loop = s.loop;
    v.position = s.position_;
    voices.push_back(std::move(v));
  });
  voices.insert(voices.end(), oneShots_.begin(), oneShots_.end());
  {
    std::lock_guard lock(mutex_);
    published_.swap(voices);
    publishedListener_ = engine_->audioVolume;
    ++publishedGeneration_;
  }

  // What was just handed over is heard from now on: the positions move on from here.
  AudioSource::advanceAll(*engine_);
  for (Voice& o : oneShots_)
    o.position += Time::unscaledDeltaTime() * static_cast<double>(o.clip->sampleRate);
  std::erase_if(oneShots_,
                [](const Voice& o) { return o.position >= static_cast<double>(o.clip->samples.size()); });
}

void AudioSystem::pull(std::span<float> out) {
  std::lock_guard lock(mutex_);
  if (takenGeneration_ != publishedGeneration_) {
    takenGeneration_ = publishedGeneration_;
    // Voices keep the mixer's own position and gain; new ones start where the game has them.
    merged_.clear();
    for (const Voice& p : published_) {
      const auto known =
          std::find_if(playing_.begin(), playing_.end(), [&](const Voice& v) { return v.id == p.id; });
      if (known == playing_.end()) {
        merged_.push_back(p);
        continue;
      }
      Voice v = std::move(*known);
      v.volume = p.volume;
      v.rate = p.rate;
      v.loop = p.loop;
      merged_.push_back(std::move(v));
    }
    playing_.swap(merged_);
  }
  mixVoices(playing_, out, outputRate_, publishedListener_);
  samplesMixed_ += out.size();
}

uint64_t AudioSystem::samplesMixed() const {
  std::lock_guard lock(mutex_);
  return samplesMixed_;
}

void AudioSystem::deviceCallback(void* self, uint8_t* stream, int bytes) {
  auto& system = *static_cast<AudioSystem*>(self);
  const size_t channels = static_cast<size_t>(system.channels_);
  const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * channels);
  if (system.mono_.size() < frames) system.mono_.resize(frames);
  const std::span<float> mono(system.mono_.data(), frames);
  system.pull(mono);
  float* out = reinterpret_cast<float*>(stream);
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels; ++c) out[i * channels + c] = mono[i];
}

}  // namespace engine
