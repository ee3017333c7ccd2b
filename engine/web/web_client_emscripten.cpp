// WebClient in the browser: each GET goes through the page's fetch(). The
// page's side keeps the outcome of every request under a number; poll() asks
// for the outcomes once per frame and fills the requests in, so callbacks
// still fire only inside poll(), as on the desktop.
//
// The limits hold as far as a page can hold them: the total time-out aborts
// the request, the body is read chunk by chunk and the request is aborted once
// it passes the cap, and a redirect to anything but http or https fails. The
// browser follows redirects itself (at most 20) and has no connect time-out
// of its own apart from the total one. file:// URLs read the page's virtual
// file system (the packed assets and the saved data), not the user's disk.
#include <emscripten.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/files.h"
#include "engine/web/url_scheme.h"
#include "engine/web/web_client.h"
#include "engine/web/web_inbox.h"

namespace engine {

namespace {

// The page's side, in JavaScript; clang-format would break its arrows apart.
// clang-format off

// Starts a fetch and returns its number. The outcome is kept in
// Module.brambleyardFetches until by_fetch_forget.
EM_JS(int, by_fetch_start, (const char* url, double timeoutMs, double maxBytes), {
  const table = Module.brambleyardFetches || (Module.brambleyardFetches = {next: 1, requests: {}});
  const id = table.next++;
  const entry = {done: false, status: 0, error: "", body: null, controller: new AbortController()};
  table.requests[id] = entry;
  const target = UTF8ToString(url);
  let timedOut = false;
  const timer = timeoutMs > 0 ? setTimeout(() => { timedOut = true; entry.controller.abort(); }, timeoutMs) : null;
  const finish = (status, error, body) => {
    if (timer) clearTimeout(timer);
    if (entry.done) return;
    entry.done = true;
    entry.status = status;
    entry.error = error;
    entry.body = body;
  };
  const tooLarge = "body exceeds " + maxBytes + " bytes";
  (async () => {
    let response;
    try {
      response = await fetch(target, {signal: entry.controller.signal, redirect: "follow", cache: "no-store"});
    } catch (e) {
      finish(0, timedOut ? "timed out" : entry.controller.signal.aborted ? "cancelled" : "could not connect", null);
      return;
    }
    if (!/^https?:/i.test(response.url || target)) {
      finish(0, "redirect to a scheme not allowed", null);
      return;
    }
    if (Number(response.headers.get("Content-Length")) > maxBytes) {
      entry.controller.abort();
      finish(response.status, tooLarge, null);
      return;
    }
    const chunks = [];
    let length = 0;
    try {
      const reader = response.body.getReader();
      for (;;) {
        const part = await reader.read();
        if (part.done) break;
        length += part.value.length;
        if (length > maxBytes) {
          entry.controller.abort();
          finish(response.status, tooLarge, null);
          return;
        }
        chunks.push(part.value);
      }
    } catch (e) {
      finish(response.status, timedOut ? "timed out" : "connection lost", null);
      return;
    }
    const body = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      body.set(chunk, at);
      at += chunk.length;
    }
    finish(response.status, response.ok ? "" : "HTTP " + response.status, body);
  })();
  return id;
});

EM_JS(int, by_fetch_done, (int id), {
  const entry = Module.brambleyardFetches.requests[id];
  return entry && entry.done ? 1 : 0;
});

EM_JS(int, by_fetch_status, (int id), {
  return Module.brambleyardFetches.requests[id].status;
});

// The error text, or null when there is none; the caller frees it.
EM_JS(char*, by_fetch_error, (int id), {
  const error = Module.brambleyardFetches.requests[id].error;
  if (!error) return 0;
  const size = lengthBytesUTF8(error) + 1;
  const text = _malloc(size);
  stringToUTF8(error, text, size);
  return text;
});

EM_JS(double, by_fetch_body_size, (int id), {
  const body = Module.brambleyardFetches.requests[id].body;
  return body ? body.length : 0;
});

EM_JS(void, by_fetch_copy_body, (int id, char* to), {
  const body = Module.brambleyardFetches.requests[id].body;
  if (body) HEAPU8.set(body, to);
});

// Aborts the fetch if it still runs and drops its outcome.
EM_JS(void, by_fetch_forget, (int id), {
  const entry = Module.brambleyardFetches.requests[id];
  if (!entry) return;
  if (!entry.done) entry.controller.abort();
  delete Module.brambleyardFetches.requests[id];
});

// clang-format on

// The path of a file:// URL ("file:///a/b" and "file:/a/b" name /a/b).
std::string filePath(const std::string& url) {
  std::string rest = url.substr(url.find(':') + 1);
  if (rest.rfind("//", 0) == 0) {
    const std::size_t slash = rest.find('/', 2);
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
  }
  return rest;
}

}  // namespace

// One request in flight: its number on the page's side, or a file read that
// is answered on the next poll.
struct WebClient::Transfer {
  std::shared_ptr<WebRequest> request;
  int fetchId = 0;
  bool isFile = false;
};

WebClient::WebClient(WebOptions options) : options_(options), inbox_(std::make_shared<WebRequest::Inbox>()) {}

WebClient::~WebClient() { cancelAll(); }

std::shared_ptr<WebRequest> WebClient::get(std::string url) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url), inbox_));
  const std::string& target = request->url();
  if (std::string refused = refusal(target); !refused.empty()) {
    refused_.push_back({request, std::move(refused)});
    return request;
  }
  Transfer& transfer = transfers_.emplace_back();
  transfer.request = request;
  transfer.isFile = urlScheme(target) == "file";
  if (!transfer.isFile)
    transfer.fetchId = by_fetch_start(target.c_str(), static_cast<double>(options_.totalTimeoutMs),
                                      static_cast<double>(options_.maxBodyBytes));
  return request;
}

void WebClient::poll() {
  completeRefused();

  for (auto it = transfers_.begin(); it != transfers_.end();) {
    Transfer& transfer = *it++;  // finish() erases the transfer
    if (transfer.isFile || by_fetch_done(transfer.fetchId)) finish(transfer, 0);
  }
  fireDue();
}

void WebClient::finish(Transfer& transfer, int /*unused*/) {
  WebRequest& request = *transfer.request;
  if (transfer.isFile) {
    // Capped while it is read, and only a regular file: a device never fills memory.
    std::string error;
    if (std::optional<std::string> body =
            Files::readFile(filePath(request.url()), options_.maxBodyBytes, "file", &error)) {
      request.body_ = std::move(*body);
    } else {
      request.error_ = error;
    }
  } else {
    request.httpStatus_ = by_fetch_status(transfer.fetchId);
    if (char* error = by_fetch_error(transfer.fetchId)) {
      request.error_ = error;
      std::free(error);
    }
    // Kept for HTTP error statuses as on the desktop; a failed transport has none.
    request.body_.resize(static_cast<std::size_t>(by_fetch_body_size(transfer.fetchId)));
    if (!request.body_.empty()) by_fetch_copy_body(transfer.fetchId, request.body_.data());
    by_fetch_forget(transfer.fetchId);
  }
  complete(transfer.request);
  transfers_.remove_if([&](const Transfer& t) { return &t == &transfer; });
}

void WebClient::cancelTransfers() {
  for (Transfer& transfer : transfers_) {
    if (!transfer.isFile) by_fetch_forget(transfer.fetchId);
    markCancelled(*transfer.request);
  }
  transfers_.clear();
}

std::shared_ptr<WebRequest> WebClient::getBlocking(std::string url) {
  // A page cannot wait on its own network: the answer comes only after this
  // frame returns to the browser. Tools and tests that block run on the desktop.
  std::shared_ptr<WebRequest> request = get(std::move(url));
  poll();
  if (!request->isDone()) {
    cancelAll();
    request->error_ = "blocking requests are not available in the browser";
  }
  return request;
}

}  // namespace engine
