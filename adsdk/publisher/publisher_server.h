// The publisher's side of the configuration fetch: a small HTTP server that
// publishes one folder (the ad configuration document, the cross-promotion
// icons, the browser build) to the game on this machine. brambleyard-publisher
// runs it; tests run it in-process.
//
//   PublisherServer server(root, [](const std::string& line) { std::puts(line.c_str()); });
//   std::optional<int> port = server.bind(8642);  // 0 picks a free port
//   std::thread t([&] { server.serve(); });        // until server.stop()
//
// It listens on 127.0.0.1 only, on a port no other server shares, and answers
// GET alone (any other method gets 405). A request path maps onto a regular
// file under the root: a ".." segment, a hidden segment (".git", ".env") or a
// symbolic link that leads out of the root gets 403, anything else that is not
// a regular file inside the root 404. One log line per request: client
// address, method, path, status and body size. Not built into the game.
//
// HTTP/1.1 as a browser and the game use it: keep-alive, pipelined requests
// answered in order, one byte range ("Range: bytes=A-B", "A-", "-N") answered
// 206 with Content-Range or 416 with "Content-Range: bytes */SIZE" when it
// starts past the end (a list of ranges gets the whole file). With
// "Accept-Encoding: gzip" and no Range, a FILE.gz beside FILE is sent in its
// place, else text-like files, .wasm and .data are compressed as they are sent;
// either way with "Content-Encoding: gzip" and "Vary: Accept-Encoding". Every
// file answer carries "Access-Control-Allow-Origin: *".
//
// Each connection has its own thread, up to `PublisherLimits::connections`,
// and at most `perAddress` at once from one client address; one more is
// answered 503 and closed. A request head must arrive whole within
// `headerSeconds` of the server starting to wait for it, so clients that send
// nothing, or trickle their head a byte at a time, are dropped and cannot hold
// up the others.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace adsdk {

inline constexpr int kPublisherDefaultPort = 8642;

// The Content-Type for a file, by its extension in any case: ".xml"
// application/xml, ".png" image/png, ".json" application/json, a few other
// web types (".wasm" application/wasm, ".js" text/javascript for the browser
// build), and application/octet-stream for the rest.
std::string_view publisherContentType(const std::filesystem::path& file);

// Where a request path (percent-decoding already applied) leads under
// `canonicalRoot`, which must be canonical: the file to send with status 200,
// or the refusal status (400 malformed, 403 outside the root or hidden, 404).
// A folder leads to the index.html inside it, when there is one.
struct PublishedFile {
  int status = 404;
  std::filesystem::path file;  // canonical; set only for 200
};
PublishedFile resolvePublished(const std::filesystem::path& canonicalRoot, std::string_view requestPath);

// The byte range a "Range" header asks of a file of `size` bytes.
struct RangeRequest {
  enum Kind { Whole, Part, Unsatisfiable } kind = Whole;  // Whole also for a header not understood
  std::uint64_t first = 0;                                // of Part, inclusive (bytes)
  std::uint64_t last = 0;                                 // of Part, inclusive (bytes)
};
RangeRequest parseRange(std::string_view header, std::uint64_t size);

// Whether an Accept-Encoding header takes gzip (named, or "*", without q=0).
bool acceptsGzip(std::string_view header);

struct PublisherLimits {
  double headerSeconds = 2;  // a request head arrives whole within this of the wait's start (s)
  int connections = 512;     // open at once, from all clients
  int perAddress = 16;       // open at once from one client address
};

class PublisherServer {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  // Throws std::runtime_error when `root` is not an existing folder. `log`
  // receives the request lines, from the server's connection threads.
  PublisherServer(const std::filesystem::path& root, LogSink log, PublisherLimits limits = {});
  ~PublisherServer();
  PublisherServer(const PublisherServer&) = delete;
  PublisherServer& operator=(const PublisherServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port). Returns the bound port, or
  // nothing when the port cannot be had.
  std::optional<int> bind(int port);

  // Answers requests until stop(); call after a successful bind. Returns
  // false when there is no bound socket. Every connection is closed on return.
  bool serve();

  // Ends serve(); safe from any thread, also before serve() has begun.
  void stop();

  const std::filesystem::path& root() const { return root_; }

 private:
  struct Request;
  void serveConnection(int fd, const std::string& address);
  // Answers one request on `fd`; false when the connection must close after it.
  bool answer(int fd, const std::string& address, const Request& request);
  void log(const std::string& address, const Request& request, int status, std::uint64_t bytes) const;

  std::filesystem::path root_;  // canonical
  LogSink log_;
  PublisherLimits limits_;
  int listening_ = -1;      // the bound socket
  int wake_[2] = {-1, -1};  // a pipe: stop() writes to end the accept loop
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;  // guards the three below
  std::condition_variable closed_;
  std::map<std::string, int> perAddress_;  // open connections by client address
  std::set<int> open_;                     // their sockets, shut down by stop()
};

}  // namespace adsdk
