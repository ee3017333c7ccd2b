// Collects the log lines written while it lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace course::test_support {

class LogLines {
 public:
  LogLines() {
    engine::Log::setStderr(false);
    handle_ = engine::Log::attach([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() {
    engine::Log::detach(handle_);
    engine::Log::setStderr(true);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Lines that begin with `prefix`, in order.
  std::vector<std::string> startingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }

  std::vector<std::string> lines;

 private:
  int handle_ = 0;
};

}  // namespace course::test_support
