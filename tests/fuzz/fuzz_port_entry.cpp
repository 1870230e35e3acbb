// The port map's entries: any value a registry or settings.ini may hold under a device name, read
// through the map as the driver's open reads it, and any text, however long, through the entry
// reader alone. Both are held to a small reference of what is accepted, written here apart from
// the reader: the kind, host, port and "?hold" it gives, or a refusal that says why; and nothing
// is written outside the driver's buffer for the entry (AddressSanitizer watches its end).
//
// Input: the value's bytes as stored (a zero in them ends the text, as for any stored text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "fakes.h"
#include "net/port_entry.h"
#include "net/port_map.h"

namespace {

using tamrisk::PortKind;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_port_entry: %s\n", what);
    std::abort();
  }
}

// What an entry means, by the reference.
struct Expected {
  bool accepted = false;
  PortKind kind = PortKind::kDevice;
  std::string host;
  uint32_t port = 0;
  bool hold = false;
};

bool Alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Alnum(char c) { return Alpha(c) || Digit(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// host:port[?hold] after a network scheme.
Expected Network(PortKind kind, const std::string& rest) {
  Expected e;
  e.kind = kind;
  std::string host, after;
  const bool bracketed = !rest.empty() && rest[0] == '[';
  if (bracketed) {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return e;
    host = rest.substr(1, close - 1);
    after = rest.substr(close + 2);
  } else {
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return e;
    host = rest.substr(0, colon);
    after = rest.substr(colon + 1);
  }
  if (host.empty() || host.size() > 253) return e;
  for (char c : host) {
    if (!(Alnum(c) || c == '-' || c == '.' || (bracketed && (c == ':' || c == '%')))) return e;
  }
  size_t digits = 0;
  while (digits < after.size() && Digit(after[digits])) ++digits;
  if (digits == 0 || digits > 6) return e;
  const uint32_t port = static_cast<uint32_t>(std::stoul(after.substr(0, digits)));
  if (port == 0 || port > 65535) return e;
  const std::string option = after.substr(digits);
  if (!option.empty() && !(option.size() == 5 && StartsNoCase(option, "?hold"))) return e;
  e.accepted = true;
  e.host = host;
  e.port = port;
  e.hold = !option.empty();
  return e;
}

Expected Reference(const std::string& text) {
  Expected e;
  if (text.empty()) return e;
  if (StartsNoCase(text, "tcp://")) return Network(PortKind::kRawTcp, text.substr(6));
  if (StartsNoCase(text, "rfc2217://")) return Network(PortKind::kRfc2217, text.substr(10));
  size_t i = 0;
  if (Alpha(text[0])) {
    for (i = 1;
         i < text.size() && (Alnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.');
         ++i) {
    }
    if (text.compare(i, 3, "://") == 0) return e;  // a scheme of no port kind
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return e;
  }
  e.accepted = true;
  return e;
}

void Compare(const Expected& want, bool accepted, const tamrisk::PortTarget& got, const char* why) {
  Check(accepted == want.accepted, "the entry is taken otherwise than the reference takes it");
  if (!accepted) {
    Check(why != nullptr && why[0] != '\0', "a refused entry says why");
    return;
  }
  Check(got.kind == want.kind, "the kind differs");
  if (want.kind == PortKind::kDevice) return;
  Check(std::strlen(got.host) < sizeof(got.host) && want.host == got.host, "the host differs");
  Check(got.port == want.port && got.hold == want.hold, "the port or ?hold differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  const std::string text = stored.substr(0, stored.find('\0'));

  // The entry reader alone, on the text at any length.
  tamrisk::PortTarget target;
  const char* why = nullptr;
  const bool accepted = tamrisk::ParsePortTarget(text.c_str(), &target, &why);
  Compare(Reference(text), accepted, target, why);

  // The map, as the driver's open reads a device name's entry into its buffer.
  tamrisk::testing::FakePlatform os;
  os.settings.keys["Corvantis"];
  os.settings.keys["Corvantis\\Ferrolux 32 bits"];
  os.settings.keys["Corvantis\\Ferrolux 32 bits\\V4.00"];
  os.settings.keys[tamrisk::kPortMapKey]["COM5"] = stored;
  std::vector<char> out(tamrisk::kPortPathSize);
  tamrisk::PortTarget mapped;
  why = nullptr;
  const tamrisk::MapLookup found =
      tamrisk::LookUpPortMap("COM5", out.data(), out.size(), &mapped, &why);
  Check(std::memchr(out.data(), '\0', out.size()) != nullptr, "the entry's text is not ended");
  // An entry is the text stored before its zero; the value as stored, and the text with its zero,
  // fit the buffer.
  Expected want;
  if (stored.size() <= out.size() && text.size() < out.size()) want = Reference(text);
  Compare(want, found == tamrisk::MapLookup::kMapped, mapped, why);
  Check(found != tamrisk::MapLookup::kNotMapped, "a stored entry is not found");
  if (found == tamrisk::MapLookup::kMapped) Check(text == out.data(), "the entry's text differs");
  return 0;
}
