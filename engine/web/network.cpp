/*
 * Decides reachability from a forced value if one is set, else from the browser's online flag or
 * the OS's interface list. The forced value is shared by the whole process and stays until
 * setOverride() changes it.
 */
#include "engine/web/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

std::optional<bool>& forcedOnline() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

Reachability Network::reachability() {
  // The condition asks whether a value is present, not what it is, so a forced false returns here
  // too, as NotReachable.
  if (const std::optional<bool> forced = forcedOnline()) {
    return *forced ? Reachability::Reachable : Reachability::NotReachable;
  }
#ifdef __EMSCRIPTEN__
  // The browser knows whether it is online; a page sees no interfaces.
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? Reachability::Reachable
                                                          : Reachability::NotReachable;
#endif
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return Reachability::NotReachable;
  const Reachability result = fromInterfaces(interfaces);
  freeifaddrs(interfaces);
  return result;
}

void Network::setOverride(std::optional<bool> online) { forcedOnline() = online; }

Reachability Network::fromInterfaces(const ifaddrs* interfaces) {
  constexpr unsigned kWanted = IFF_UP | IFF_RUNNING;
  for (const ifaddrs* it = interfaces; it; it = it->ifa_next) {
    // getifaddrs also lists link-level (AF_PACKET) entries and entries with no address.
    if (!it->ifa_addr) continue;
    const int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    if (it->ifa_flags & IFF_LOOPBACK) continue;
    // Both flags are needed: an interface that is up but not running, for example with its cable
    // unplugged, is skipped.
    if ((it->ifa_flags & kWanted) != kWanted) continue;
    return Reachability::Reachable;
  }
  return Reachability::NotReachable;
}

}  // namespace engine
