// What the installed-files tests share: a scratch folder of their own under
// /tmp and a shell command run in a folder with its output kept.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dist::test {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs `command` with /bin/sh in `folder`, standard output and error kept apart.
inline Result run(const std::string& command, const fs::path& folder) {
  const fs::path out = folder / ".out", err = folder / ".err";
  const std::string line =
      "cd " + quoted(folder) + " && " + command + " >" + quoted(out) + " 2>" + quoted(err);
  Result r;
  const int status = std::system(line.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// A new empty folder /tmp/brambleyard-<name>-XXXXXX, or an empty path when
// none could be made.
inline fs::path makeScratchFolder(const std::string& name) {
  std::string pattern = "/tmp/brambleyard-" + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace dist::test
