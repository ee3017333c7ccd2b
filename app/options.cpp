/*
 * Turns the command line into a RunOptions and builds the usage, help and version texts.
 * parseOptions walks the arguments once from left to right with one index, which an option moves
 * past the values it takes. The first bad argument ends the parse with a message and no options.
 * Form and range are checked here; whether a file or scene exists is left to the caller. A
 * repeated option replaces its earlier value, except --set and --screenshot-at, which collect.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "brambleyard_version.h"
#include "engine/base/files.h"

namespace app {
namespace {

// std::stod throws when the text holds no number or one out of range, and both come back as false.
// `out` may have been written even then, so use it only after true.
bool parseDouble(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    // The length test refuses trailing text: "5s" reads as 5 but uses one character of two.
    // std::stod also accepts "inf" and "nan", which isfinite turns away.
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// Ranges of the seconds options: a frame from a tenth of a millisecond to one
// second, a demo drive from one frame's worth to a day.
constexpr double kMinFrameTime = 0.0001;
constexpr double kMaxFrameTime = 1;
constexpr double kMinDemoSeconds = 0.01;
constexpr double kMaxDemoSeconds = 86400;

// %g drops trailing zeros, so the limits print as 0.0001 and 86400.
std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace

std::string usage() {
  return "usage: brambleyard [--headless] [--data DIR] [--assets DIR] [--seed N] [--frame-time S]\n"
         "                   [--scenario FILE] [--trace FILE] [--set KEY=VALUE]...\n"
         "                   [--screenshot-at SECONDS FILE.png]... [--demo-seconds S] [--scene NAME]\n"
         "                   [--pace fixed|realtime] [--draw-only-shots] [--verify-replay FILE]\n";
}

std::string versionLine() { return std::string(brambleyard::kName) + " " + brambleyard::kVersion + "\n"; }

std::string help() {
  struct OptionLine {
    const char* option;
    const char* text;
  };
  static constexpr OptionLine kOptions[] = {
      {"--headless", "run without a window: the scenario if one is given, else the demo drive"},
      {"--scenario FILE", "run the steps of the JSON scenario FILE, then exit"},
      {"--trace FILE", "write what happens (log, prefs, ads, scenes, dumps) to FILE, JSON lines"},
      {"--data DIR", "keep saved data in DIR instead of the default folder below"},
      {"--assets DIR", "read the game's data from DIR instead of the installed copy"},
      {"--seed N", "seed of the game's random numbers, a whole number (default 1)"},
      {"--frame-time S", "real seconds per frame in headless and scenario runs, 0.0001 to 1 (default 1/60)"},
      {"--pace fixed|realtime",
       "fixed: frames as fast as they run (default); realtime: frames keep to the clock"},
      {"--set KEY=VALUE", "override the setting KEY of settings.json for this run; repeatable"},
      {"--screenshot-at S FILE", "save the window as the PNG FILE at S seconds; repeatable, needs a window"},
      {"--draw-only-shots", "in a window, draw the scene only on the frames --screenshot-at saves"},
      {"--demo-seconds S", "length of the headless demo drive in seconds, 0.01 to 86400 (default 20)"},
      {"--verify-replay FILE",
       "replay the drive in FILE headless, compare it with its snapshots and result, then exit"},
      {"--scene NAME", "start at the scene NAME instead of the start screen"},
      {"-h, --help", "print this help and exit"},
      {"--version", "print the name and version and exit"},
  };
  std::string text =
      std::string(brambleyard::kName) + " " + brambleyard::kVersion + ", a heavy-vehicle parking game\n\n";
  text += usage();
  text +=
      "\nWith no option the game opens in a window at the start screen; with no display it\n"
      "says so and runs the headless demo drive instead.\n\nOptions:\n";
  for (const OptionLine& line : kOptions) {
    std::string option = line.option;
    // Pads the option to a column of 24, with at least two spaces after it. "--screenshot-at S
    // FILE" has 22 characters and just fits; a longer one would push its text to the right instead
    // of being cut by resize.
    option.resize(std::max<size_t>(option.size() + 2, 24), ' ');
    text += "  " + option + line.text + "\n";
  }
  text +=
      "\nExample: level 1 driven to its goal by the autopilot, without a window:\n"
      "  brambleyard --headless --data /tmp/by-data --scenario level1.json --trace trace.jsonl\n"
      "with level1.json holding\n"
      "  {\"network\": \"offline\", \"steps\": [\n"
      "    {\"prefs\": {\"level_number\": 1}}, {\"load\": \"GamePlay\"}, {\"frames\": 2},\n"
      "    {\"click\": \"Selectbtn\"}, {\"autopilot\": true}, {\"run\": 120}, {\"dump\": \"end\"}]}\n"
      "\nSaved data (progress, coins, preferences, the log) lives in $XDG_DATA_HOME/brambleyard,\n"
      "or in ~/.local/share/brambleyard when XDG_DATA_HOME is unset; for this user that is\n  ";
  // This is the default folder even when --data is on the same command line, since help() sees no
  // options.
  text += engine::Files::defaultDataFolder().string();
  text +=
      "\nRemoving the game leaves it there. A setting can also come from the environment as\n"
      "BRAMBLEYARD_KEY (the key in capitals); BRAMBLEYARD_ASSETS sets the asset folder.\n"
      "\nExit status: 0 done, 1 the game could not start, 2 a bad option or scenario.\n";
  return text;
}

std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string* error) {
  RunOptions o;
  // `error` may be null; the caller then learns only that the parse failed.
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    // A reference to the option itself: it still names the option after value() has moved `i` on.
    const std::string& a = args[i];
    // Hands out the next argument and steps over it, so the loop does not read it as an option.
    // What follows is taken as it is, even with a leading dash. Null means the command line ended.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) return nullptr;
      (void)what;
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--data" || a == "--assets" || a == "--scenario" || a == "--trace" || a == "--set" ||
               a == "--scene" || a == "--verify-replay") {
      const std::string* v = value(a.c_str());
      // An empty value is refused because an empty string in RunOptions means the option was not
      // given.
      if (!v || v->empty()) return fail(a + " needs a value");
      if (a == "--data") o.dataFolder = *v;
      if (a == "--assets") o.assetFolder = *v;
      if (a == "--scenario") o.scenarioPath = *v;
      if (a == "--trace") o.tracePath = *v;
      if (a == "--verify-replay") o.verifyReplayPath = *v;
      // The value is not quoted back: it may be a secret.
      if (a == "--set" && v->find('=') == std::string::npos) return fail("--set expects key=value (no '=')");
      // front() needs a non-empty string, which the check above ensures. "=x" is refused here,
      // while "key=" passes with an empty value.
      if (a == "--set" && v->front() == '=')
        return fail("--set expects key=value, got an empty key before '='");
      if (a == "--set") o.settingOverrides.push_back(*v);
      if (a == "--scene") o.startScene = *v;
    } else if (a == "--pace") {
      const std::string* v = value("pace");
      if (!v || (*v != "fixed" && *v != "realtime")) return fail("--pace is fixed or realtime");
      o.realtimePace = *v == "realtime";
    } else if (a == "--seed") {
      const std::string* v = value("seed");
      if (!v) return fail("--seed needs a value");
      std::uint64_t seed = 0;
      // from_chars takes no sign or leading space for an unsigned number and reports one above 64
      // bits as an error instead of wrapping. The end test below refuses "12abc".
      const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
      if (ec != std::errc() || end != v->data() + v->size())
        return fail("--seed takes a whole number, not " + *v);
      o.seed = seed;
    } else if (a == "--frame-time" || a == "--demo-seconds") {
      const std::string* v = value(a.c_str());
      // Outside these a run would end after no frame at all, or never.
      const bool frameTime = a == "--frame-time";
      const double low = frameTime ? kMinFrameTime : kMinDemoSeconds;
      const double high = frameTime ? kMaxFrameTime : kMaxDemoSeconds;
      double d = 0;
      // The bounds themselves are allowed. A missing value, a malformed one and one out of range
      // share the same message.
      if (!v || !parseDouble(*v, d) || d < low || d > high)
        return fail(a + " takes seconds from " + secondsText(low) + " to " + secondsText(high));
      if (a == "--frame-time")
        o.frameTime = d;
      else
        o.demoSeconds = d;
    } else if (a == "--draw-only-shots") {
      o.drawOnlyShots = true;
    } else if (a == "--screenshot-at") {
      // Both values must exist before either is read: with the option at index 0, three arguments
      // are enough.
      if (i + 2 >= args.size()) return fail("--screenshot-at needs SECONDS and FILE.png");
      double at = 0;
      if (!parseDouble(args[i + 1], at) || at < 0) return fail("--screenshot-at takes seconds, 0 or more");
      // Kept in command-line order, not sorted by time.
      o.screenshots.push_back({at, args[i + 2]});
      // Steps over both values; the loop's own increment then leaves them behind.
      i += 2;
    } else {
      return fail("unknown option " + a);
    }
  }
  // Combinations are not judged here: main() refuses screenshots without a window. --help also
  // counts only once the whole line has parsed, so a later unknown option still fails.
  return o;
}

}  // namespace app
