/*
 * Passes each line to stderr, an optional file and the attached sinks, in that order, from one
 * shared state. write and warning differ only in that warnings may also reach stderr.
 */
#include "engine/base/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextHandle = 1;
  bool toStderr = true;
  std::FILE* file = nullptr;
};

LogState& state() {
  static LogState s;
  return s;
}

void emit(std::string_view line, bool warning) {
  LogState& s = state();
  if (warning && s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed after each line, so the file already holds it if the program aborts next.
    std::fflush(s.file);
  }
  // Copy so a sink may detach itself while being called.
  const auto sinks = s.sinks;
  for (const auto& [handle, sink] : sinks) sink(line);
}

}  // namespace

void Log::write(std::string_view line) { emit(line, false); }

void Log::warning(std::string_view line) { emit(line, true); }

int Log::attach(Sink sink) {
  LogState& s = state();
  // Handles count up and are not reused, so a stale one cannot detach a later sink.
  const int handle = s.nextHandle++;
  s.sinks.emplace(handle, std::move(sink));
  return handle;
}

void Log::detach(int handle) { state().sinks.erase(handle); }

void Log::setStderr(bool on) { state().toStderr = on; }

void Log::setFile(const std::string& path) {
  LogState& s = state();
  if (s.file) std::fclose(s.file);
  // Appends to an existing file. If opening fails the pointer is null and emit skips the file.
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

}  // namespace engine
