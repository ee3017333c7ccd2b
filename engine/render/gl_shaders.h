// The GLSL sources of the OpenGL renderer's programs. A program is built from
// parts joined in order: a part that starts a shader carries the version line,
// the shared parts (projector shade, sky colour, sRGB encoding) follow it.
#pragma once

namespace engine::gl {

// Shared parts.
extern const char* const kProjectorShade;  // projectorShade(world) and its uniforms
extern const char* const kSkyColour;       // skyColour(dir, disc) and its uniforms
extern const char* const kToSrgb;          // toSrgb(linear)

// The lit meshes: the vertex shader's declarations and main, the fragment shader's.
extern const char* const kVertexShader;
extern const char* const kVertexShaderMain;
extern const char* const kFragmentShader;
extern const char* const kFragmentShaderMain;

// The sun's shadow map.
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;

// The sky behind the opaque meshes.
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;
extern const char* const kSkyFragmentShaderMain;

// A projector after the first, as a pass of its own.
extern const char* const kProjectorVertexShader;
extern const char* const kProjectorFragmentShader;
extern const char* const kProjectorFragmentShaderMain;

// Particles and sprites.
extern const char* const kParticleVertexShader;
extern const char* const kParticleFragmentShader;
extern const char* const kSpriteVertexShader;
extern const char* const kSpriteFragmentShader;

}  // namespace engine::gl
