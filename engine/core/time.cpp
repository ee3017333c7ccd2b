// The `Time` facade's setter over the current engine's clock.
#include "engine/core/time.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void Time::setTimeScale(float scale) { Engine::current().timeState().timeScale = std::max(0.0f, scale); }

}  // namespace engine
