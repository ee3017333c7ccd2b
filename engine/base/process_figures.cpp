/*
 * Reads the process's own figures afresh on each call: a clock value, the milliseconds since exec
 * and the peak resident memory. The last two parse text under /proc and give -1 when the wanted
 * field is not there. firstSwapLine joins all three into one line and leaves printing to its
 * caller.
 */
#include "engine/base/process_figures.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

long long monotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double millisecondsSinceExec() {
#ifdef __linux__
  // Field 22 of /proc/self/stat is the start time in clock ticks since boot;
  // the command name (field 2) may hold spaces, so count from its ')'.
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // Starts at field 3, past ') '; the loop drops fields 3 to 21, so the next read is field 22.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return -1;
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double sinceBoot = static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
  // With 100 ticks a second, 5000 ticks are 50000 ms; at 52500 ms since boot the answer is 2500.
  return sinceBoot - static_cast<double>(ticks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
#else
  return -1;
#endif
}

long peakResidentKib() {
#ifdef __linux__
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
#endif
  return -1;
}

std::string firstSwapLine() {
  std::ostringstream s;
  s << "first frame swapped at clock " << monotonicNanoseconds() << " ns, "
    << static_cast<long>(millisecondsSinceExec()) << " ms after exec, peak RSS " << peakResidentKib()
    << " KiB";
  return s.str();
}

bool startupReportWanted() {
  const char* v = std::getenv("BY_STARTUP_REPORT");
  return v && *v;
}

}  // namespace engine
