#include "engine/web/web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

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

}  // namespace

// One request in flight. Lives in a std::list node, so the addresses handed to
// curl (write data, private pointer, error buffer) stay valid until it is erased.
struct WebClient::Transfer {
  std::shared_ptr<WebRequest> request;
  CURL* easy = nullptr;
  BodySink sink;
  bool isFile = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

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
  // A redirect may never switch to file:// (or anything else): a server must not read local files.
  set(CURLOPT_URL, target.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https,file");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options_.maxRedirects)));  // curl reads -1 as no limit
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
  if (code != CURLE_OK) {
    request.error_ = describeFailure(code, transfer.easy, transfer.sink, transfer.errorBuffer);
    request.body_.clear();
    request.body_.shrink_to_fit();
  } else if (!transfer.isFile && (status < 200 || status > 299)) {
    request.error_ = "HTTP " + std::to_string(status);
  }
  complete(transfer.request);

  curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
  curl_easy_cleanup(transfer.easy);
  transfers_.remove_if([&](const Transfer& t) { return &t == &transfer; });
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
