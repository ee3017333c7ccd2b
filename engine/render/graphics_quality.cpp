/*
 * Maps a quality level to renderer settings, picks a default level from the renderer's name, and
 * reads and writes the chosen level in the preference store. Two process-wide values live beside
 * that, the active level and the cloud density factor. Nothing here links them: setting one leaves
 * the other alone, and storing a level changes neither.
 */
#include "engine/render/graphics_quality.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/prefs.h"

namespace engine {
namespace {

float gCloudDensity = 1;
std::optional<GraphicsQuality> gActive;

}  // namespace

QualitySettings settingsFor(GraphicsQuality quality) {
  switch (quality) {
    case GraphicsQuality::Low:
      return {.samples = 0, .shadowMapSize = 1024, .cloudDensity = 0.75f, .drawDistanceScale = 1};
    case GraphicsQuality::Medium:
      return {.samples = 2, .shadowMapSize = 2048, .cloudDensity = 0.9f, .drawDistanceScale = 1.5f};
    // High leaves the switch for the return below it, so a value outside the enum gets the High
    // settings too.
    case GraphicsQuality::High:
      break;
  }
  return {
      .samples = 4, .shadowMapSize = 2048, .softShadows = true, .cloudDensity = 1, .drawDistanceScale = 2};
}

bool isSoftwareRenderer(std::string_view rendererName) {
  return rendererName.find("llvmpipe") != std::string_view::npos ||
         rendererName.find("softpipe") != std::string_view::npos ||
         rendererName.find("SwiftShader") != std::string_view::npos;
}

GraphicsQuality defaultQualityFor(std::string_view rendererName) {
#ifdef __EMSCRIPTEN__
  // A page is told only "WebKit WebGL", whether a phone's GPU or the CPU draws:
  // start low, where a phone keeps its frame rate; the settings raise it.
  (void)rendererName;
  return GraphicsQuality::Low;
#else
  return isSoftwareRenderer(rendererName) ? GraphicsQuality::Low : GraphicsQuality::High;
#endif
}

GraphicsQuality storedQuality(GraphicsQuality fallback) {
  if (!PreferenceStore::hasKey(kGraphicsQualityKey)) return fallback;
  // The default of -1 is itself out of range, so getting it back leads to the fallback and not to
  // Low.
  const int32_t value = PreferenceStore::getInt(kGraphicsQualityKey, -1);
  if (value < 0 || value > 2) {
    static bool logged = false;
    if (!logged)
      Log::write("Graphics quality " + std::to_string(value) + " is not 0, 1 or 2: the default is used");
    logged = true;
    return fallback;
  }
  return static_cast<GraphicsQuality>(value);
}

void storeQuality(GraphicsQuality quality) {
  PreferenceStore::setInt(kGraphicsQualityKey, static_cast<int32_t>(quality));
}

const char* qualityName(GraphicsQuality quality) {
  switch (quality) {
    case GraphicsQuality::Low:
      return "LOW";
    case GraphicsQuality::Medium:
      return "MEDIUM";
    case GraphicsQuality::High:
      break;
  }
  return "HIGH";
}

GraphicsQuality nextQuality(GraphicsQuality quality) {
  switch (quality) {
    case GraphicsQuality::Low:
      return GraphicsQuality::Medium;
    case GraphicsQuality::Medium:
      return GraphicsQuality::High;
    case GraphicsQuality::High:
      break;
  }
  return GraphicsQuality::Low;
}

// Until setActiveQuality has run, each call reads the store again, so a newly stored level shows
// at once; afterwards only setActiveQuality changes the answer.
GraphicsQuality activeQuality() { return gActive ? *gActive : storedQuality(GraphicsQuality::Low); }
void setActiveQuality(GraphicsQuality quality) { gActive = quality; }

float cloudDensityFactor() { return gCloudDensity; }
// Clamped because the factor is a share of cells: 1.5 becomes 1 and -0.2 becomes 0.
void setCloudDensityFactor(float factor) { gCloudDensity = std::clamp(factor, 0.0f, 1.0f); }

}  // namespace engine
