// The demo: a box course and one truck that the player drives, or the
// autopilot drives straight to the finish volume.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

void buildDemoScene(engine::Scene& scene);

}  // namespace scenes
