// The order widgets draw in, back to front. Hit testing walks it front to back.
#pragma once

#include <vector>

namespace engine {

class Engine;
class Canvas;
class SceneObject;

// Active canvases of the current scene and of the objects kept across loads,
// by ascending sort order; equal orders keep scene order (current scene first).
std::vector<Canvas*> canvasesInDrawOrder(Engine& engine);

// Active objects under each canvas (the canvas's own object first), parents
// before children and earlier siblings before later ones, so later entries
// draw over earlier ones. A nested canvas's objects appear with that canvas.
std::vector<SceneObject*> widgetsInDrawOrder(Engine& engine);

}  // namespace engine
