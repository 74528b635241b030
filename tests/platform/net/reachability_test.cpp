/*
 * Checks which interface lists count as having a network, without depending on the interfaces of
 * the machine that runs the test. A small builder links hand-made entries into a list like the one
 * getifaddrs returns, and a table pairs such lists with the expected answer.
 */
#include "platform/net/reachability.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace fs {
namespace {

// Builds getifaddrs-shaped lists by hand, as the kernel would report them.
class InterfaceList {
 public:
  InterfaceList() = default;
  // Moving a deque hands over its storage, so the entries keep their addresses and the links
  // between them stay good.
  InterfaceList(InterfaceList&&) = default;
  // Copies would keep links into the original.
  InterfaceList(const InterfaceList&) = delete;

  // Works on temporaries, so calls can be chained and the result moved into a Case. AF_UNSPEC
  // leaves the address null.
  InterfaceList&& Add(const char* name, unsigned flags, int family) && {
    Entry& e = m_entries.emplace_back();
    e.name = name;
    // Points into the stored entry, so the name must be in place first; a short string may keep
    // its characters inside the object itself.
    e.node.ifa_name = e.name.data();
    e.node.ifa_flags = flags;
    if (family == AF_INET6) {
      e.v6.sin6_family = AF_INET6;
      e.node.ifa_addr = reinterpret_cast<sockaddr*>(&e.v6);
    } else if (family != AF_UNSPEC) {
      // Only the family is filled in, so others such as AF_PACKET can borrow the IPv4 struct.
      e.v4.sin_family = static_cast<sa_family_t>(family);
      e.node.ifa_addr = reinterpret_cast<sockaddr*>(&e.v4);
    }
    // The new entry's own link is null from its initialiser, which ends the list.
    if (m_entries.size() > 1) m_entries[m_entries.size() - 2].node.ifa_next = &e.node;
    return std::move(*this);
  }
  const ifaddrs* Head() const { return m_entries.empty() ? nullptr : &m_entries.front().node; }

 private:
  struct Entry {
    std::string name;
    ifaddrs node{};
    sockaddr_in v4{};
    sockaddr_in6 v6{};
  };
  std::deque<Entry> m_entries;  // stable addresses for the links
};

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

TEST(ReachabilityTest, OnlyARunningNonLoopbackInterfaceWithAnIpAddressCounts) {
  struct Case {
    const char* name;
    InterfaceList list;
    bool expected;
  };
  // Filled by push_back because an initializer list can only be copied from, and InterfaceList
  // cannot be copied.
  std::vector<Case> cases;
  cases.push_back({"no interfaces", InterfaceList(), false});
  cases.push_back({"loopback only", InterfaceList().Add("lo", kUpRunning | IFF_LOOPBACK, AF_INET)
                                        .Add("lo", kUpRunning | IFF_LOOPBACK, AF_INET6), false});
  cases.push_back({"up, cable out", InterfaceList().Add("eth0", IFF_UP, AF_INET), false});
  cases.push_back({"running, down", InterfaceList().Add("eth0", IFF_RUNNING, AF_INET), false});
  cases.push_back({"link layer only", InterfaceList().Add("eth0", kUpRunning, AF_PACKET), false});
  cases.push_back({"no address", InterfaceList().Add("wg0", kUpRunning, AF_UNSPEC), false});
  cases.push_back({"ipv4", InterfaceList().Add("eth0", kUpRunning, AF_INET), true});
  cases.push_back({"ipv6 only", InterfaceList().Add("wlan0", kUpRunning, AF_INET6), true});
  cases.push_back({"found after others",
                   InterfaceList()
                       .Add("lo", kUpRunning | IFF_LOOPBACK, AF_INET)
                       .Add("eth0", kUpRunning, AF_PACKET)
                       .Add("eth1", IFF_UP, AF_INET)
                       .Add("wlan0", kUpRunning, AF_INET),
                   true});
  for (const Case& c : cases) {
    EXPECT_EQ(InterfaceListHasNonLoopbackUp(c.list.Head()), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace fs
