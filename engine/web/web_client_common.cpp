// The parts of WebClient that do not depend on how a request travels (curl on
// the desktop, the page's fetch() in the browser): which URLs are refused,
// how a request is completed or cancelled, and how the callbacks fire.
#include <utility>

#include "engine/web/url_scheme.h"
#include "engine/web/web_client.h"
#include "engine/web/web_inbox.h"

namespace engine {

std::string WebClient::refusal(const std::string& url) {
  if (url.empty()) return "not a URL: empty";
  if (hasSpaceOrControl(url)) return "malformed URL: space or control character";
  const std::optional<std::string> scheme = urlScheme(url);
  if (!scheme) return "not a URL: no scheme";
  if (*scheme != "http" && *scheme != "https" && *scheme != "file") {
    return "scheme not allowed: " + clipForLog(*scheme);
  }
  return {};
}

void WebClient::complete(const std::shared_ptr<WebRequest>& request) {
  request->done_ = true;
  if (request->callback_) inbox_->due.push_back(request);
}

void WebClient::completeRefused() {
  for (auto& [request, error] : refused_) {
    request->error_ = std::move(error);
    complete(request);
  }
  refused_.clear();
}

void WebClient::markCancelled(WebRequest& request) {
  request.done_ = true;
  request.error_ = "cancelled";
  request.body_.clear();
  request.callback_ = nullptr;
}

void WebClient::fireDue() {
  // A callback may poll again (getBlocking); only the outermost poll fires.
  if (!inbox_->firing.empty()) return;
  inbox_->firing.swap(inbox_->due);
  // By index: cancelAll() from a callback clears the callbacks still ahead.
  for (std::size_t i = 0; i < inbox_->firing.size(); ++i) {
    WebRequest& request = *inbox_->firing[i];
    // Moved out first, so it fires once and may set a new callback for the next poll.
    WebRequest::DoneCallback callback = std::move(request.callback_);
    request.callback_ = nullptr;
    if (callback) callback(request);
  }
  inbox_->firing.clear();
}

void WebClient::cancelAll() {
  cancelTransfers();
  for (auto& [request, error] : refused_) markCancelled(*request);
  refused_.clear();
  for (auto& request : inbox_->due) request->callback_ = nullptr;
  for (auto& request : inbox_->firing) request->callback_ = nullptr;
  inbox_->due.clear();
}

}  // namespace engine
