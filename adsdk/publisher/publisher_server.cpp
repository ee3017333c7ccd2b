/*
 * Serves the files below one folder over HTTP on the loopback address, GET only, with byte ranges
 * and gzip. bind must succeed before serve, which accepts connections and runs serveConnection for
 * each on a detached thread; that loop reads request heads and passes them to answer, which
 * resolves the path and sends the response. The accept loop and the connection threads share the
 * set of open sockets and the counts per address, both guarded by the mutex. stop sets a flag and
 * writes to a pipe that wakes serve, which then shuts the sockets down and waits until the set is
 * empty.
 */
#include "adsdk/publisher/publisher_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace adsdk {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Compared before each further read of up to 4096 bytes, so it is not an exact cut: a buffer of
// exactly 16384 bytes still gets one more read, and a head completed by it is accepted.
constexpr size_t kMostHeadBytes = 16 * 1024;             // a request line and its headers
constexpr uint64_t kMostBodyBytes = 64 * 1024;           // requests carry no body worth reading
// gzipped builds its whole result in memory, so this also bounds what one response can hold there.
constexpr uint64_t kMostGzipBytes = 256u << 20;          // larger files go out as they are
// Limits one wait for the socket to become writable and starts afresh in every round of sendAll;
// it is not a limit on a whole response.
constexpr auto kWriteTimeout = std::chrono::seconds(5);  // without progress, the client is dropped

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 0x7F may have.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether `path` is `root` or lies below it; both canonical.
bool isInside(const fs::path& root, const fs::path& path) {
  // Compares whole path components, not characters: /srv/pub2 is not inside /srv/pub, though its
  // text begins the same. The root itself counts as inside.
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
    // The percent sign is escaped as well, so an escape in the log cannot be confused with text
    // from the request: CR LF becomes %0D%0A and a literal % becomes %25.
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

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX sequences decoded; a '%' not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie within the text, so a trailing "%4" is copied unchanged. "%41" gives 4
    // * 16 + 1 = 65, the letter A. The output is not decoded a second time: "%252e" becomes "%2e".
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<uint64_t> number(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit 64 bits. "12a" leaves a rest, "-1" has no leading digit
  // and a value too large reports an error, and each gives nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      // A status without a case above gets this phrase, so a new status needs its own case.
      return "Internal Server Error";
  }
}

// Appends what the client sends next to `buffer`; false when it closed, failed
// or sent nothing before `deadline`.
bool receiveMore(int fd, std::string& buffer, Clock::time_point deadline) {
  // The time left is computed anew from a fixed deadline, so a client sending one byte at a time
  // does not extend it. Less than a whole millisecond rounds down to zero and counts as expired.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  pollfd p{fd, POLLIN, 0};
  if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<size_t>(n));
  return true;
}

// Sends all of `data`; false when the client stopped taking it.
bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kWriteTimeout).count())) <= 0) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would by default end the whole process. One call may take only part of the data, hence the
    // loop.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Owns one file descriptor and closes it on every way out of the scope. It accepts the -1 of a
// failed open, so callers test fd after construction. Copying is deleted because two owners would
// close the same number twice.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

// Sends `length` bytes of the open file from `offset`, in pieces.
bool sendFile(int socket, int file, uint64_t offset, uint64_t length) {
  char buffer[64 * 1024];
  while (length > 0) {
    const ssize_t n = ::pread(file, buffer, static_cast<size_t>(std::min<uint64_t>(length, sizeof buffer)),
                              static_cast<off_t>(offset));
    // Zero must end the loop too, or a file cut short would keep it running forever. The head has
    // already announced the length, so dropping the connection is the only way left to show the
    // client that the body is incomplete.
    if (n <= 0) return false;  // the file shrank or failed: the connection is dropped
    if (!sendAll(socket, buffer, static_cast<size_t>(n))) return false;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint64_t>(n);
  }
  return true;
}

// The whole open file in gzip format, or nothing when reading or zlib failed.
std::optional<std::string> gzipped(int file, uint64_t size) {
  z_stream z{};
  // Window bits of 15 select the 32 KiB window, and adding 16 makes zlib write a gzip header and
  // trailer instead of its own format.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  std::string out;
  char in[64 * 1024];
  char piece[64 * 1024];
  uint64_t offset = 0;
  bool ok = true;
  for (bool last = false; ok && !last;) {
    const ssize_t n = ::pread(file, in, static_cast<size_t>(std::min<uint64_t>(size - offset, sizeof in)),
                              static_cast<off_t>(offset));
    if (n < 0) {
      ok = false;
      break;
    }
    offset += static_cast<uint64_t>(n);
    // An empty file reads zero bytes at once and still makes one finishing call, which produces a
    // valid empty gzip stream. A file that shrank ends here as well, at the length actually read.
    last = n == 0 || offset >= size;
    z.next_in = reinterpret_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    int result = Z_OK;
    // A completely filled piece may mean that more output is waiting, so deflate is called until
    // it leaves room. Such an extra call can find nothing to do and return Z_BUF_ERROR, which is
    // harmless; only Z_STREAM_ERROR counts as a failure here.
    do {
      z.next_out = reinterpret_cast<Bytef*>(piece);
      z.avail_out = sizeof piece;
      result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) ok = false;
      out.append(piece, sizeof piece - z.avail_out);
    } while (ok && z.avail_out == 0);
    if (last && result != Z_STREAM_END) ok = false;
  }
  // The read error above only breaks out of the loop, so zlib's state is released on that path
  // too.
  deflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

// Whether a file of this type is worth compressing on the way out.
bool compressible(const fs::path& file, std::string_view contentType) {
  // The extensions .data and .svg are named separately because publisherContentType reports them
  // as application/octet-stream, which is not in the list. PNG and JPEG are left out, being
  // compressed already.
  const std::string extension = lowerCase(file.extension().string());
  return contentType.starts_with("text/") || contentType == "application/xml" ||
         contentType == "application/json" || contentType == "application/wasm" || extension == ".data" ||
         extension == ".svg";
}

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

// Turns a decoded request path into a file and a status. The segments are checked as text first,
// then the file system resolves the links and the result is checked against the root again. The
// root must be canonical already, since isInside compares components as they stand.
PublishedFile resolvePublished(const fs::path& canonicalRoot, std::string_view requestPath) {
  // A decoded %00 would cut the path short in every system call.
  if (requestPath.empty() || requestPath.front() != '/' || requestPath.find('\0') != std::string_view::npos)
    return {400, {}};
  fs::path relative;
  for (size_t start = 1; start <= requestPath.size();) {
    size_t end = requestPath.find('/', start);
    if (end == std::string_view::npos) end = requestPath.size();
    const std::string_view segment = requestPath.substr(start, end - start);
    // Refused outright, even where the result would stay below the root: "/a/../b" gives 403.
    if (segment == "..") return {403, {}};
    if (!segment.empty() && segment.front() == '.' && segment != ".") return {403, {}};  // hidden
    // Empty and "." segments are dropped, so "/a//./b.png" becomes a/b.png, and "/" leaves the
    // path empty, which means the root folder itself.
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  std::error_code error;
  // canonical follows symbolic links and fails for a path that does not exist, which gives the 404
  // below.
  const fs::path file = fs::canonical(canonicalRoot / relative, error);
  if (error) return {404, {}};
  if (!isInside(canonicalRoot, file)) return {403, {}};  // a symbolic link leads out
  if (fs::is_directory(file, error)) {
    // A folder with a page in it is that page, as a web server serves it (the browser build's dist/).
    const fs::path page = fs::canonical(file / "index.html", error);
    // The page is resolved and checked again because index.html may itself be a link leading out.
    // A folder without such a page is a 404, not a listing.
    if (error || !isInside(canonicalRoot, page) || !fs::is_regular_file(page, error)) return {404, {}};
    return {200, page};
  }
  if (!fs::is_regular_file(file, error)) return {404, {}};
  return {200, file};
}

RangeRequest parseRange(std::string_view header, uint64_t size) {
  const std::string text = trimmed(header);
  // A view into the local text, which therefore has to outlive it.
  std::string_view range = text;
  // Other units and lists of several ranges are ignored, as is whatever else returns the empty
  // result below; answer then sends the whole file.
  if (!range.starts_with("bytes=") || range.find(',') != std::string_view::npos) return {};
  range.remove_prefix(6);
  const size_t dash = range.find('-');
  if (dash == std::string_view::npos) return {};
  const std::optional<uint64_t> first = number(trimmed(range.substr(0, dash)));
  const std::string lastText = trimmed(range.substr(dash + 1));
  if (!first) {
    // "-N": the last N bytes.
    if (!trimmed(range.substr(0, dash)).empty()) return {};
    const std::optional<uint64_t> suffix = number(lastText);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {RangeRequest::Unsatisfiable};
    // For a file of 1000 bytes, "-200" gives 800 to 999, and "-5000" is cut to the whole file, 0
    // to 999.
    return {RangeRequest::Part, size - std::min(*suffix, size), size - 1};
  }
  // Positions are inclusive. For 1000 bytes, "500-" gives 500 to 999 and "900-5000" is cut to 900
  // to 999. The test for size 0 keeps the subtraction from wrapping around; such a file then ends
  // as unsatisfiable below.
  uint64_t last = size == 0 ? 0 : size - 1;
  if (!lastText.empty()) {
    const std::optional<uint64_t> given = number(lastText);
    if (!given || *given < *first) return {};  // not a valid range: ignored
    last = std::min(last, *given);
  }
  if (*first >= size) return {RangeRequest::Unsatisfiable};
  return {RangeRequest::Part, *first, last};
}

// Walks the comma-separated codings and looks for one that permits gzip and is not switched off by
// a zero weight: "br, gzip;q=0.5" is accepted, "gzip;q=0" is not. An empty header gives false.
bool acceptsGzip(std::string_view header) {
  size_t start = 0;
  while (start <= header.size()) {
    size_t end = header.find(',', start);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view item = header.substr(start, end - start);
    const size_t semicolon = item.find(';');
    const std::string name = lowerCase(trimmed(item.substr(0, semicolon)));
    if (name == "gzip" || name == "x-gzip" || name == "*") {
      bool refused = false;
      if (semicolon != std::string_view::npos) {
        const std::string parameter = lowerCase(trimmed(item.substr(semicolon + 1)));
        if (parameter.starts_with("q=")) refused = std::strtod(parameter.c_str() + 2, nullptr) <= 0;
      }
      if (!refused) return true;
    }
    start = end + 1;
  }
  return false;
}

// One request head, as read off the connection.
struct PublisherServer::Request {
  std::string method;
  std::string path;  // percent-decoded, without the query
  bool keepAlive = true;
  std::string range;           // the Range header, if any
  std::string acceptEncoding;  // the Accept-Encoding header, if any
  uint64_t bodyBytes = 0;      // announced by Content-Length, read and dropped
};

PublisherServer::PublisherServer(const fs::path& root, LogSink log, PublisherLimits limits)
    : log_(std::move(log)), limits_(limits) {
  std::error_code error;
  // Stored in canonical form because every later isInside test relies on it.
  root_ = fs::canonical(root, error);
  if (error || !fs::is_directory(root_)) throw std::runtime_error("not a folder: " + root.string());
  // serve polls the read end and stop writes to the other. Being non-blocking, the write cannot
  // hang in stop even when the pipe is full.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe");
}

PublisherServer::~PublisherServer() {
  // stop only signals and does not wait. serve and the connection threads use this object, so
  // serve must have returned before the object is destroyed.
  stop();
  if (listening_ >= 0) ::close(listening_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// Port 0 lets the system choose a port, and getsockname reads back which one it was. The socket is
// stored only when every step has succeeded, and a second call after that gives nothing.
std::optional<int> PublisherServer::bind(int port) {
  if (port < 0 || port > 65535 || listening_ >= 0) return std::nullopt;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // SO_REUSEADDR alone, so a restart may take the port straight away; never
  // SO_REUSEPORT, which would let a second server share the port's connections.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // Loopback only: other machines cannot connect.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  listening_ = fd;
  return ntohs(address.sin_port);
}

bool PublisherServer::serve() {
  if (listening_ < 0) return false;
  while (!stopping_) {
    pollfd waits[2] = {{listening_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The byte is not read from the pipe, so the wake-up stays visible and cannot be missed.
    if (waits[1].revents != 0 || stopping_) break;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listening_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: the pending connection stays queued; wait for one to close.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    const std::string address = text;

    std::unique_lock lock(mutex_);
    const bool full =
        static_cast<int>(open_.size()) >= limits_.connections || perAddress_[address] >= limits_.perAddress;
    if (full) {
      // The lookup above creates an entry with count 0 for a new address. It is removed again so
      // that the map holds only addresses with open connections.
      if (perAddress_[address] == 0) perAddress_.erase(address);
      lock.unlock();
      // Said and closed at once; the others go on being served.
      static const std::string kBusy = [] {
        const std::string text = "too many connections\n";
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
               std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
      }();
      ::send(fd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      // The dashes stand where method and path would be, since no request has been read from this
      // connection.
      if (log_) log_(address + " - - 503 0");
      continue;
    }
    // Registered before the thread starts, so that a shutdown right afterwards still sees the
    // connection and waits for it. The thread is detached, which leaves open_ as the only record
    // of it.
    ++perAddress_[address];
    open_.insert(fd);
    lock.unlock();
    std::thread([this, fd, address] {
      serveConnection(fd, address);
      const std::lock_guard done(mutex_);
      // Erased and closed under one lock. Once closed, the system may give the same number to the
      // next connection, which must not be inserted before the old entry is gone, and the shutdown
      // loop below must not meet a closed number.
      open_.erase(fd);
      if (--perAddress_[address] == 0) perAddress_.erase(address);
      ::close(fd);
      closed_.notify_all();
    }).detach();
  }
  // Wakes every connection thread out of its wait and waits for them to end.
  std::unique_lock lock(mutex_);
  // shutdown makes the threads' waits return but leaves the descriptors open; each thread closes
  // its own. The wait below releases the mutex, which the threads need for removing their entries.
  for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
  closed_.wait(lock, [this] { return open_.empty(); });
  return true;
}

void PublisherServer::stop() {
  // Set before the byte is written, so that whoever the byte wakes finds the flag already set.
  // Connection threads test it as well, between reads and after each answer.
  stopping_ = true;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
}

// Answers requests on one connection until it should end. Returning is what ends it: the calling
// thread then removes and closes the socket.
void PublisherServer::serveConnection(int fd, const std::string& address) {
  std::string buffer;  // what has come in and is not yet answered: pipelined requests stay here
  for (;;) {
    // The head, within the deadline from the start of the wait for it.
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.headerSeconds));
    size_t headEnd = std::string::npos;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMostHeadBytes) {
        const std::string answer =
            "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"
            "Connection: close\r\n\r\n";
        sendAll(fd, answer.data(), answer.size());
        return;
      }
      // Also how an idle kept-alive connection ends: when no further head arrives in time, it
      // closes without a response.
      if (stopping_ || !receiveMore(fd, buffer, deadline)) return;
    }
    const std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd + 4);

    Request request;
    bool wellFormed = true;
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    // The request line must have exactly two spaces, so an unescaped space in the target makes it
    // malformed.
    const size_t space2 = space1 == std::string::npos ? std::string::npos : requestLine.find(' ', space1 + 1);
    std::string version;
    if (space2 == std::string::npos || requestLine.find(' ', space2 + 1) != std::string::npos) {
      wellFormed = false;
    } else {
      request.method = requestLine.substr(0, space1);
      const std::string target = requestLine.substr(space1 + 1, space2 - space1 - 1);
      // The query is cut off before decoding, so an encoded question mark remains part of the
      // name: "/a%3Fb?v=2" gives "/a?b".
      request.path = percentDecoded(target.substr(0, target.find('?')));
      version = requestLine.substr(space2 + 1);
      wellFormed = version == "HTTP/1.1" || version == "HTTP/1.0";
      request.keepAlive = version == "HTTP/1.1";
    }
    while (wellFormed && lineEnd != std::string::npos) {
      const size_t start = lineEnd + 2;
      // The head was cut before its final blank line, so the last header finds no line end; npos
      // then takes the rest of the text and ends the loop after this round.
      lineEnd = head.find("\r\n", start);
      const std::string line =
          head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos || colon == 0) {
        wellFormed = false;
        break;
      }
      const std::string name = lowerCase(line.substr(0, colon));
      const std::string value = trimmed(std::string_view(line).substr(colon + 1));
      if (name == "connection") {
        const std::string token = lowerCase(value);
        if (token.find("close") != std::string::npos) request.keepAlive = false;
        // Only HTTP/1.0 needs to ask for it. For HTTP/1.1 it is the default, and a close must not
        // be undone by this token.
        if (token.find("keep-alive") != std::string::npos && version == "HTTP/1.0") request.keepAlive = true;
      } else if (name == "range") {
        request.range = value;
      } else if (name == "accept-encoding") {
        request.acceptEncoding = value;
      } else if (name == "content-length") {
        const std::optional<uint64_t> bytes = number(value);
        if (!bytes) wellFormed = false;
        request.bodyBytes = bytes.value_or(0);
      } else if (name == "transfer-encoding") {
        // Only Content-Length tells this loop where a body ends. With another framing, the body's
        // bytes would be taken for the next request head.
        wellFormed = false;  // no request here has a body worth streaming
      }
    }
    if (!wellFormed || request.bodyBytes > kMostBodyBytes) {
      const int status = wellFormed ? 413 : 400;
      const std::string text = status == 413 ? "request body too large\n" : "bad request\n";
      const std::string answer =
          "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
          "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
          "\r\nConnection: close\r\n\r\n" + text;
      sendAll(fd, answer.data(), answer.size());
      log(address, request, status, text.size());
      // The connection has to end here, because the unread body or unclear framing leaves no known
      // start for a next request.
      return;
    }
    // A body (a POST's, say) is read and dropped, within the same deadline.
    while (buffer.size() < request.bodyBytes) {
      if (stopping_ || !receiveMore(fd, buffer, deadline)) return;
    }
    // Leaves the buffer at the first byte of the next pipelined request, if one has come in.
    buffer.erase(0, request.bodyBytes);
    if (!answer(fd, address, request) || !request.keepAlive || stopping_) return;
  }
}

// The byte count is the body length announced in the response. answer logs before it sends, so an
// interrupted transfer shows the full figure.
void PublisherServer::log(const std::string& address, const Request& request, int status,
                          uint64_t bytes) const {
  if (log_)
    log_(address + " " + printable(request.method) + " " + printable(request.path) + " " +
         std::to_string(status) + " " + std::to_string(bytes));
}

// Chooses the response in a fixed order: method, path, range, a ready-made gzip copy, compression
// on the fly, and last the plain file. False means that sending broke off and the connection
// cannot be used again; an error status that was sent completely returns true.
bool PublisherServer::answer(int fd, const std::string& address, const Request& request) {
  const std::string connection = request.keepAlive ? "" : "Connection: close\r\n";
  const auto plain = [&](int status, const std::string& text, const std::string& extra = {}) {
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) + "\r\n" + extra +
        connection + "\r\n" + text;
    log(address, request, status, text.size());
    return sendAll(fd, answer.data(), answer.size());
  };
  if (request.method != "GET") return plain(405, "only GET is served\n", "Allow: GET\r\n");

  const PublishedFile published = resolvePublished(root_, request.path);
  switch (published.status) {
    case 200:
      break;
    case 400:
      return plain(400, "bad request path\n");
    case 403:
      return plain(403, "outside the published folder\n");
    default:
      return plain(404, "not found\n");
  }
  // O_NOFOLLOW: the file must still be the one just checked, not a link swapped in since.
  const Descriptor file(::open(published.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return plain(404, "not found\n");
  // Taken from the opened descriptor, so it describes the very file that is sent. Lengths and
  // ranges below use this one value even if the file grows meanwhile.
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const std::string_view type = publisherContentType(published.file);

  // A game page served from another origin may read what is published here.
  std::string headers =
      "Content-Type: " + std::string(type) +
      "\r\nAccess-Control-Allow-Origin: *\r\nAccept-Ranges: bytes\r\nVary: Accept-Encoding\r\n" + connection;
  // Sends only the head; callers join the body with && so that nothing follows a failed head. Each
  // header line in extra must bring its own CR LF, since the one added here is the blank line that
  // ends the head.
  const auto send = [&](int status, const std::string& extra, uint64_t bytes) {
    const std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                             "\r\nContent-Length: " + std::to_string(bytes) + "\r\n" + headers + extra +
                             "\r\n";
    log(address, request, status, bytes);
    return sendAll(fd, head.data(), head.size());
  };

  // A request with a Range header does not reach the gzip branch, even when the range is ignored;
  // it then gets the plain file with status 200.
  if (!request.range.empty()) {
    // Ranges are of the file as it is, never of an encoded copy.
    const RangeRequest range = parseRange(request.range, size);
    if (range.kind == RangeRequest::Unsatisfiable)
      return send(416, "Content-Range: bytes */" + std::to_string(size) + "\r\n", 0);
    if (range.kind == RangeRequest::Part) {
      // Both ends are inclusive, hence the added one: 0 to 99 is 100 bytes.
      const uint64_t length = range.last - range.first + 1;
      return send(206,
                  "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                      "/" + std::to_string(size) + "\r\n",
                  length) &&
             sendFile(fd, file.fd, range.first, length);
    }
  } else if (acceptsGzip(request.acceptEncoding)) {
    // A copy compressed beforehand, when one lies beside the file inside the folder.
    std::error_code error;
    // For app.js this is app.js.gz, sent with the content type of app.js. Its age and contents are
    // not compared with the plain file, so whoever changes one must renew the other.
    const fs::path beside = fs::canonical(published.file.string() + ".gz", error);
    if (!error && isInside(root_, beside) && fs::is_regular_file(beside, error)) {
      const Descriptor packed(::open(beside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      struct stat packedInfo {};
      if (packed.fd >= 0 && ::fstat(packed.fd, &packedInfo) == 0 && S_ISREG(packedInfo.st_mode)) {
        const uint64_t packedSize = static_cast<uint64_t>(packedInfo.st_size);
        return send(200, "Content-Encoding: gzip\r\n", packedSize) && sendFile(fd, packed.fd, 0, packedSize);
      }
    }
    if (compressible(published.file, type) && size <= kMostGzipBytes) {
      // Compressed completely before the head goes out, because Content-Length needs the final
      // size. The result is not kept for later requests. When compression fails, control falls
      // through to the plain file.
      if (const std::optional<std::string> body = gzipped(file.fd, size))
        return send(200, "Content-Encoding: gzip\r\n", body->size()) &&
               sendAll(fd, body->data(), body->size());
    }
  }
  return send(200, "", size) && sendFile(fd, file.fd, 0, size);
}

}  // namespace adsdk
