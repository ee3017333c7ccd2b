// Flags that outlive a scene load: set in one scene, read when the next one
// is built. Process-wide; nothing stores them between runs.
#pragma once

namespace progress {

struct SceneFlags {
  // Set by the driving scene's "next" button, cleared by its "home" button;
  // the main menu opens on its level page when set.
  static inline bool isnextClick = false;
  // Set by the driving scene's retry: the reloaded scene skips the showroom
  // and drives the stored model at once.
  static inline bool retryDrive = false;
};

}  // namespace progress
