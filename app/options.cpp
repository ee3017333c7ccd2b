#include "app/options.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {

bool parseDouble(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string usage() {
  return "usage: brambleyard [--headless] [--data DIR] [--assets DIR] [--seed N] [--frame-time S]\n"
         "                   [--scenario FILE] [--trace FILE] [--set KEY=VALUE]...\n"
         "                   [--screenshot-at SECONDS FILE.png]... [--demo-seconds S] [--scene NAME]\n"
         "                   [--pace fixed|realtime]\n";
}

std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string* error) {
  RunOptions o;
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) return nullptr;
      (void)what;
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data" || a == "--assets" || a == "--scenario" || a == "--trace" || a == "--set" ||
               a == "--scene") {
      const std::string* v = value(a.c_str());
      if (!v || v->empty()) return fail(a + " needs a value");
      if (a == "--data") o.dataFolder = *v;
      if (a == "--assets") o.assetFolder = *v;
      if (a == "--scenario") o.scenarioPath = *v;
      if (a == "--trace") o.tracePath = *v;
      // The value is not quoted back: it may be a secret.
      if (a == "--set" && v->find('=') == std::string::npos) return fail("--set expects key=value (no '=')");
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
      const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
      if (ec != std::errc() || end != v->data() + v->size())
        return fail("--seed takes a whole number, not " + *v);
      o.seed = seed;
    } else if (a == "--frame-time" || a == "--demo-seconds") {
      const std::string* v = value(a.c_str());
      double d = 0;
      if (!v || !parseDouble(*v, d) || d <= 0) return fail(a + " takes a number of seconds above 0");
      if (a == "--frame-time")
        o.frameTime = d;
      else
        o.demoSeconds = d;
    } else if (a == "--screenshot-at") {
      if (i + 2 >= args.size()) return fail("--screenshot-at needs SECONDS and FILE.png");
      double at = 0;
      if (!parseDouble(args[i + 1], at) || at < 0) return fail("--screenshot-at takes seconds, 0 or more");
      o.screenshots.push_back({at, args[i + 2]});
      i += 2;
    } else {
      return fail("unknown option " + a);
    }
  }
  return o;
}

}  // namespace app
