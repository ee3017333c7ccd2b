// Internal to engine/web: the queue of onDone callbacks a WebClient fires on
// its next poll. Requests point at it weakly so they may outlive the client.
#pragma once

#include <memory>
#include <vector>

#include "engine/web/web_request.h"

namespace engine {

struct WebRequest::Inbox {
  std::vector<std::shared_ptr<WebRequest>> due;     // to fire on the next poll
  std::vector<std::shared_ptr<WebRequest>> firing;  // being fired by the current poll
};

}  // namespace engine
