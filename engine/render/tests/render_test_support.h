// A scratch folder, a log capture and an unset environment variable for the render and window tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace engine::test {

// Each instance owns one new directory under the system temp folder and deletes it with its
// contents on destruction. Copying is off because a copy's destructor would delete the folder
// under the other.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brambleyard-render-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so `pattern` must be a writable string and
    // holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class LogLines {
 public:
  LogLines() {
    Log::setStderr(false);
    // The callback holds `this`, so the object must stay where it is until the destructor detaches
    // it.
    handle_ = Log::attach([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() {
    Log::detach(handle_);
    Log::setStderr(true);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  std::vector<std::string> lines;

 private:
  int handle_ = 0;
};

// Unsets an environment variable for one test and puts it back afterwards.
class ScopedUnset {
 public:
  explicit ScopedUnset(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::unsetenv(name_.c_str());
  }
  ~ScopedUnset() {
    // A variable that was not set stays unset, while one set to an empty value gets that back.
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
  }
  ScopedUnset(const ScopedUnset&) = delete;
  ScopedUnset& operator=(const ScopedUnset&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace engine::test
