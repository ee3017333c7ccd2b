// The shaders are written once, for GLSL 3.30 core. OpenGL ES 3.0 (WebGL 2)
// takes the same bodies under its own first lines: "#version 300 es" and
// default precisions, which ES requires in fragment shaders.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class ShaderDialect { Core330, Es300 };

// The dialect of the context the renderer draws into.
constexpr ShaderDialect kContextShaderDialect =
#ifdef __EMSCRIPTEN__
    ShaderDialect::Es300;
#else
    ShaderDialect::Core330;
#endif

// `source` for `dialect`: a leading "#version 330 core" line is swapped for the
// dialect's header; anything else (a source without that line, a later part of
// a shader joined from several) is returned as it is.
std::string shaderForDialect(std::string_view source, ShaderDialect dialect);

}  // namespace engine
