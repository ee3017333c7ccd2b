// The record of every call game code makes into the ad SDK, in order. Tests
// read it; the headless scenario trace attaches a listener and writes each
// call as it happens.
//
// Arguments are kept as text exactly as the SDK received them (unit ids,
// "TopLeft", "320x50", "true", "99999"), so a trace line can be compared
// without knowing the C++ types.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine::ads {

struct AdCall {
  std::string op;                 // the SDK operation, e.g. "requestBanner"
  std::vector<std::string> args;  // its arguments as text
  double realTime = 0;            // real seconds since the engine started
  long long frame = 0;            // the engine's frame count at the call
};

class AdJournal {
 public:
  using Listener = std::function<void(const AdCall& call)>;

  void record(AdCall call);

  const std::vector<AdCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

  // Listeners hear each call after it has been recorded; a listener may remove
  // itself (or another) while being called. Handles are never reused.
  int addListener(Listener listener);
  void removeListener(int handle);

 private:
  std::vector<AdCall> calls_;
  std::map<int, Listener> listeners_;
  int nextHandle_ = 1;
};

}  // namespace engine::ads
