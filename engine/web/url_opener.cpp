#include "engine/web/url_opener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"
#include "engine/web/url_scheme.h"

extern char** environ;

namespace engine {
namespace {

// Far beyond any store or web link, well under the kernel's limit for one argument.
constexpr std::size_t kMaxUrlLength = 8192;
// xdg-mime answers at once; a desktop where it hangs is taken to have no handler.
constexpr std::chrono::milliseconds kQueryTimeout{2000};

UrlOpener::Handler& handler() {
  static UrlOpener::Handler h;
  return h;
}

UrlOpener::MarketHandlerQuery& marketQuery() {
  static UrlOpener::MarketHandlerQuery q;
  return q;
}

std::optional<bool>& marketAnswer() {
  static std::optional<bool> answer;
  return answer;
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
#ifdef __EMSCRIPTEN__
  // In the browser the page opens it in a new tab (or the browser holds it back as a pop-up).
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
#endif
  const std::optional<std::string> opener = findOnPath("xdg-open");
  if (!opener) {
    Log::warning("URL opener: xdg-open not found on PATH");
    return false;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    Log::warning("URL opener: cannot start xdg-open");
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
    Log::warning(std::string("URL opener: cannot start xdg-open: ") + std::strerror(error));
    return false;
  }
  children().push_back(pid);
  return true;
}

// Asks `xdg-mime query default x-scheme-handler/market`, started directly like
// the opener, with its output read through a pipe: a handler exists when it
// exits normally with status 0 after printing a name (a .desktop file).
bool xdgMimeHasMarketHandler() {
#ifdef __EMSCRIPTEN__
  return false;  // a page cannot ask; market links go to the store's web page
#endif
  const std::optional<std::string> program = findOnPath("xdg-mime");
  if (!program) return false;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  int setup = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (setup == 0) setup = posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (setup == 0) setup = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string name = "xdg-mime", query = "query", which = "default", type = "x-scheme-handler/market";
  char* argv[] = {name.data(), query.data(), which.data(), type.data(), nullptr};
  pid_t pid = 0;
  const int error =
      setup != 0 ? setup : posix_spawn(&pid, program->c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (error != 0) {
    close(out[0]);
    return false;
  }

  std::string output;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + kQueryTimeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      timedOut = polled == 0;
      break;
    }
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output
    if (output.size() < 4096) output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool printedName =
      std::any_of(output.begin(), output.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; });
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0 && printedName;
}

bool desktopHasMarketHandler() {
  std::optional<bool>& answer = marketAnswer();
  if (!answer) answer = marketQuery() ? marketQuery()() : xdgMimeHasMarketHandler();
  return *answer;
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The store's web page for "market://details?..." or "market://dev?...": the
// setting, the id, then the query's other parameters in their order.
std::optional<std::string> storeWebPage(std::string_view url, std::string& why) {
  std::string_view rest = url.substr(url.find(':') + 1);
  if (!rest.starts_with("//")) {
    why = "URL refused: market link without a web page";
    return std::nullopt;
  }
  rest.remove_prefix(2);
  rest = rest.substr(0, rest.find('#'));
  const std::size_t question = rest.find('?');
  const std::string target = lowerAscii(rest.substr(0, question));
  std::string_view setting;
  if (target == "details") setting = kStoreWebUrlSetting;
  if (target == "dev") setting = kStoreWebDevUrlSetting;
  if (setting.empty()) {
    why = "URL refused: market link without a web page";
    return std::nullopt;
  }
  std::string_view query =
      question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
  std::string id;
  std::string others;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view parameter = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (id.empty() && parameter.starts_with("id=")) {
      id = parameter.substr(3);
    } else if (!parameter.empty()) {
      others += '&';
      others += parameter;
    }
  }
  if (id.empty()) {
    why = "URL refused: market link without an id";
    return std::nullopt;
  }
  const std::optional<std::string> page = PublisherSettings::get(setting);
  if (!page || page->empty()) {
    why = "URL opener: no web page for market links, setting \"" + std::string(setting) + "\" is not set";
    return std::nullopt;
  }
  std::string web = *page + id + others;
  const std::optional<std::string> scheme = urlScheme(web);
  if ((scheme != "http" && scheme != "https") || hasSpaceOrControl(web) || web.size() > kMaxUrlLength) {
    why = "URL opener: setting \"" + std::string(setting) + "\" is not a web address";
    return std::nullopt;
  }
  return web;
}

}  // namespace

std::optional<std::string> UrlOpener::desktopUrl(const std::string& url, std::string* why) {
  if (urlScheme(url) != "market" || desktopHasMarketHandler()) return url;
  std::string reason;
  std::optional<std::string> page = storeWebPage(url, reason);
  if (why != nullptr) *why = std::move(reason);
  return page;
}

void UrlOpener::setMarketHandlerQuery(MarketHandlerQuery query) {
  marketQuery() = std::move(query);
  marketAnswer().reset();
}

bool UrlOpener::open(const std::string& url) {
  reapExited();
  const std::string refused = refusal(url);
  if (!refused.empty()) {
    Log::warning("URL refused: " + refused);
    return false;
  }
  if (handler()) {
    // Copied so a handler may replace itself while it runs.
    const Handler h = handler();
    h(url);
    return true;
  }
  std::string why;
  const std::optional<std::string> target = desktopUrl(url, &why);
  if (!target) {
    Log::warning(why);
    return false;
  }
  return spawnOpener(*target);
}

void UrlOpener::setHandler(Handler h) { handler() = std::move(h); }

}  // namespace engine
