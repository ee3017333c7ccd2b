#include "engine/web/web_request.h"

#include <vector>

#include "engine/web/web_inbox.h"

namespace engine {

void WebRequest::onDone(DoneCallback callback) {
  callback_ = std::move(callback);
  if (!done_ || !callback_) return;
  // Already done: the client fires it on its next poll, never from inside this call.
  if (auto inbox = inbox_.lock()) inbox->due.push_back(shared_from_this());
}

}  // namespace engine
