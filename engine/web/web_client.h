// Asynchronous HTTP GET on libcurl's multi interface. Nothing runs in the
// background: the frame loop calls poll() once per frame, which moves every
// transfer on without blocking and fires the onDone callbacks of finished
// requests, all on the caller's thread. No threads of our own, no locks.
//
// Only http://, https:// and file:// URLs are fetched. Redirects are followed
// by hand, at most WebOptions::maxRedirects, each hop logged: only to http or
// https, never from https down to http, and into a loopback, link-local or
// private address only when the request started in that same range. Other URLs (including plain paths with no
// scheme) fail with a clear error on the next poll; nothing is ever thrown.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "engine/web/web_options.h"
#include "engine/web/web_request.h"

namespace engine {

class WebClient {
 public:
  explicit WebClient(WebOptions options = {});
  ~WebClient();  // cancels whatever is still in flight
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  const WebOptions& options() const { return options_; }

  // Starts a GET; the request is never done before the next poll().
  std::shared_ptr<WebRequest> get(std::string url);

  // Advances all transfers, then fires the due callbacks. Callbacks may start
  // new requests or call cancelAll(); they must not destroy the client.
  void poll();

  // Requests started and not yet done.
  std::size_t pending() const { return transfers_.size() + refused_.size(); }

  // Stops every request not yet done (error "cancelled") and drops every
  // callback not yet fired; for scene teardown and shutdown.
  void cancelAll();

  // For tools and tests: polls (waiting on the sockets a few ms at a time)
  // until this request is done. Other requests of the client move on too.
  std::shared_ptr<WebRequest> getBlocking(std::string url);

 private:
  struct Transfer;

  // Shared by the desktop and the browser client (web_client_common.cpp).
  static std::string refusal(const std::string& url);
  void complete(const std::shared_ptr<WebRequest>& request);
  void completeRefused();
  static void markCancelled(WebRequest& request);
  void fireDue();

  // Each platform's own (web_client.cpp, web_client_emscripten.cpp).
  void finish(Transfer& transfer, int curlCode);
  bool followRedirect(Transfer& transfer, long status);  // true when the next hop is under way
  void cancelTransfers();

  WebOptions options_;
  [[maybe_unused]] void* multi_ = nullptr;  // CURLM*; the browser's client has none
  std::shared_ptr<WebRequest::Inbox> inbox_;
  std::list<Transfer> transfers_;  // in flight in curl
  // Failed in get() already, with the error they are given on the next poll.
  std::list<std::pair<std::shared_ptr<WebRequest>, std::string>> refused_;
};

}  // namespace engine
