// How loud each group of sounds plays, and everything together: process-wide
// gains applied on top of each source's own volume and of the listener volume
// (which scenes lower behind their dialogs). The player's sound settings set
// them; they outlive scene loads. Main thread only.
#pragma once

namespace engine {

enum class SoundGroup {
  Effects,  // clicks, chimes, blasts: one-shots and short sounds
  Engine,   // vehicle engine notes
  Music,    // background music
  Count,
};

class AudioMix {
 public:
  static float master() { return master_; }
  static void setMaster(float gain);  // clamped to 0..1; NaN is taken as 1
  static float group(SoundGroup group);
  static void setGroup(SoundGroup group, float gain);  // clamped to 0..1; NaN is taken as 1
  // What a sound of `group` is multiplied by: the master gain times the group's.
  static float gain(SoundGroup group) { return master_ * AudioMix::group(group); }

 private:
  static inline float master_ = 1;
  static inline float groups_[static_cast<int>(SoundGroup::Count)] = {1, 1, 1};
};

}  // namespace engine
