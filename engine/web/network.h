// Whether the machine can reach a network at all, as the game's connectivity
// test asks it. Main thread only.
#pragma once

#include <optional>

struct ifaddrs;

namespace engine {

enum class Reachability { NotReachable, Reachable };

class Network {
 public:
  // The override when one is set, otherwise the OS's interfaces right now.
  static Reachability reachability();

  // Forces online (true) or offline (false); nullopt goes back to the OS.
  // Scenarios and tests use it.
  static void setOverride(std::optional<bool> online);

  // The rule applied to a list from getifaddrs(): reachable when an interface
  // other than loopback is up and running and has an IPv4 or IPv6 address.
  static Reachability fromInterfaces(const ifaddrs* interfaces);
};

}  // namespace engine
