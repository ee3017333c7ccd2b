#include "adsdk/publisher/publisher_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace adsdk {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMostConnections = 512;
constexpr time_t kReadTimeoutSeconds = 1;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether `path` is `root` or lies below it; both canonical.
bool isInside(const fs::path& root, const fs::path& path) {
  const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  (void)pathAt;
  return rootEnd == root.end();
}

// A request line may carry anything; the log gets one line per request, so
// control characters (a CR LF would forge a second line) are escaped.
std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void refuse(httplib::Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(text, "text/plain");
}

// The file under an open descriptor, streamed so that a large file in the
// folder is never held in memory whole.
struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile() { ::close(fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd;
};

// Only SO_REUSEADDR, so a restart may take the port straight away: httplib's
// default adds SO_REUSEPORT, which lets a second server bind the same port and
// share its connections.
void exclusivePortOptions(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// One thread per connection, up to a cap, instead of httplib's small fixed
// pool: clients that connect and send nothing, or trickle their headers, each
// hold only their own thread (until the read time-out drops them) and the
// other requests are served meanwhile. Past the cap a connection waits for a
// free thread.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(size_t most) : most_(most) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> task) override {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return running_ < most_; });
    ++running_;
    std::thread([this, task = std::move(task)] {
      task();
      const std::lock_guard done(mutex_);
      --running_;
      freed_.notify_all();
    }).detach();
  }

  // Waits for every connection thread to end; the server has stopped accepting.
  void shutdown() override {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  const size_t most_;
  std::mutex mutex_;
  std::condition_variable freed_;
  size_t running_ = 0;
};

}  // namespace

std::string_view publisherContentType(const fs::path& file) {
  const std::string extension = lowerCase(file.extension().string());
  if (extension == ".xml") return "application/xml";
  if (extension == ".png") return "image/png";
  if (extension == ".json") return "application/json";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".html" || extension == ".htm") return "text/html; charset=utf-8";
  // The browser build: the browser compiles a .wasm while it downloads only
  // when it comes as application/wasm.
  if (extension == ".wasm") return "application/wasm";
  if (extension == ".js") return "text/javascript; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  return "application/octet-stream";
}

PublishedFile resolvePublished(const fs::path& canonicalRoot, std::string_view requestPath) {
  // A decoded %00 would cut the path short in every system call.
  if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string_view::npos)
    return {400, {}};
  fs::path relative;
  for (size_t start = 1; start <= requestPath.size();) {
    size_t end = requestPath.find('/', start);
    if (end == std::string_view::npos) end = requestPath.size();
    const std::string_view segment = requestPath.substr(start, end - start);
    if (segment == "..") return {403, {}};
    if (!segment.empty() && segment.front() == '.' && segment != ".") return {403, {}};  // hidden
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  std::error_code error;
  const fs::path file = fs::canonical(canonicalRoot / relative, error);
  if (error) return {404, {}};
  if (!isInside(canonicalRoot, file)) return {403, {}};  // a symbolic link leads out
  if (fs::is_directory(file, error)) {
    // A folder with a page in it is that page, as a web server serves it (the browser build's dist/).
    const fs::path page = fs::canonical(file / "index.html", error);
    if (error || !isInside(canonicalRoot, page) || !fs::is_regular_file(page, error)) return {404, {}};
    return {200, page};
  }
  if (!fs::is_regular_file(file, error)) return {404, {}};
  return {200, file};
}

PublisherServer::PublisherServer(const fs::path& root, LogSink log)
    : log_(std::move(log)), server_(std::make_unique<httplib::Server>()) {
  std::error_code error;
  root_ = fs::canonical(root, error);
  if (error || !fs::is_directory(root_)) throw std::runtime_error("not a folder: " + root.string());

  server_->set_socket_options([this](socket_t sock) {
    exclusivePortOptions(sock);
    listeningSocket_ = sock;
  });
  server_->new_task_queue = [] { return new ConnectionThreads(kMostConnections); };
  server_->set_keep_alive_timeout(1);
  // A client silent for this long is dropped, while its request head is read too.
  server_->set_read_timeout(kReadTimeoutSeconds);
  server_->set_write_timeout(5);
  server_->set_payload_max_length(64 * 1024);  // requests carry no body worth reading

  // Every request is answered here, before httplib's routing: its patterns
  // would not match a path holding a line break.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "GET") {
      answer(req.path, res);
    } else {
      res.set_header("Allow", "GET");
      refuse(res, 405, "only GET is served\n");
    }
    return httplib::Server::HandlerResponse::Handled;
  });

  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    const size_t bytes = res.content_length_ > 0 ? res.content_length_ : res.body.size();
    if (log_)
      log_(req.remote_addr + " " + printable(req.method) + " " + printable(req.path) + " " +
           std::to_string(res.status) + " " + std::to_string(bytes));
  });
}

PublisherServer::~PublisherServer() = default;

void PublisherServer::answer(const std::string& path, httplib::Response& res) const {
  const PublishedFile published = resolvePublished(root_, path);
  switch (published.status) {
    case 200:
      break;
    case 400:
      return refuse(res, 400, "bad request path\n");
    case 403:
      return refuse(res, 403, "outside the published folder\n");
    default:
      return refuse(res, 404, "not found\n");
  }
  // O_NOFOLLOW: the file must still be the one just checked, not a link swapped in since.
  const int fd = ::open(published.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    return refuse(res, 404, "not found\n");
  }
  auto file = std::make_shared<OpenFile>(fd);
  res.status = 200;
  // A game page served from another origin may read what is published here.
  res.set_header("Access-Control-Allow-Origin", "*");
  res.set_content_provider(
      static_cast<size_t>(info.st_size), std::string(publisherContentType(published.file)),
      [file](size_t offset, size_t length, httplib::DataSink& sink) {
        char buffer[64 * 1024];
        const ssize_t n =
            ::pread(file->fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
        if (n <= 0) return false;  // the file shrank or failed: the connection is dropped
        return sink.write(buffer, static_cast<size_t>(n));
      });
}

std::optional<int> PublisherServer::bind(int port) {
  if (port < 0 || port > 65535) return std::nullopt;
  int bound = port;
  if (port == 0) {
    bound = server_->bind_to_any_port("127.0.0.1");
    if (bound <= 0) return std::nullopt;
  } else if (!server_->bind_to_port("127.0.0.1", port)) {
    return std::nullopt;
  }
  // httplib listens with a backlog of 5: a burst of connections beyond it is
  // refused and retried by the clients' kernels seconds later. Listening again
  // on the same socket takes the system's full backlog instead.
  if (listeningSocket_ >= 0) ::listen(listeningSocket_, SOMAXCONN);
  return bound;
}

bool PublisherServer::serve() {
  serving_ = true;
  bool listened = true;
  if (!stopping_) listened = server_->listen_after_bind();
  serving_ = false;
  return listened;
}

void PublisherServer::stop() {
  stopping_ = true;
  // serve() either sees stopping_ and returns, or it is serving: wait until its
  // accept loop runs, since httplib drops a stop() that comes before that.
  while (serving_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}

}  // namespace adsdk
