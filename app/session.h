// One run of the game: the folders, settings, preference store, log file,
// random seed, the engine with its scenes, and the trace hooks that record
// what the game does (log lines, preference writes, ad calls, scene loads,
// opened links, analytics events).
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "app/trace.h"
#include "engine/core/engine.h"

namespace app {

class Session {
 public:
  ~Session();

  // Sets everything up; on failure returns null and sets `error` to one line.
  static std::unique_ptr<Session> start(const RunOptions& options, std::string* error);

  engine::Engine& engine() { return *engine_; }
  Trace& trace() { return trace_; }
  const RunOptions& options() const { return options_; }

 private:
  Session() = default;
  void attachTraceHooks();
  void detachTraceHooks();

  RunOptions options_;
  Trace trace_;
  std::unique_ptr<engine::Engine> engine_;
  int logHandle_ = 0;
  int prefsHandle_ = 0;
  int adHandle_ = 0;
  int analyticsHandle_ = 0;
};

}  // namespace app
