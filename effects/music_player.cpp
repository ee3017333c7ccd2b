/*
 * Plays looping music through an audio source on its object, creating the source if needed. awake
 * prepares it before start applies the stored setting; setOn reaches the same step through the
 * current player.
 */
#include "effects/music_player.h"

#include "effects/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "progress/player_settings.h"

namespace effects {

MusicPlayer::~MusicPlayer() {
  // A newer player may have taken over current_, so only its own entry is cleared.
  if (current_ == this) current_ = nullptr;
}

void MusicPlayer::awake() {
  current_ = this;
  source_ = object().getComponent<engine::AudioSource>();
  if (!source_) source_ = &object().addComponent<engine::AudioSource>();
  source_->loop = true;
  source_->ignoreTimeScale = true;
  source_->group = engine::SoundGroup::Music;
  source_->setVolume(kVolume);
}

void MusicPlayer::start() { apply(progress::PlayerSettings::musicOn()); }

void MusicPlayer::setOn(bool on) {
  if (current_) current_->apply(on);
}

bool MusicPlayer::playing() const { return source_ && source_->isPlaying(); }

void MusicPlayer::apply(bool on) {
  if (!source_) return;
  if (!on) {
    source_->stop();
    return;
  }
  // Switching on twice must not restart the tune.
  if (source_->isPlaying()) return;
  // Made on first use: runs with the music off never pay for it.
  if (!source_->clip) source_->clip = musicLoopClip();
  source_->play();
}

}  // namespace effects
