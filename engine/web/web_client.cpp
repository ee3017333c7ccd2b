#include "engine/web/web_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "engine/base/log.h"
#include "engine/web/url_scheme.h"
#include "engine/web/web_inbox.h"

namespace engine {

namespace {

// Where curl's write callback puts the body, holding it to the cap.
struct BodySink {
  std::string* body = nullptr;
  std::size_t cap = 0;
  bool overCap = false;  // data beyond the cap was refused
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t n = size * count;
  if (n > sink->cap - sink->body->size()) {
    // Returning less than n makes curl abort with CURLE_WRITE_ERROR; nothing beyond the cap is kept.
    sink->overCap = true;
    return 0;
  }
  sink->body->append(data, n);
  return n;
}

bool curlReady() {
  // Thread-safe once, and never cleaned up: other libraries in the process may use curl too.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Address ranges a redirect may not lead into unless the request started there:
// a hostile server must not turn the game against this machine or its network.
enum class Reach { kPublic, kLoopback, kLinkLocal, kPrivate };

const char* reachName(Reach reach) {
  switch (reach) {
    case Reach::kLoopback:
      return "loopback";
    case Reach::kLinkLocal:
      return "link-local";
    case Reach::kPrivate:
      return "private";
    case Reach::kPublic:
      break;
  }
  return "public";
}

Reach reachOfV4(const unsigned char* a) {
  if (a[0] == 127 || a[0] == 0) return Reach::kLoopback;  // 0.0.0.0 reaches this host as well
  if (a[0] == 169 && a[1] == 254) return Reach::kLinkLocal;
  if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168) ||
      (a[0] == 100 && (a[1] & 0xc0) == 64))
    return Reach::kPrivate;
  return Reach::kPublic;
}

Reach reachOf(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return reachOfV4(reinterpret_cast<const unsigned char*>(&v4->sin_addr));
  }
  if (address->sa_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(a, kMapped, 12) == 0) return reachOfV4(a + 12);
    static const unsigned char kZero[15] = {};
    if (std::memcmp(a, kZero, 15) == 0 && (a[15] == 1 || a[15] == 0)) return Reach::kLoopback;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return Reach::kLinkLocal;
    if ((a[0] & 0xfe) == 0xfc) return Reach::kPrivate;  // unique local fc00::/7
  }
  return Reach::kPublic;
}

// What the socket callback knows of a request's redirects.
struct HopGuard {
  int hops = 0;                 // redirects followed so far
  std::optional<Reach> origin;  // where the first connection went
  std::string refused;          // why a hop's connection was refused, if it was
};

// The range of a URL's host when it is an address literal; nullopt for a name
// (the socket callback checks what a name resolves to).
std::optional<Reach> literalReach(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return std::nullopt;
  char* host = nullptr;
  std::optional<Reach> reach;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    std::string text = host;
    if (text.size() > 2 && text.front() == '[') text = text.substr(1, text.size() - 2);
    if (const std::size_t zone = text.find('%'); zone != std::string::npos) text.resize(zone);
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
      v4.sin_family = AF_INET;
      reach = reachOf(reinterpret_cast<const sockaddr*>(&v4));
    } else if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
      v6.sin6_family = AF_INET6;
      reach = reachOf(reinterpret_cast<const sockaddr*>(&v6));
    }
  }
  curl_free(host);
  curl_url_cleanup(parsed);
  return reach;
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// One request in flight. Lives in a std::list node, so the addresses handed to
// curl (write data, private pointer, error buffer) stay valid until it is erased.
struct WebClient::Transfer {
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;
  BodySink sink;
  bool isFile = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Redirects are followed here, not by curl, so that each hop is checked and logged.
  std::string current;  // the URL of this hop
  HopGuard guard;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

namespace {

// Called by curl before each socket it would connect: the place where the
// resolved address of a redirect's host is known and nothing is sent yet.
curl_socket_t openSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto* guard = static_cast<HopGuard*>(user);
  if (purpose == CURLSOCKTYPE_IPCXN) {
    const Reach reach = reachOf(&address->addr);
    if (guard->hops == 0) {
      if (!guard->origin) guard->origin = reach;
    } else if (reach != Reach::kPublic && (!guard->origin || reach != *guard->origin)) {
      guard->refused = std::string("redirect to a ") + reachName(reach) + " address refused";
      return CURL_SOCKET_BAD;
    }
  }
  return socket(address->family, address->socktype, address->protocol);
}

// Why a file:// URL is not read, or empty. curl would open a FIFO and wait for a
// writer for ever, or read a device; only regular files (and missing ones,
// which curl reports itself) go on to curl.
std::string fileRefusal(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return {};
  std::string refused;
  char* path = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK) {
    struct stat info {};
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
      refused = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
    curl_free(path);
  }
  curl_url_cleanup(parsed);
  return refused;
}

std::string overCapText(std::size_t cap) { return "body exceeds " + std::to_string(cap) + " bytes"; }

std::string describeFailure(CURLcode code, CURL* easy, const BodySink& sink, const char* errorBuffer) {
  switch (code) {
    case CURLE_WRITE_ERROR:
      if (sink.overCap) return overCapText(sink.cap);
      break;
    case CURLE_FILESIZE_EXCEEDED:  // the announced size is already over the cap
      return overCapText(sink.cap);
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    case CURLE_COULDNT_CONNECT: {
      long osError = 0;
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
      if (osError == ECONNREFUSED) return "connection refused";
      if (osError == ENETUNREACH) return "network unreachable";
      if (osError == EHOSTUNREACH) return "host unreachable";
      return "could not connect";
    }
    case CURLE_COULDNT_RESOLVE_HOST:
      return "host not found";
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_UNSUPPORTED_PROTOCOL: {
      long redirects = 0;
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
      return redirects > 0 ? "redirect to a scheme not allowed" : "scheme not allowed";
    }
    case CURLE_FILE_COULDNT_READ_FILE:
      return "cannot read file";
    case CURLE_URL_MALFORMAT:
      return "malformed URL";
    case CURLE_GOT_NOTHING:
      return "empty reply from server";
    default:
      break;
  }
  if (errorBuffer[0] != '\0') return errorBuffer;
  return curl_easy_strerror(code);
}

}  // namespace

WebClient::WebClient(WebOptions options) : options_(options), inbox_(std::make_shared<WebRequest::Inbox>()) {
  if (curlReady()) multi_ = curl_multi_init();
}

WebClient::~WebClient() {
  cancelAll();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> WebClient::get(std::string url) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url), inbox_));
  const std::string& target = request->url();

  std::string refused = refusal(target);
  if (refused.empty() && !multi_) refused = "web client unavailable";
  if (refused.empty() && urlScheme(target) == "file") refused = fileRefusal(target);
  if (!refused.empty()) {
    refused_.push_back({request, std::move(refused)});
    return request;
  }

  CURL* easy = curl_easy_init();
  if (!easy) {
    refused_.push_back({request, "web client unavailable"});
    return request;
  }
  Transfer& transfer = transfers_.emplace_back();
  transfer.request = request;
  transfer.easy = easy;
  transfer.sink = {&request->body_, options_.maxBodyBytes};
  transfer.isFile = urlScheme(target) == "file";

  const curl_off_t maxAnnounced =
      options_.maxBodyBytes > static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max())
          ? 0  // no limit announced; the write callback still holds the cap
          : static_cast<curl_off_t>(options_.maxBodyBytes);

  CURLcode setup = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = curl_easy_setopt(easy, option, value);
  };
  transfer.current = target;
  // curl follows no redirect itself: finish() checks, logs and follows each hop.
  set(CURLOPT_URL, target.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https,file");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_OPENSOCKETFUNCTION, &openSocket);
  set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(&transfer.guard));
  set(CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  set(CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
  set(CURLOPT_MAXFILESIZE_LARGE, maxAnnounced);
  set(CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for time-outs; we are not alone in the process
  set(CURLOPT_WRITEFUNCTION, &writeBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer.sink));
  set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
  set(CURLOPT_ERRORBUFFER, transfer.errorBuffer);
  const bool added =
      setup == CURLE_OK && curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) == CURLM_OK;
  if (!added) {
    curl_easy_cleanup(easy);
    transfers_.pop_back();
    refused_.push_back({request, setup == CURLE_OK ? "web client unavailable" : curl_easy_strerror(setup)});
  }
  return request;
}

void WebClient::poll() {
  completeRefused();

  if (multi_ && !transfers_.empty()) {
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // Read both before finish() removes the handle, which invalidates the message.
      const CURLcode result = message->data.result;
      void* priv = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &priv);
      finish(*static_cast<Transfer*>(priv), result);
    }
  }
  fireDue();
}

void WebClient::finish(Transfer& transfer, int curlCode) {
  WebRequest& request = *transfer.request;
  const auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  if (!transfer.isFile) curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  request.httpStatus_ = status;
  if (code == CURLE_OK && isRedirectStatus(status) && followRedirect(transfer, status)) return;
  if (code != CURLE_OK && !transfer.guard.refused.empty()) {
    request.error_ = transfer.guard.refused;
    Log::warning("web: " + transfer.current + ": " + request.error_);
    request.body_.clear();
  } else if (code != CURLE_OK) {
    request.error_ = describeFailure(code, transfer.easy, transfer.sink, transfer.errorBuffer);
    request.body_.clear();
    request.body_.shrink_to_fit();
  } else if (!request.error_.empty()) {
    // A redirect that was refused: error and log line are in place already.
  } else if (!transfer.isFile && (status < 200 || status > 299)) {
    request.error_ = "HTTP " + std::to_string(status);
  }
  complete(transfer.request);

  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  curl_easy_cleanup(transfer.easy);
  transfers_.remove_if([&](const Transfer& t) { return &t == &transfer; });
}

bool WebClient::followRedirect(Transfer& transfer, long status) {
  WebRequest& request = *transfer.request;
  char* location = nullptr;
  curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
  if (!location) return false;  // a 3xx without a Location is an answer like any other
  const std::string to = location;
  const std::string from = transfer.current;
  if (transfer.guard.hops == 0 && !transfer.guard.origin) {
    // The first hop went over a connection kept from an earlier request: no socket was opened.
    char* ip = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_PRIMARY_IP, &ip);
    if (ip)
      transfer.guard.origin = literalReach(std::string("http://") + (std::strchr(ip, ':') ? "[" : "") + ip +
                                           (std::strchr(ip, ':') ? "]" : "") + "/");
  }
  const std::optional<std::string> fromScheme = urlScheme(from);
  const std::optional<std::string> toScheme = urlScheme(to);
  std::string refused;
  if (transfer.guard.hops >= std::max(0, options_.maxRedirects)) {
    refused = "too many redirects";
  } else if (!toScheme || (*toScheme != "http" && *toScheme != "https") || hasSpaceOrControl(to)) {
    refused = "redirect to a scheme not allowed";
  } else if (fromScheme == "https" && *toScheme == "http") {
    refused = "redirect from https to http refused";
  } else if (const std::optional<Reach> reach = literalReach(to);
             reach && *reach != Reach::kPublic && reach != transfer.guard.origin) {
    // Refused before any connection; a host name is checked once resolved, in openSocket.
    refused = std::string("redirect to a ") + reachName(*reach) + " address refused";
  }
  Log::write("web: redirect " + std::to_string(status) + " from " + from + " to " + clipForLog(to, 200));
  if (!refused.empty()) {
    request.error_ = refused;
    request.body_.clear();
    Log::warning("web: " + from + ": " + refused);
    return false;
  }

  // The whole request, redirects included, keeps to one time limit.
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           transfer.started)
                         .count();
  const long left = options_.totalTimeoutMs > 0 ? std::max<long>(1, options_.totalTimeoutMs - spent) : 0;
  auto* multi = static_cast<CURLM*>(multi_);
  curl_multi_remove_handle(multi, transfer.easy);
  ++transfer.guard.hops;
  transfer.current = to;
  request.body_.clear();
  transfer.sink.overCap = false;
  transfer.errorBuffer[0] = '\0';
  const bool restarted = curl_easy_setopt(transfer.easy, CURLOPT_URL, to.c_str()) == CURLE_OK &&
                         curl_easy_setopt(transfer.easy, CURLOPT_TIMEOUT_MS, left) == CURLE_OK &&
                         curl_multi_add_handle(multi, transfer.easy) == CURLM_OK;
  if (restarted) return true;
  request.error_ = "web client unavailable";
  // finish() removes the handle again; curl tolerates removing one that is not added.
  return false;
}

void WebClient::cancelTransfers() {
  for (Transfer& transfer : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    markCancelled(*transfer.request);
  }
  transfers_.clear();
}

std::shared_ptr<WebRequest> WebClient::getBlocking(std::string url) {
  std::shared_ptr<WebRequest> request = get(std::move(url));
  while (!request->isDone()) {
    poll();
    if (!request->isDone() && multi_) curl_multi_wait(static_cast<CURLM*>(multi_), nullptr, 0, 5, nullptr);
  }
  return request;
}

}  // namespace engine
