// The publisher's side of the configuration fetch: a small HTTP server that
// publishes one folder (the ad configuration document, the cross-promotion
// icons) to the game on this machine. brambleyard-publisher runs it; tests
// run it in-process.
//
//   PublisherServer server(root, [](const std::string& line) { std::puts(line.c_str()); });
//   std::optional<int> port = server.bind(8642);  // 0 picks a free port
//   std::thread t([&] { server.serve(); });        // until server.stop()
//
// It listens on 127.0.0.1 only, on a port no other server shares, and answers
// GET alone (any other method gets 405). Each connection has its own thread
// (up to 512), and a client silent for a second is dropped, so clients that
// connect and send nothing, or send their request slowly, cannot hold up the
// others. A request path maps onto a regular file under the root: a ".."
// segment, a hidden segment (".git", ".env") or a symbolic link that leads
// out of the root gets 403, anything else that is not a regular file inside
// the root 404. One log line per request: client address, method, path,
// status and body size. Not built into the game.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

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

class PublisherServer {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  // Throws std::runtime_error when `root` is not an existing folder. `log`
  // receives the request lines, from the server's worker threads.
  PublisherServer(const std::filesystem::path& root, LogSink log);
  ~PublisherServer();
  PublisherServer(const PublisherServer&) = delete;
  PublisherServer& operator=(const PublisherServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port). Returns the bound port, or
  // nothing when the port cannot be had.
  std::optional<int> bind(int port);

  // Answers requests until stop(); call after a successful bind. Returns
  // false when listening failed.
  bool serve();

  // Ends serve(); safe from any thread, also before serve() has begun.
  void stop();

  const std::filesystem::path& root() const { return root_; }

 private:
  void answer(const std::string& path, httplib::Response& res) const;

  std::filesystem::path root_;  // canonical
  LogSink log_;
  std::unique_ptr<httplib::Server> server_;
  int listeningSocket_ = -1;  // the socket httplib listens on, once bound
  // serve() and stop() meet through these (sequentially consistent), so that
  // a stop() that comes before the accept loop runs is not lost.
  std::atomic<bool> serving_{false};
  std::atomic<bool> stopping_{false};
};

}  // namespace adsdk
