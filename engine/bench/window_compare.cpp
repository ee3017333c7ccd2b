// bench-window: the game's start-up and memory in the window against the floor
// of a windowed program here (bench-window-floor), each measured from outside
// in a process of its own: the time from exec to the first swapped frame (the
// start screen, for the game) and the peak resident memory, of the start and
// of a 2 s drive of level 14 at low and at high quality. Medians of --repeats
// runs (default 3). Needs a display (Xvfb and Mesa's software renderer in CI).
//
// --check-low-mib N: only the drive at low, once; fails (exit 1) with its
// figure and the floor's when its peak is above N MiB.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

long long now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Figures {
  double firstSwapMs = -1;  // exec to the first swap
  double peakMib = -1;      // of the whole run (or at the first swap, for a run stopped there)
  bool ok = false;
};

// Runs `args` with the start-up report on; `stopAtFirstSwap` ends it once the
// first frame is swapped and takes the peak the report gives at that moment.
Figures measure(const std::vector<std::string>& args, bool stopAtFirstSwap) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  std::fflush(stdout);  // else the child's copy of the buffer is written again at its exit
  const long long started = now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (std::FILE* devNull = std::freopen("/dev/null", "w", stdout); !devNull) _exit(127);
    setenv("BY_STARTUP_REPORT", "1", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  Figures f;
  std::FILE* err = fdopen(pipeFds[0], "r");
  char line[1024];
  while (std::fgets(line, sizeof line, err)) {
    long long clock = 0;
    long peakKib = 0;
    if (const char* at = std::strstr(line, "first frame swapped at clock ")) {
      std::sscanf(at, "first frame swapped at clock %lld", &clock);
      f.firstSwapMs = static_cast<double>(clock - started) / 1e6;
      if (const char* p = std::strstr(line, "peak RSS ");
          p && std::sscanf(p, "peak RSS %ld", &peakKib) == 1 && stopAtFirstSwap) {
        f.peakMib = static_cast<double>(peakKib) / 1024;
        kill(pid, SIGKILL);
      }
    } else if (!stopAtFirstSwap && !std::strstr(line, "startup: ")) {
      std::fputs(line, stderr);  // the run's own complaints
    }
  }
  std::fclose(err);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!stopAtFirstSwap) f.peakMib = static_cast<double>(usage.ru_maxrss) / 1024;
  f.ok = f.firstSwapMs >= 0 && (stopAtFirstSwap || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  bool stopAtFirstSwap;
};

}  // namespace

int main(int argc, char** argv) {
  int repeats = 3;
  double limitMib = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--check-low-mib") == 0) limitMib = std::atof(argv[i + 1]);
  }
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  char pattern[] = "/tmp/bench-window-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  const std::string game = (bin / "brambleyard").string();
  const std::string assets = (fs::path(BY_SOURCE_DIR) / "assets").string();
  const auto drive = [&](const std::string& name, int quality) {
    const fs::path scenario = dir / (name + ".json");
    std::ofstream(scenario)
        << R"({"steps":[{"prefs":{"level_number":14,"graphics_quality":)" << quality
        << R"(,"driving_help_seen":1}},{"load":"GamePlay"},{"frames":2},{"click":"Selectbtn"},)"
        << R"({"controls":{"throttle":1}},{"run":2}]})";
    return Case{name,
                {game, "--data", (dir / (name + "-data")).string(), "--assets", assets, "--scenario",
                 scenario.string()},
                false};
  };
  const Case floor{"floor (bare SDL2 + GL 3.3)", {(bin / "bench-window-floor").string(), "120"}, false};
  std::vector<Case> cases;
  if (limitMib > 0) {
    repeats = 1;
    cases = {floor, drive("drive level 14, low", 0)};
  } else {
    cases = {
        floor,
        {"game: start screen", {game, "--data", (dir / "start-data").string(), "--assets", assets}, true},
        drive("drive level 14, low", 0),
        drive("drive level 14, high", 2)};
  }

  std::printf("%-28s %16s %15s %9s %9s\n", "run", "first swap (ms)", "peak RSS (MiB)", "time/fl", "RSS/fl");
  double floorMs = 0, floorMib = 0, lowMib = 0;
  bool failed = false;
  for (const Case& c : cases) {
    std::vector<double> ms, mib;
    for (int r = 0; r < repeats; ++r) {
      const Figures f = measure(c.args, c.stopAtFirstSwap);
      if (!f.ok) {
        std::fprintf(stderr, "bench-window: %s did not run to its end\n", c.name.c_str());
        failed = true;
        break;
      }
      ms.push_back(f.firstSwapMs);
      mib.push_back(f.peakMib);
    }
    if (ms.empty()) continue;
    const double m = median(ms), p = median(mib);
    if (&c == &cases.front()) floorMs = m, floorMib = p;
    if (c.name.find("low") != std::string::npos) lowMib = p;
    std::printf("%-28s %16.1f %15.1f %8.2fx %8.2fx\n", c.name.c_str(), m, p, m / floorMs, p / floorMib);
  }
  fs::remove_all(dir);
  if (failed) return 1;
  if (limitMib > 0 && lowMib > limitMib) {
    std::fprintf(
        stderr,
        "bench-window: the drive at low peaked at %.1f MiB, above the limit of %.0f MiB (floor %.1f)\n",
        lowMib, limitMib, floorMib);
    return 1;
  }
  return 0;
}
