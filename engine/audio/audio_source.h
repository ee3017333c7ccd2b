// A sound on a scene object: a clip played once or looped, with a volume and
// a pitch. The source keeps its own play position in game time, so whether it
// is playing never depends on having an audio device: a one-shot stops at the
// clip's end in headless runs too. The audio system hears every playing
// source each frame and mixes them on the device.
//
// Time: a source follows the scaled game clock. Slowing the game slows the
// sound (rate = pitch times the time scale) and a paused game holds it where
// it is. A source with `ignoreTimeScale` runs in real time instead (UI sounds
// that must be heard on a pause panel).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mix.h"
#include "engine/core/behaviour.h"

namespace engine {

class Engine;

class AudioSource : public Behaviour {
  BY_BEHAVIOUR(AudioSource)
 public:
  static constexpr float kMinPitch = 0.25f;
  static constexpr float kMaxPitch = 4.0f;

  AudioSource();
  ~AudioSource() override;

  ClipHandle clip;
  bool loop = false;
  bool playOnEnable = false;               // plays from the start whenever the source is switched on
  bool ignoreTimeScale = false;            // real time instead of game time
  SoundGroup group = SoundGroup::Effects;  // whose gain in AudioMix scales it

  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1; NaN is taken as 0
  float pitch() const { return pitch_; }
  void setPitch(float pitch);  // playback-rate multiplier, clamped to kMinPitch..kMaxPitch; NaN is taken as 1

  // Plays the clip from its start (again, if it was playing). Does nothing
  // while the source is switched off or has no clip with samples.
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  double time() const;                         // seconds into the clip
  uint64_t voiceId() const { return voice_; }  // changes with every play; 0 before the first
  // Clip seconds per second of real time now: the pitch, times the time scale unless ignored.
  float playbackRate() const;

  void onEnable() override;
  void onDisable() override;  // stops the sound
  // Moves the play position on by the frame's time, unless an audio system
  // does it (at the end of the frame, once it has handed the sound to the
  // device, so what is heard starts from the clip's first sample).
  void update() override;

  // Every playing source whose object is in one of `engine`'s scenes.
  static void forEachPlaying(const Engine& engine, const std::function<void(const AudioSource&)>& fn);

 private:
  friend class AudioSystem;
  void advance();                                // by this frame's scaled or real time
  static void advanceAll(const Engine& engine);  // every playing source of the engine

  float volume_ = 1;
  float pitch_ = 1;
  bool playing_ = false;
  double position_ = 0;  // clip samples
  uint64_t voice_ = 0;
};

}  // namespace engine
