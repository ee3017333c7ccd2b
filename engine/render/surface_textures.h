// The tiling surface textures (asphalt, concrete, grass, dirt, sand, water,
// metal), painted in code the first time one is asked for and kept for the
// rest of the process. Each carries its surface's own colour in sRGB, as a
// picture would; a white tint shows it as it is. Every one repeats seamlessly
// across its edges, so a surface can tile it by uv * uvScale.
#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/projector.h"

namespace engine {

// Texels along each side of every surface texture.
inline constexpr int kSurfaceTextureSize = 256;

// The picture for `kind`; null for SurfaceTexture::None or a value outside the enum.
std::shared_ptr<const Texture> surfaceTexture(SurfaceTexture kind);

// Paints one afresh (what surfaceTexture keeps); exposed for tests.
Texture paintSurfaceTexture(SurfaceTexture kind, int size = kSurfaceTextureSize);

}  // namespace engine
