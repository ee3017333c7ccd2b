// Scenario runs of the game binary in the window, started side by side once
// for a whole test program and shared by its tests. Each run plays its
// scenario and saves screenshots at given times of its real-time clock; a test
// asks for a shot by name, which waits for the run that takes it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/png_util.h"

namespace app::test {

struct Shot {
  std::string name;
  double at;  // seconds of the run's real-time clock
};

struct Run {
  std::string name;
  std::string scenario;
  std::vector<Shot> shots;
  pid_t pid = -1;
  int status = -1;  // exit status once waited for
};

// Registered as a gtest environment: the runs start before the first test and
// are waited for after the last. Pictures, traces and logs go to a folder
// /tmp/brambleyard-<folderName>-XXXXXX, kept when BY_KEEP_SCREENS is set.
class WindowRuns : public ::testing::Environment {
 public:
  WindowRuns(std::string folderName, std::vector<Run> runs)
      : folderName_(std::move(folderName)), runs_(std::move(runs)) {}

  // The windowed runs need an X display (the suite provides Xvfb). Asking SDL
  // here would load the GL driver into the test process too, so the variable will do.
  static bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
  }

  void SetUp() override {
    if (!haveDisplay()) return;
    std::string pattern = "/tmp/brambleyard-" + folderName_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (Run& run : runs_) start(run);
  }

  void TearDown() override {
    for (Run& run : runs_) wait(run);
    if (!dir_.empty() && !std::getenv("BY_KEEP_SCREENS")) std::filesystem::remove_all(dir_);
  }

  // Waits for the run that took `shot`, then reads the picture.
  std::optional<engine::RgbImage> image(const std::string& shot) {
    for (Run& run : runs_)
      for (const Shot& s : run.shots)
        if (shot == s.name) {
          wait(run);
          if (run.status != 0) {
            ADD_FAILURE() << "the " << run.name << " run exited with " << run.status << ":\n"
                          << stderrOf(run);
            return std::nullopt;
          }
          return engine::readPng(pathOf(shot));
        }
    ADD_FAILURE() << "no run takes the shot " << shot;
    return std::nullopt;
  }

  // The dumps a run wrote, by label.
  std::map<std::string, nlohmann::json> dumps(const std::string& runName) {
    std::map<std::string, nlohmann::json> out;
    for (Run& run : runs_) {
      if (runName != run.name) continue;
      wait(run);
      std::ifstream in(dir_ / (runName + ".trace"));
      for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("kind", "") == "dump") out[j.value("label", "")] = j;
      }
    }
    return out;
  }

 private:
  std::string pathOf(const std::string& shot) const { return (dir_ / (shot + ".png")).string(); }

  std::string stderrOf(const Run& run) const {
    std::ifstream in(dir_ / (run.name + ".stderr"));
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void start(Run& run) {
    std::ofstream(dir_ / (run.name + ".json")) << run.scenario;
    // Mesa's driver keeps allocations it frees only as it is unloaded at exit,
    // which LeakSanitizer reports as leaks in unknown modules; the game's own
    // code is leak-checked by the rest of the suite.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 exec " +
                      (std::filesystem::path(BY_BIN_DIR) / "brambleyard").string() + " --seed 7 --data " +
                      (dir_ / (run.name + "-data")).string() + " --assets " +
                      (std::filesystem::path(BY_SOURCE_DIR) / "assets").string() + " --scenario " +
                      (dir_ / (run.name + ".json")).string() + " --trace " +
                      (dir_ / (run.name + ".trace")).string() + " --draw-only-shots";
    for (const Shot& s : run.shots) cmd += " --screenshot-at " + std::to_string(s.at) + " " + pathOf(s.name);
    cmd += " >/dev/null 2>" + (dir_ / (run.name + ".stderr")).string();
    run.pid = fork();
    if (run.pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  static void wait(Run& run) {
    if (run.pid <= 0) return;
    int status = 0;
    if (waitpid(run.pid, &status, 0) == run.pid) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.pid = -1;
  }

  std::string folderName_;
  std::vector<Run> runs_;
  std::filesystem::path dir_;
};

}  // namespace app::test
