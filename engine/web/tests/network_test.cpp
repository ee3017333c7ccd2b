/*
 * Checks the interface rule on hand-built lists, then the override on the running machine. A table
 * row becomes a linked ifaddrs list in local storage, so those cases do not depend on the
 * machine's network. The last test compares reachability() with the same rule applied to a real
 * list, because the right answer differs between machines.
 */
#include "engine/web/network.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

namespace engine {
namespace {

struct FakeInterface {
  unsigned flags;
  int family;  // AF_INET, AF_INET6, AF_PACKET, or -1 for no address at all
};

struct InterfaceCase {
  const char* name;
  std::vector<FakeInterface> interfaces;
  Reachability expected;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.name; }

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

// In LoopbackThenWired the first two entries are passed over and the third decides, so a rule that
// stopped at the first entry would fail.
const InterfaceCase kInterfaceCases[] = {
    {"None", {}, Reachability::NotReachable},
    {"LoopbackOnly",
     {{kUp | IFF_LOOPBACK, AF_INET}, {kUp | IFF_LOOPBACK, AF_INET6}},
     Reachability::NotReachable},
    {"Ipv4Up", {{kUp, AF_INET}}, Reachability::Reachable},
    {"Ipv6Up", {{kUp, AF_INET6}}, Reachability::Reachable},
    {"UpButNotRunning", {{IFF_UP, AF_INET}}, Reachability::NotReachable},
    {"RunningButDown", {{IFF_RUNNING, AF_INET}}, Reachability::NotReachable},
    {"LinkLevelOnly", {{kUp, AF_PACKET}}, Reachability::NotReachable},
    {"NoAddress", {{kUp, -1}}, Reachability::NotReachable},
    {"LoopbackThenWired",
     {{kUp | IFF_LOOPBACK, AF_INET}, {kUp, AF_PACKET}, {kUp, AF_INET6}},
     Reachability::Reachable},
};

class InterfaceTest : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceTest, Judged) {
  const InterfaceCase& c = GetParam();
  // A linked list shaped like getifaddrs()'s, with the addresses in our own storage.
  std::vector<ifaddrs> list(c.interfaces.size());
  // Both vectors get their full size up front and must not grow, since the list keeps pointers
  // into them.
  std::vector<sockaddr_storage> addresses(c.interfaces.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i] = {};
    list[i].ifa_flags = c.interfaces[i].flags;
    addresses[i].ss_family = static_cast<sa_family_t>(c.interfaces[i].family);
    // sockaddr_storage is large and aligned enough for any family, and only the family is filled
    // in because the rule reads nothing else. For -1 the stored family goes unread behind the null
    // pointer.
    list[i].ifa_addr = c.interfaces[i].family < 0 ? nullptr : reinterpret_cast<sockaddr*>(&addresses[i]);
    list[i].ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
  }
  // data() of an empty vector need not be null, so the None row passes null explicitly.
  EXPECT_EQ(Network::fromInterfaces(list.empty() ? nullptr : list.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterfaceTest, ::testing::ValuesIn(kInterfaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkTest, OverrideWinsUntilCleared) {
  Network::setOverride(true);
  EXPECT_EQ(Network::reachability(), Reachability::Reachable);
  Network::setOverride(false);
  EXPECT_EQ(Network::reachability(), Reachability::NotReachable);

  // The override is static, so leaving it set would also carry over into later tests.
  Network::setOverride(std::nullopt);
  ifaddrs* interfaces = nullptr;
  ASSERT_EQ(getifaddrs(&interfaces), 0);
  const Reachability fromOs = Network::fromInterfaces(interfaces);
  freeifaddrs(interfaces);
  EXPECT_EQ(Network::reachability(), fromOs);
}

}  // namespace
}  // namespace engine
