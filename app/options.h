// Command-line options of the game binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Screenshot {
  double atSeconds;
  std::string path;
};

struct RunOptions {
  bool headless = false;
  std::string dataFolder;   // empty: the default data folder
  std::string assetFolder;  // empty: the installed assets
  std::uint64_t seed = 1;
  double frameTime = 1.0 / 60.0;
  bool realtimePace = false;  // --pace realtime: scenario frames follow the wall clock
  std::string scenarioPath;
  std::string verifyReplayPath;  // --verify-replay: replay this drive and check it, then exit
  std::string tracePath;
  std::vector<std::string> settingOverrides;  // "key=value"
  std::vector<Screenshot> screenshots;
  bool drawOnlyShots = false;  // --draw-only-shots: the scene is drawn only for the screenshots
  double demoSeconds = 20;
  std::string startScene;  // empty: the first scene of the build, as the game starts
  bool help = false;
  bool version = false;
};

// Parses argv; on error returns nothing and sets `error` to one line.
std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string* error);
std::string usage();
// The full --help text: every option, an example of a headless run, where saved data lives.
std::string help();
// "brambleyard VERSION", for --version.
std::string versionLine();

}  // namespace app
