// Fuzz entry: a server's reply, as raw bytes on a loopback socket, through the
// engine's web client (libcurl's HTTP parsing, our body cap and status check)
// into what the game makes of a body: the ad configuration document applied
// as a fetched one is (unless it holds "site-info"), and the icon decoder.
//
// The input is the whole reply: status line, headers and body. The entry reads
// the request head, sends the reply, closes its side and polls the client until
// the request is done. The documented failures are a failed request and
// DocumentError; anything else escaping, a request that never ends, a crash,
// a sanitizer report or a leak is a finding.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

#include "adsdk/config_document.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/png_decode.h"
#include "engine/base/log.h"
#include "engine/web/web_client.h"

namespace {

int listener = -1;
std::string address;
std::unique_ptr<engine::WebClient> client;

// Serves one connection: reads the request head, sends `reply`, closes.
class OneReply {
 public:
  explicit OneReply(std::string_view reply) : reply_(reply) {}
  ~OneReply() {
    if (fd_ >= 0) ::close(fd_);
  }
  OneReply(const OneReply&) = delete;
  OneReply& operator=(const OneReply&) = delete;

  // Moves the exchange on without blocking.
  void step() {
    if (fd_ < 0 && !done_) fd_ = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd_ < 0) return;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      head_.append(buffer, static_cast<size_t>(n));
    if (head_.find("\r\n\r\n") == std::string::npos) return;
    while (sent_ < reply_.size()) {
      const ssize_t n = ::send(fd_, reply_.data() + sent_, reply_.size() - sent_, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent_ += static_cast<size_t>(n);
    }
    if (sent_ == reply_.size() || errno == EPIPE || errno == ECONNRESET) {
      ::close(fd_);
      fd_ = -1;
      done_ = true;
    }
  }
  int fd() const { return fd_ >= 0 ? fd_ : listener; }

 private:
  std::string_view reply_;
  std::string head_;
  size_t sent_ = 0;
  int fd_ = -1;
  bool done_ = false;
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
    OneReply server(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request->isDone()) {
      if (std::chrono::steady_clock::now() > giveUp) std::abort();  // the client's own time-out failed
      client->poll();
      server.step();
      // No wait: the loopback exchange is quick, and a millisecond a turn made this entry 30 times slower.
      pollfd p{server.fd(), POLLIN, 0};
      ::poll(&p, 1, 0);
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
