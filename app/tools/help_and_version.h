// --help and --version of the command-line tools. Either one anywhere on the
// command line is answered on standard output, before the other arguments are
// looked at, and the tool exits 0.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "brambleyard_version.h"

namespace app::tools {

// The exit status when `--help`, `-h` or `--version` was given, else nothing.
inline std::optional<int> answerHelpOrVersion(int argc, char** argv, const char* toolName,
                                              const char* helpText) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--version") {
      std::printf("%s %s\n", toolName, brambleyard::kVersion);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      std::printf("%s %s, %s", toolName, brambleyard::kVersion, helpText);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace app::tools
