// The port map: device names that stand for something else than the port of that name, kept
// beside the trace switch in the machine's settings (key "Portas" below the driver's version key;
// one value per device name). A mapped name opens a device path of any length, a raw TCP
// connection ("tcp://host:port") or a Telnet connection with COM port control
// ("rfc2217://host:port"), as net/port_entry.h reads them; a name without an entry opens its own
// port, as it always did.
#pragma once

#include <cstddef>

#include "net/port_entry.h"

namespace tamrisk {

// The map's key, below "Software".
constexpr const char* kPortMapKey = "Corvantis\\Ferrolux 32 bits\\V4.00\\Portas";

enum class MapLookup { kNotMapped, kMapped, kBad };

// Looks the device name up. kMapped: out (size bytes) holds the entry's text and *target what it
// names. kBad: the entry cannot be used; *why says why and out holds as much of the text as is
// readable (for an entry too long for out, its start). kNotMapped: no entry (no map, or no value
// of that name). Reads the settings only.
MapLookup LookUpPortMap(const char* device, char* out, size_t size, PortTarget* target,
                        const char** why);

}  // namespace tamrisk
