// Background music: on an object kept across scene loads, it loops the
// game's music (effects/sound_clips.h) in real time, so slow motion does not
// drag it, in the music group of the sound mix. It plays while the stored
// music setting is on, from its first frame; setOn changes it at once.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class AudioSource;
}

namespace effects {

class MusicPlayer : public engine::Behaviour {
  BY_BEHAVIOUR(MusicPlayer)
 public:
  static constexpr float kVolume = 0.5f;  // under the engine and the effects (0..1)

  ~MusicPlayer() override;
  void awake() override;
  void start() override;

  // Switches the music of the running game on or off (the setting is stored by its caller).
  static void setOn(bool on);
  // The player now kept across loads; null when there is none.
  static MusicPlayer* current() { return current_; }
  bool playing() const;

 private:
  void apply(bool on);
  engine::AudioSource* source_ = nullptr;
  static inline MusicPlayer* current_ = nullptr;
};

}  // namespace effects
