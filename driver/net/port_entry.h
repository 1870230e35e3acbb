// One entry of the port map as text: a device path of any length, a raw TCP connection
// ("tcp://host:port") or a Telnet connection with COM port control ("rfc2217://host:port"), either
// network kind optionally followed by "?hold". The one reader of such text: the driver's port map,
// the simulated printer's --listen address, the tests and the benchmark all read entries here, so
// that a host name, an IPv4 address and an IPv6 address in brackets work alike everywhere.
//
// Plain code: no platform, no allocation, so that every program may link it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrisk {

constexpr size_t kHostSize = 254;  // a DNS name of at most 253 characters and its zero

enum class PortKind : uint8_t { kDevice, kRawTcp, kRfc2217 };

struct PortTarget {
  PortKind kind = PortKind::kDevice;
  char host[kHostSize] = {};  // network kinds: name or address, without IPv6 brackets
  uint16_t port = 0;          // network kinds: 1 to 65535
  // network kinds ("?hold" after the port): one connection from the driver's open to its close,
  // rather than one per command
  bool hold = false;
};

// Reads one entry's text. On success *target describes it; on failure *why (when not null) says
// in a few words what is wrong with it. The text is a device path unless it begins with a scheme
// ("xxx://"): then only tcp:// and rfc2217:// (any case), followed by host:port and optionally
// "?hold", are accepted.
bool ParsePortTarget(const char* text, PortTarget* target, const char** why);

// host:port alone, as the part of an entry after its scheme: a name or an IPv4 address, or an
// IPv6 address in brackets (stored without them), then ':' and 1 to 6 digits. host has kHostSize
// bytes; *port is the number as written (the caller says which are valid), and *rest points at
// what follows the digits. False, with *why, when the text is no such pair.
bool ParseHostPort(const char* text, char* host, uint32_t* port, const char** rest,
                   const char** why);

}  // namespace tamrisk
