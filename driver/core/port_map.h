// The port map: device names that stand for something else than the port of that name, kept
// beside the trace switch in the machine's settings (key "Portas" below the driver's version key;
// one value per device name). A mapped name opens a device path of any length, a raw TCP
// connection ("tcp://host:port") or a Telnet connection with COM port control
// ("rfc2217://host:port"); a name without an entry opens its own port, as it always did.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrisk {

// The map's key, below "Software".
constexpr const char* kPortMapKey = "Corvantis\\Ferrolux 32 bits\\V4.00\\Portas";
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

// Reads one entry's text. On success *target describes it; on failure *why says in a few words
// what is wrong with it. The text is a device path unless it begins with a scheme ("xxx://"):
// then only tcp:// and rfc2217:// (any case), followed by host:port and optionally "?hold", are
// accepted.
bool ParsePortTarget(const char* text, PortTarget* target, const char** why);

enum class MapLookup { kNotMapped, kMapped, kBad };

// Looks the device name up. kMapped: out (size bytes) holds the entry's text and *target what it
// names. kBad: the entry cannot be used; *why says why and out holds as much of the text as is
// readable (for an entry too long for out, its start). kNotMapped: no entry (no map, or no value of that name). Reads the settings only.
MapLookup LookUpPortMap(const char* device, char* out, size_t size, PortTarget* target,
                        const char** why);

}  // namespace tamrisk
