#pragma once
// Whether the internet might be reachable: some network interface other
// than loopback is up, running and has an address. It says nothing about
// whether a server answers; requests still fail and report it.

struct ifaddrs;

namespace fs {

[[nodiscard]] bool HasNonLoopbackInterfaceUp();

// The test applied to each entry of a getifaddrs list.
[[nodiscard]] bool InterfaceListHasNonLoopbackUp(const ifaddrs* list);

}  // namespace fs
