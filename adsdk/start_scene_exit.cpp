/*
 * Leaves the start scene when the network is unreachable; the build-index test makes calls from
 * any other scene do nothing.
 */
#include "adsdk/start_scene_exit.h"

#include "engine/core/engine.h"
#include "engine/web/network.h"

namespace adsdk {

bool startSceneLoaded() { return engine::Engine::current().scene().buildIndex() == 0; }

void leaveStartSceneWhenOffline() {
  if (engine::Network::reachability() == engine::Reachability::NotReachable && startSceneLoaded())
    engine::Engine::current().loadNextScene();
}

}  // namespace adsdk
