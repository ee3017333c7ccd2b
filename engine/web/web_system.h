// The engine's web client, polled once at the start of every frame so that
// request callbacks run on the main thread between frames' game code.
#pragma once

#include "engine/core/engine.h"
#include "engine/web/web_client.h"

namespace engine {

class WebSystem : public System {
 public:
  explicit WebSystem(WebOptions options = {}) : client_(options) {}
  void frameStart() override { client_.poll(); }
  WebClient& client() { return client_; }

  // The client of the current engine, one of its standard systems.
  static WebClient& get() { return Engine::current().require<WebSystem>("web").client(); }

 private:
  WebClient client_;
};

}  // namespace engine
