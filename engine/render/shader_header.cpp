#include "engine/render/shader_header.h"

namespace engine {

namespace {

constexpr std::string_view kCoreHeader = "#version 330 core\n";
// ES gives fragment shaders no default float precision, and no sampler kind but
// sampler2D and samplerCube any; these are the desktop's.
constexpr std::string_view kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n"
    "precision highp sampler2DArray;\n"
    "precision highp sampler3D;\n"
    "precision highp samplerCube;\n";

}  // namespace

std::string shaderForDialect(std::string_view source, ShaderDialect dialect) {
  if (dialect == ShaderDialect::Core330 || !source.starts_with(kCoreHeader)) return std::string(source);
  std::string out(kEsHeader);
  out.append(source.substr(kCoreHeader.size()));
  return out;
}

}  // namespace engine
