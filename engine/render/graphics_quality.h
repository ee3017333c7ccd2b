// The graphics quality setting: low, medium or high, kept in the preference
// store, and what each level means for the windowed renderer. Headless runs
// never read it, so whatever they simulate is the same at every level.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum class GraphicsQuality : int32_t { Low = 0, Medium = 1, High = 2 };

// The preference key; its value is 0, 1 or 2.
inline constexpr std::string_view kGraphicsQualityKey = "graphics_quality";

struct QualitySettings {
  int samples = 0;              // multisampling of the 3-D scene: 0 (off), 2 or 4
  int shadowMapSize = 0;        // texels along each side of the sun's shadow map; 0: no sun shadows
  bool softShadows = false;     // four filtered look-ups of the shadow map a pixel instead of one
  float cloudDensity = 1;       // share of the cloud field's cells that get particles, 0..1
  float drawDistanceScale = 1;  // multiplies the fog's start and end; the far plane follows the end
};

QualitySettings settingsFor(GraphicsQuality quality);

// Whether the renderer of this name (GL_RENDERER) draws on the CPU: Mesa's
// llvmpipe or softpipe, or SwiftShader.
bool isSoftwareRenderer(std::string_view rendererName);
// The level for a renderer of this name: low on a software renderer, high
// otherwise (low in the browser, which is told no real name).
GraphicsQuality defaultQualityFor(std::string_view rendererName);

// The stored level, or `fallback` when none is stored; a stored value out of
// range counts as none (logged once a process).
GraphicsQuality storedQuality(GraphicsQuality fallback);
void storeQuality(GraphicsQuality quality);

// "LOW", "MEDIUM" or "HIGH", for the setting's button; the next level up, after HIGH back to LOW.
const char* qualityName(GraphicsQuality quality);
GraphicsQuality nextQuality(GraphicsQuality quality);

// The level the windowed renderer draws at (set by it as it starts and as it
// applies a change); before that, and in a headless run, the stored level or low.
GraphicsQuality activeQuality();
void setActiveQuality(GraphicsQuality quality);

// The cloud density factor of the level the windowed renderer draws at; 1 in
// a headless run, so its simulation does not depend on the setting.
float cloudDensityFactor();
// Set by the windowed renderer whenever it applies a level.
void setCloudDensityFactor(float factor);

}  // namespace engine
