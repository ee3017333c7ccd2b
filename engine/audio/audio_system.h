// The audio system: each frame it takes what every playing source and one-shot
// sounds like (clip, volume, rate, listener volume) and hands that to the
// SDL2 audio device, whose own thread mixes it (see mixer.h).
//
// Threads: the game thread publishes a new list of voices at the end of each
// frame under a mutex; the device thread, under the same mutex, takes the
// latest list into the voices it plays and mixes them. Nothing else is shared.
//
// Without a device (no sound server, CI, Xvfb) the system runs silent: one
// log line says why, and every source still plays and ends in game time.
// Headless engines never open a device. SDL_AUDIODRIVER chooses the driver
// when set ("dummy" plays into nothing); otherwise only drivers that can reach
// a device here are tried, so a machine without sound prints no driver noise.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mix.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"

namespace engine {

class AudioSystem : public System {
 public:
  static constexpr int kDeviceRate = 48000;        // asked of the device; it may give another (Hz)
  static constexpr int kDeviceBufferFrames = 512;  // about 11 ms at 48 kHz

  // Opens the device unless the engine is headless.
  explicit AudioSystem(Engine& engine);
  AudioSystem(Engine& engine, bool openDevice);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool deviceOpen() const { return device_ != 0; }
  // The rate the mixer runs at: the device's, or kDeviceRate without one (Hz).
  int outputRate() const { return outputRate_; }
  // Why there is no device; empty when there is one or none was asked for.
  const std::string& deviceError() const { return deviceError_; }

  // A sound that belongs to no object (UI feedback): played once, in real time
  // so a paused game's dialogs still click, scaled by the listener volume like every sound.
  // The group's gain in AudioMix is taken as the sound starts.
  void playOneShot(ClipHandle clip, float volume = 1, SoundGroup group = SoundGroup::Effects);
  int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

  // End of frame: publishes the voices to play, then moves the sources and
  // one-shots on by the frame's time.
  void render() override;
  // Whether an audio system moves `engine`'s sources on (else each source does).
  static bool movesSourcesOf(const Engine& engine);

  // Mixes the next out.size() samples of the published voices. The device's
  // thread calls this; without a device, tests call it to hear the output.
  void pull(std::span<float> out);
  // Samples mixed so far, by the device's thread or by pull.
  uint64_t samplesMixed() const;

 private:
  bool openDevice();
  static void deviceCallback(void* self, uint8_t* stream, int bytes);

  Engine* engine_;
  uint32_t device_ = 0;  // SDL's device id; 0 without one
  int outputRate_ = kDeviceRate;
  int channels_ = 1;
  std::string deviceError_;
  std::vector<Voice> oneShots_;  // game thread only

  mutable std::mutex mutex_;          // guards everything below
  std::vector<Voice> published_;      // the latest frame's voices, from the game thread
  float publishedListener_ = 1;       // the listener volume with them
  uint64_t publishedGeneration_ = 0;  // counts publications
  uint64_t takenGeneration_ = 0;      // the last publication the mixer took
  std::vector<Voice> playing_;        // the mixer's voices with their own positions
  std::vector<Voice> merged_;         // the next playing_ as it is put together, kept to reuse its memory
  uint64_t samplesMixed_ = 0;         // by the mixer since the start
  std::vector<float> mono_;           // the device thread's mix before it is spread over the channels
};

}  // namespace engine
