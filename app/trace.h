// The run's trace: one JSON object per line, each with the frame, the scaled
// and real times and a kind ("log", "pref", "ad", "scene", "url",
// "analytics", "dump", "score") plus the kind's own fields.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Empty path: no file; lines are still counted and kept for the summary.
  bool open(const std::string& path, std::string* error);
  void write(const std::string& kind, nlohmann::json fields);
  long long lines() const { return lines_; }

  // Closes the file. False when any line could not be written (a full disk, a
  // write error), with `error` set to one line naming the file and the cause.
  bool close(std::string* error);

 private:
  void recordFailure(int err);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;  // the first write error, empty while every line went out
  long long lines_ = 0;
  bool writing_ = false;  // a log line written while writing must not recurse
};

}  // namespace app
