/*
 * Answers screenshot requests in headless runs: logs the requested path and reports failure.
 */
#include "engine/render/renderer.h"

#include "engine/base/log.h"

namespace engine {

bool NullRenderer::saveScreenshot(const std::string& pngPath) {
  Log::warning("Screenshot " + pngPath + " not taken: nothing is drawn in a headless run");
  return false;
}

}  // namespace engine
