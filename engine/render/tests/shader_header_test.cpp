/*
 * Checks how shader source written for desktop core GLSL is adapted to the dialect in use. Each
 * case pairs a source and a dialect with the exact text expected back, so a stray newline fails
 * too. Most cases pin down sources that must come through unchanged.
 */
#include "engine/render/shader_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ShaderDialect;

struct Case {
  const char* name;
  const char* source;
  ShaderDialect dialect;
  const char* expected;
};
// Shows the case's name in failures, not the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShaderHeaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShaderHeaderTest, OnlyTheLeadingCoreVersionLineChanges) {
  EXPECT_EQ(engine::shaderForDialect(GetParam().source, GetParam().dialect), GetParam().expected);
}

// In the ES case the precision lines follow directly after the version line, because GLSL ES wants
// #version first and gives fragment shaders no default precision for float or several sampler
// types. The body after them is untouched.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShaderHeaderTest,
    ::testing::Values(
        Case{"es_gets_version_and_precisions",
             "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }\n", ShaderDialect::Es300,
             "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
             "precision highp sampler2DShadow;\nprecision highp sampler2DArray;\nprecision highp sampler3D;\n"
             "precision highp samplerCube;\nout vec4 c;\nvoid main() { c = vec4(1); }\n"},
        Case{"core_is_left_alone", "#version 330 core\nvoid main() {}\n", ShaderDialect::Core330,
             "#version 330 core\nvoid main() {}\n"},
        // The second and later parts of a joined shader carry no version line.
        Case{"later_part_is_left_alone", "\nvoid main() {}\n", ShaderDialect::Es300, "\nvoid main() {}\n"},
        // Only the exact core line: another version is the author's choice.
        Case{"other_version_is_left_alone", "#version 330\nvoid main() {}\n", ShaderDialect::Es300,
             "#version 330\nvoid main() {}\n"},
        Case{"version_later_in_text_is_left_alone", "// #version 330 core\n#version 330 core\n",
             ShaderDialect::Es300, "// #version 330 core\n#version 330 core\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
