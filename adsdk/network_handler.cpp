/*
 * Fetches the ad configuration and reports the outcome to a delegate. Package takes the address
 * and tests the network, SendRequest starts the GET, and WaitForRequest runs as the delegate's
 * routine until the request is done and then calls one of the two callbacks. The delegate pointer
 * doubles as the handler's state: once it is null, a result has been delivered, and both
 * SendRequest and a wait still pending end without doing anything.
 */
#include "adsdk/network_handler.h"

#include "adsdk/sdk_utils.h"
#include "engine/base/log.h"
#include "engine/web/web_request.h"
#include "engine/web/web_system.h"

namespace adsdk {

std::shared_ptr<NetworkHandler> NetworkHandler::create(LUMONetworkHandlerDelegate& delegate) {
  return std::make_shared<NetworkHandler>(Passkey{}, delegate);
}

void NetworkHandler::Package(std::string_view /*value*/) {
  url = configurationAddress;
  if (UtilsLumoSdk::isInternetConnected()) {
    SendRequest();
  } else {
    engine::Log::write("Internet Not Available...");
  }
}

void NetworkHandler::SendRequest() {
  if (networkDelegate == nullptr) return;
  std::shared_ptr<engine::WebRequest> request = engine::WebSystem::get().get(url);
  UtilsLumoSdk::Log("URL is: " + url);
  networkDelegate->startRoutine(WaitForRequest(std::move(request)));
}

engine::Routine NetworkHandler::WaitForRequest(std::shared_ptr<engine::WebRequest> request) {
  // The routine is suspended across frames and uses members of this object, so it holds a
  // reference of its own; without it the handler could be destroyed during the wait.
  const std::shared_ptr<NetworkHandler> self = shared_from_this();
  co_await engine::until([&request] { return request->isDone(); });

  // An earlier request of this handler has delivered already.
  if (networkDelegate == nullptr) co_return;
  // The delegate is cleared however its operation ends, so that an error
  // thrown by it cannot leave the handler able to deliver a second result.
  struct ClearDelegate {
    NetworkHandler& handler;
    ~ClearDelegate() { handler.networkDelegate = nullptr; }
  } clear{*this};
  LUMONetworkHandlerDelegate& delegate = *networkDelegate;

  if (!request->succeeded()) {
    UtilsLumoSdk::Log("WWW Error: " + request->error());
    engine::Log::warning("Ad configuration not fetched: " + url + ": " + request->error() +
                         "; using the built-in copy");
    delegate.NetworkCallFailure(request->error());
  } else if (request->body().find("site-info") != std::string::npos) {
    // A transfer that succeeded still counts as a failure when its body contains this marker.
    UtilsLumoSdk::Log("URL is: " + url);
    engine::Log::warning("Ad configuration not fetched: " + url +
                         ": no ad file found; using the built-in copy");
    delegate.NetworkCallFailure("No Ad File Found");
  } else {
    UtilsLumoSdk::Log("WWW Ok!: " + request->body());
    delegate.NetworkCallSuccess(request->body());
  }
}

}  // namespace adsdk
