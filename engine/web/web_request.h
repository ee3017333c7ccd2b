// One HTTP GET (or file read) started by a WebClient. The client fills it in
// inside WebClient::poll(); callers hold the shared pointer and read the
// outcome once isDone() is true. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace engine {

class WebClient;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  using DoneCallback = std::function<void(const WebRequest&)>;

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }

  // Becomes true only inside WebClient::poll() (or cancelAll), never in get().
  bool isDone() const { return done_; }

  // Transport finished and the server answered 2xx, or a file:// read worked.
  bool succeeded() const { return done_ && error_.empty(); }

  // Final HTTP status after redirects; 0 when no HTTP answer came (file://,
  // refused scheme, connection failure, time-out before the status line).
  long httpStatus() const { return httpStatus_; }

  // Empty on success, otherwise one short line: "HTTP 404", "connection
  // refused", "timed out", "body exceeds 4194304 bytes", "too many redirects",
  // "scheme not allowed: ftp", "cancelled", ...
  const std::string& error() const { return error_; }

  // The response body. Kept for HTTP error statuses (servers explain there);
  // empty after a transport failure, so a truncated body is never seen.
  const std::string& body() const { return body_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }

  // Called once from WebClient::poll() when the request is done; if it is done
  // already, on the next poll. A second call before it fires replaces the first.
  // Dropped when the request is cancelled or its client is gone.
  void onDone(DoneCallback callback);

 private:
  friend class WebClient;
  struct Inbox;  // the client's queue of callbacks due on the next poll

  WebRequest(std::string url, std::weak_ptr<Inbox> inbox) : url_(std::move(url)), inbox_(std::move(inbox)) {}

  std::string url_;
  std::weak_ptr<Inbox> inbox_;
  DoneCallback callback_;
  bool done_ = false;
  long httpStatus_ = 0;
  std::string error_;
  std::string body_;
};

}  // namespace engine
