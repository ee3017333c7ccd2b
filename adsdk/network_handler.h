// The request that fetches the ad configuration document, and the callback
// object it reports to.
//
//   std::shared_ptr<NetworkHandler> handler = NetworkHandler::create(startScript);
//   handler->Package(bundleId);  // GET configurationAddress; one callback later
//
// The GET goes through the engine's web client (http, https and file only,
// with the client's redirect, time-out and size limits; the SDK adds none of
// its own). Its wait runs as a routine of the callback object, so the result
// arrives on the main thread, inside a frame, and never in the frame the
// request was started. A handler delivers exactly one result.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

namespace engine {
class WebRequest;
}

namespace adsdk {

// Receives the outcome of a NetworkHandler's request. A live scene behaviour:
// the handler's wait is one of its routines and ends with its object.
class LUMONetworkHandlerDelegate : public engine::Behaviour {
  BY_BEHAVIOUR(LUMONetworkHandlerDelegate)
 public:
  // Transport failure, HTTP error status ("HTTP 404"), or a page that is no ad
  // file ("No Ad File Found").
  virtual void NetworkCallFailure(const std::string& errorMsg) = 0;
  // The response body as received.
  virtual void NetworkCallSuccess(const std::string& data) = 0;
};

class NetworkHandler : public std::enable_shared_from_this<NetworkHandler> {
  struct Passkey {};

 public:
  // A handler always lives in a shared pointer: its wait holds it until the
  // result has been delivered.
  static std::shared_ptr<NetworkHandler> create(LUMONetworkHandlerDelegate& delegate);
  NetworkHandler(Passkey, LUMONetworkHandlerDelegate& delegate) : networkDelegate(&delegate) {}

  // The configuration address every request goes to. It is the start-up
  // script's xmlURL, which the script fills from the start-up document before
  // it configures the SDK; the script declares its field as a reference to
  // this string so that the fetch does not depend on the script.
  static inline std::string configurationAddress;

  // Address of the request; set when Package is written.
  std::string url;
  // Not owned. Cleared once the result has been delivered.
  LUMONetworkHandlerDelegate* networkDelegate;

  // Write-only property; the value is not kept and plays no part. Writing it
  // takes configurationAddress into url and sends the request, or, when the
  // platform reports no network, writes "Internet Not Available..." to the
  // engine's log and delivers nothing.
  void Package(std::string_view value);

  // Starts the GET of url and its wait. Does nothing once the result has been
  // delivered: a handler serves one request.
  void SendRequest();

  // Waits until `request` is done, then calls exactly one of the delegate's
  // operations; an error thrown by it ends the routine (the engine logs it).
  engine::Routine WaitForRequest(std::shared_ptr<engine::WebRequest> request);
};

}  // namespace adsdk
