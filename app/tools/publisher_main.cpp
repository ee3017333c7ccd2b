// brambleyard-publisher: publishes a folder to the game on this machine, as
// the publisher's server would: the ad configuration document the start-up
// document points at, and the cross-promotion icons.
//
//   brambleyard-publisher --root DIR [--port N]
//
// Listens on 127.0.0.1 only (port 8642 unless told; 0 takes any free port),
// answers GET alone, and serves regular files inside DIR, never through a
// ".." segment, a hidden name or a symbolic link that leads out of it
// (adsdk/publisher/publisher_server.h). Standard output gets one line when it
// is serving, "brambleyard-publisher: serving DIR at http://127.0.0.1:PORT/",
// then one line per request. SIGINT or SIGTERM stops it.
//
// Exit status: 0 stopped by a signal, 1 the folder or the port cannot be had,
// 2 usage error (one line on standard error).
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "adsdk/publisher/publisher_server.h"
#include "app/tools/help_and_version.h"

namespace {

constexpr const char* kUsage = "usage: brambleyard-publisher --root DIR [--port N]";

constexpr const char* kHelp =
    "serves a folder to the game as the publisher's server would\n"
    "\n"
    "usage: brambleyard-publisher --root DIR [--port N]\n"
    "\n"
    "Serves the regular files inside DIR (the ad configuration document, icons) over HTTP\n"
    "on 127.0.0.1 only, answering GET alone; never through \"..\", a hidden name or a link out.\n"
    "\n"
    "Options:\n"
    "  --root DIR   the folder to serve (required)\n"
    "  --port N     the port to listen on, 0 for any free one (default 8642)\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the name and version and exit\n"
    "\n"
    "Example, serving ./publisher at the address the game's settings use for icons:\n"
    "  brambleyard-publisher --root ./publisher --port 8642\n"
    "It prints one line when serving and one per request; SIGINT or SIGTERM stops it.\n"
    "\n"
    "The tool keeps no data of its own; the game's saved data is in $XDG_DATA_HOME/brambleyard.\n"
    "\n"
    "Exit status: 0 stopped by a signal, 1 the folder or the port cannot be had, 2 usage error.\n";

struct Options {
  std::filesystem::path root;
  int port = adsdk::kPublisherDefaultPort;
};

std::optional<int> parsePort(std::string_view text) {
  int port = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
    return std::nullopt;
  return port;
}

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  bool haveRoot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--root" && i + 1 < argc && !haveRoot) {
      o.root = argv[++i];
      haveRoot = !o.root.empty();
      if (!haveRoot) return std::nullopt;
    } else if (a == "--port" && i + 1 < argc) {
      const std::optional<int> port = parsePort(argv[++i]);
      if (!port) return std::nullopt;
      o.port = *port;
    } else {
      return std::nullopt;
    }
  }
  if (!haveRoot) return std::nullopt;
  return o;
}

std::mutex gOutput;

void printLine(const std::string& line) {
  const std::lock_guard lock(gOutput);
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status =
          app::tools::answerHelpOrVersion(argc, argv, "brambleyard-publisher", kHelp))
    return *status;
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }

  // Before any thread starts, so that every thread inherits the mask and the
  // two signals reach only the waiting thread below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server

  std::optional<adsdk::PublisherServer> server;
  try {
    server.emplace(options->root, printLine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brambleyard-publisher: %s\n", e.what());
    return 1;
  }
  const std::optional<int> port = server->bind(options->port);
  if (!port) {
    std::fprintf(stderr, "brambleyard-publisher: cannot listen on 127.0.0.1:%d\n", options->port);
    return 1;
  }

  // serve() returns only once this has stopped it, or when listening fails.
  std::thread waiter([&] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    server->stop();
  });
  printLine("brambleyard-publisher: serving " + server->root().string() +
            " at http://127.0.0.1:" + std::to_string(*port) + "/");
  const bool listened = server->serve();
  if (!listened) {
    // Wake the waiter, which is the only thread that takes the signal.
    pthread_kill(waiter.native_handle(), SIGTERM);
  }
  waiter.join();
  if (!listened) {
    std::fprintf(stderr, "brambleyard-publisher: serving on 127.0.0.1:%d failed\n", *port);
    return 1;
  }
  printLine("brambleyard-publisher: stopped");
  return 0;
}
