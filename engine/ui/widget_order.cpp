/*
 * Builds the back-to-front widget list anew on each call: active canvases are gathered from both
 * scenes and sorted, then each one's tree is walked parent first.
 */
#include "engine/ui/widget_order.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

void collect(SceneObject& object, std::vector<SceneObject*>& out, bool isCanvasRoot) {
  if (!object.activeInHierarchy()) return;
  // `isCanvasRoot` lets the starting canvas past this check; without it each walk would end at its
  // own first object.
  if (!isCanvasRoot && object.getComponent<Canvas>()) return;  // drawn as its own layer
  out.push_back(&object);
  for (Transform* child : object.transform.children()) collect(child->object(), out, false);
}

}  // namespace

std::vector<Canvas*> canvasesInDrawOrder(Engine& engine) {
  std::vector<Canvas*> canvases;
  for (const Scene* scene : {&engine.scene(), &engine.persistentScene()}) {
    for (const auto& object : scene->objects()) {
      if (!object->activeInHierarchy()) continue;
      if (auto* c = object->getComponent<Canvas>()) canvases.push_back(c);
    }
  }
  // std::sort could swap canvases of equal order, and with them which one a click hits.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return canvases;
}

std::vector<SceneObject*> widgetsInDrawOrder(Engine& engine) {
  std::vector<SceneObject*> out;
  for (Canvas* canvas : canvasesInDrawOrder(engine)) collect(canvas->object(), out, true);
  return out;
}

}  // namespace engine
