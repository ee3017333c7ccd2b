// Leaving the start screen. The loading panel and the front end's ad SDK
// start-up both leave the start scene (build index 0) for the next scene in
// build order: at once when the network is unreachable, and after a time
// limit of their own in any case. Main thread only.
#pragma once

namespace adsdk {

// The current scene is the start scene.
bool startSceneLoaded();

// On the start scene with the network unreachable, requests the next scene.
void leaveStartSceneWhenOffline();

}  // namespace adsdk
