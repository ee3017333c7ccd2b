// The game's scenes in build order, and the named operations scenarios and
// delayed calls can reach.
#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// Registers every scene with the engine, in build order.
void registerScenes(engine::Engine& engine);
// Registers the named operations of every behaviour class; safe to call twice.
void registerOperations();

}  // namespace scenes
