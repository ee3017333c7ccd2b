/*
 * Writes run events to a file as JSON lines, flushing after each one so that little is lost if the
 * run dies. An empty path leaves no file, and write then still builds and counts its lines. The
 * first write error is kept in failure_ until close reports it; the destructor closes a file still
 * open but reports nothing.
 */
#include "app/trace.h"

#include <cerrno>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace app {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::open(const std::string& path, std::string* error) {
  if (path.empty()) return true;
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_ && error) *error = "cannot write the trace file " + path + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void Trace::write(const std::string& kind, nlohmann::json fields) {
  if (writing_) return;
  writing_ = true;
  nlohmann::json line = nlohmann::json::object();
  if (engine::Engine::currentOrNull()) {
    line["frame"] = engine::Time::frameCount();
    line["time"] = engine::Time::time();
    line["real"] = engine::Time::realtimeSinceStartup();
  } else {
    line["frame"] = 0;
    line["time"] = 0.0;
    line["real"] = 0.0;
  }
  line["kind"] = kind;
  // Copied last, so a field named frame, time, real or kind replaces the value set above.
  for (auto& [k, v] : fields.items()) line[k] = v;
  ++lines_;
  if (file_) {
    // Invalid UTF-8 in a log line must not abort the run: replace it.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // After the first failure nothing more is written, so the first cause is the one reported;
    // lines are still counted.
    if (failure_.empty() &&
        (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0))
      recordFailure(errno);
  }
  writing_ = false;
}

void Trace::recordFailure(int err) {
  failure_ = "cannot write the trace file " + path_ + ": " + std::strerror(err);
}

bool Trace::close(std::string* error) {
  if (file_) {
    errno = 0;
    if (std::fclose(file_) != 0 && failure_.empty()) recordFailure(errno);
    file_ = nullptr;
  }
  if (!failure_.empty() && error) *error = failure_;
  return failure_.empty();
}

}  // namespace app
