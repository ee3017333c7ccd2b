// Fuzz entry: a server's reply, as raw bytes on a loopback socket, through the
// engine's web client (libcurl's HTTP parsing, our body cap and status check)
// into what the game makes of a body: the ad configuration document applied
// as a fetched one is (unless it holds "site-info"), and the icon decoder.
//
// The input is the whole reply: status line, headers and body. The entry reads
// the request head, sends the reply, closes its side and polls the client,
// without waiting, until the request is done. The documented failures are a failed request and
// DocumentError; anything else escaping, a request that never ends, a crash,
// a sanitizer report or a leak is a finding.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adsdk/config_document.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/png_decode.h"
#include "engine/base/log.h"
#include "engine/web/web_client.h"

namespace {

int listener = -1;
std::string address;
std::unique_ptr<engine::WebClient> client;

// Serves every connection that comes in while one input runs (a redirect to
// the same port comes back for a second one): reads its request head, sends
// `reply`, closes.
class Replies {
 public:
  explicit Replies(std::string_view reply) : reply_(reply) {
    // Connections still queued from an earlier input belong to transfers that are over.
    for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) ::close(fd);
  }
  ~Replies() {
    for (const Connection& c : connections_) ::close(c.fd);
  }
  Replies(const Replies&) = delete;
  Replies& operator=(const Replies&) = delete;

  // Moves every exchange on without blocking.
  void step() {
    for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
      connections_.push_back({fd, {}, 0});
    for (size_t i = 0; i < connections_.size();) {
      if (advance(connections_[i])) {
        ++i;
      } else {
        ::close(connections_[i].fd);
        connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

 private:
  struct Connection {
    int fd;
    std::string head;
    size_t sent;
  };

  // False once the connection is finished with.
  bool advance(Connection& c) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(c.fd, buffer, sizeof buffer, 0)) > 0) c.head.append(buffer, static_cast<size_t>(n));
    if (n == 0) return false;  // the client has gone
    if (c.head.find("\r\n\r\n") == std::string::npos) return true;
    while (c.sent < reply_.size()) {
      n = ::send(c.fd, reply_.data() + c.sent, reply_.size() - c.sent, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      c.sent += static_cast<size_t>(n);
    }
    return false;
  }

  std::string_view reply_;
  std::vector<Connection> connections_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::setStderr(false);
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof bound;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&bound), size) != 0 ||
      ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
    std::abort();
  address = "http://127.0.0.1:" + std::to_string(ntohs(bound.sin_port)) + "/adconfig.xml";
  engine::WebOptions options;
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = 3000;
  client = std::make_unique<engine::WebClient>(options);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::shared_ptr<engine::WebRequest> request = client->get(address);
  {
    Replies server(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request->isDone()) {
      if (std::chrono::steady_clock::now() > giveUp) std::abort();  // the client's own time-out failed
      client->poll();
      server.step();
    }
  }
  if (!request->succeeded()) return 0;
  const std::string& body = request->body();
  if (body.find("site-info") == std::string::npos) {
    try {
      adsdk::PelmoraAds::xmlObj = adsdk::ConfigDocument::parse(body, adsdk::DoctypePolicy::Accept);
      adsdk::PelmoraAds::getIDs();
    } catch (const adsdk::DocumentError&) {
      // Refused or partly applied, as documented.
    }
  }
  const adsdk::PngDecodeResult picture =
      adsdk::decodePng({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
  if (picture.image.has_value() == !picture.error.empty()) std::abort();
  return 0;
}
