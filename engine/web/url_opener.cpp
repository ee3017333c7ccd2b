#include "engine/web/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/web/url_scheme.h"

extern char** environ;

namespace engine {
namespace {

// Far beyond any store or web link, well under the kernel's limit for one argument.
constexpr std::size_t kMaxUrlLength = 8192;

UrlOpener::Handler& handler() {
  static UrlOpener::Handler h;
  return h;
}

// Openers we started and have not reaped yet. xdg-open usually exits at once
// after handing the URL to the browser; whatever has exited is reaped on the
// next open() so no zombies pile up.
std::vector<pid_t>& children() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapExited() {
  auto& pids = children();
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) {
                              int status = 0;
                              const pid_t r = waitpid(pid, &status, WNOHANG);
                              return r == pid || (r < 0 && errno == ECHILD);
                            }),
             pids.end());
}

// Why the URL is not opened, or empty when it may be.
std::string refusal(const std::string& url) {
  if (url.empty()) return "empty";
  if (url.size() > kMaxUrlLength) return "longer than " + std::to_string(kMaxUrlLength) + " characters";
  if (hasSpaceOrControl(url)) return "space or control character";
  // A scheme starts with a letter, so the URL can never be taken for an option of xdg-open.
  const std::optional<std::string> scheme = urlScheme(url);
  if (!scheme) return "no scheme";
  if (*scheme != "http" && *scheme != "https" && *scheme != "market") return clipForLog(*scheme);
  return {};
}

// The opener's file, looked up on PATH by us rather than by posix_spawnp:
// where exec failures cannot be reported back (some libcs, valgrind) the
// spawn would otherwise seem to work. Empty and relative PATH entries (the
// current directory) are skipped so a file planted there is never run.
std::optional<std::string> findOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate = std::string(dir) + "/" + std::string(program);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool spawnOpener(const std::string& url) {
  const std::optional<std::string> opener = findOnPath("xdg-open");
  if (!opener) {
    Log::write("URL opener: xdg-open not found on PATH");
    return false;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    Log::write("URL opener: cannot start xdg-open");
    return false;
  }
  // The opener's chatter must not land in our console or read our input.
  int setup = 0;
  for (int fd = 0; fd <= 2 && setup == 0; ++fd) {
    setup = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = setup != 0 ? setup : posix_spawn(&pid, opener->c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    Log::write(std::string("URL opener: cannot start xdg-open: ") + std::strerror(error));
    return false;
  }
  children().push_back(pid);
  return true;
}

}  // namespace

bool UrlOpener::open(const std::string& url) {
  reapExited();
  const std::string refused = refusal(url);
  if (!refused.empty()) {
    Log::write("URL refused: " + refused);
    return false;
  }
  if (handler()) {
    // Copied so a handler may replace itself while it runs.
    const Handler h = handler();
    h(url);
    return true;
  }
  return spawnOpener(url);
}

void UrlOpener::setHandler(Handler h) { handler() = std::move(h); }

}  // namespace engine
