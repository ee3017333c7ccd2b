// Opens a web or store link in the desktop's handler (xdg-open). Only the
// schemes the game links to are passed on: http, https and market (matched
// without regard to case). Anything else, and any URL holding a space or a
// control character, is refused with one log line "URL refused: <reason>".
// xdg-open is found on PATH and started directly with the URL as its one
// argument, never through a shell; its standard streams go to /dev/null and it
// is reaped once it has exited. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace engine {

class UrlOpener {
 public:
  using Handler = std::function<void(const std::string& url)>;

  // True when the URL was accepted and handed to the handler or to xdg-open.
  static bool open(const std::string& url);

  // With a handler set (headless runs, tests), accepted URLs go to it and
  // nothing is started. An empty handler restores xdg-open.
  static void setHandler(Handler handler);
};

}  // namespace engine
