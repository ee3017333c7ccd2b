// Figures of the running process for start-up and memory reports: the
// monotonic clock, the time since the process was started, its peak resident
// memory. Linux reads them from the kernel; elsewhere the last two are -1.
#pragma once

#include <string>

namespace engine {

long long monotonicNanoseconds();  // CLOCK_MONOTONIC, the clock a launcher can read too
double millisecondsSinceExec();    // from the kernel's start time (10 ms steps); -1 unknown
long peakResidentKib();            // VmHWM; -1 unknown
// "first frame swapped at clock N ns, M ms after exec, peak RSS K KiB": the
// line a windowed program prints when BY_STARTUP_REPORT is set.
std::string firstSwapLine();
bool startupReportWanted();  // BY_STARTUP_REPORT is set and not empty

}  // namespace engine
