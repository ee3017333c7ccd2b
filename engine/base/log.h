// The diagnostic log: one plain line per message, to a file in the data folder
// and to any sinks that tests or the scenario trace attach. Warnings and errors
// (something failed or was refused) go to stderr as well; ordinary lines do not,
// so a player's terminal stays quiet.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // An ordinary line: what the game is doing.
  static void write(std::string_view line);
  // Something failed, was refused or falls back: also shown on stderr.
  static void warning(std::string_view line);

  // Sinks receive every line written while attached; returns a handle for detach.
  static int attach(Sink sink);
  static void detach(int handle);

  // Where lines go besides the sinks. Both on by default; tests may turn stderr off.
  // stderr only ever gets warnings.
  static void setStderr(bool on);
  static void setFile(const std::string& path);  // empty closes the file
};

}  // namespace engine
