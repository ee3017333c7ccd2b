// The analytics SDK, our own: named events appended as JSON lines to a file.
//
//   Analytics::start(key);
//   Analytics::logEvent("Game started");
//   Analytics::logEvent("Level done", {{"level", "3"}});
//
// Each event is one line of <data folder>/analytics.jsonl (or the path set
// with setOutputPath), appended and flushed at once:
//   {"time":12.5,"event":"Game started","key":"1f2e3d4c","params":{"level":"3"}}
// "time" is real seconds since the current engine started (0 without one), the
// clock of the rest of the diagnostics; "params" appears only when given.
//
// The key. The analytics key may be a secret of the publisher, so it is never
// written anywhere, not to the log, the file or the listeners. What identifies
// it instead is its fingerprint: the first 8 hex digits of its SHA-256, enough
// to tell which key a run used, not enough to recover it. An empty key has the
// empty fingerprint.
//
// Before start. Events logged before start are held in memory (the latest
// 1000) and written, in order and with the time they were logged, when start
// is called; they carry the fingerprint of the key given then. Nothing leaves
// the process before start. Later calls to start are ignored: one key a run.
//
// Failures. A file that cannot be opened or written costs one log line (again
// only after a write has succeeded or the path has changed); the event still
// reaches the listeners and the game goes on.
//
// Main thread only, like the rest of the game; nothing is locked.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Analytics {
 public:
  using Parameters = std::map<std::string, std::string>;

  struct Event {
    double time = 0;    // real seconds since the engine started
    std::string event;  // the event's name
    std::string key;    // fingerprint of the key, never the key itself
    Parameters parameters;
  };
  using Listener = std::function<void(const Event& event)>;

  static void start(std::string_view key);
  static bool started();
  static void logEvent(std::string_view name, const Parameters& parameters = {});

  // Empty goes back to <data folder>/analytics.jsonl, looked up at each write.
  static void setOutputPath(const std::filesystem::path& path);
  static std::filesystem::path outputPath();

  // Listeners hear each event as it is written (so, for events logged before
  // start, at start). The scenario trace is one.
  static int addListener(Listener listener);
  static void removeListener(int handle);

  // First 8 hex digits of SHA-256 of `key`; empty for an empty key.
  static std::string fingerprint(std::string_view key);

  // Back to the state at process start (not started, nothing held, default
  // path, no listeners); for tests.
  static void reset();
};

}  // namespace engine
