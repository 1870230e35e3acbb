/*
 * Turns a port map entry's text into a PortTarget and reads entries from the settings store.
 * ParsePortTarget compares the text with the two network schemes in any case and hands the rest to
 * ParseHostPort for host, port and "?hold". Any other text shaped like a scheme is refused;
 * everything else is a device path. LookUpPortMap reads the value named by the device, closes the
 * key, ends the text inside the caller's buffer and parses it.
 */
#include "core/port_map.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace tamrisk {

namespace {

struct Scheme {
  const char* prefix;
  PortKind kind;
};
constexpr Scheme kSchemes[] = {{"tcp://", PortKind::kRawTcp}, {"rfc2217://", PortKind::kRfc2217}};

// Only text is lowered, so prefix must be lowercase. A text shorter than prefix stops at its zero,
// which matches no prefix character.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
  }
  return true;
}

// A scheme is letters, digits, '+', '-' or '.' after a letter, then "://".
bool HasScheme(const char* text) {
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  size_t i = 1;
  while (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
         text[i] == '.') {
    ++i;
  }
  return std::strncmp(text + i, "://", 3) == 0;
}

bool IsHostChar(char c, bool bracketed) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (std::isalnum(u) || c == '-' || c == '.') return true;
  return bracketed && (c == ':' || c == '%');
}

// host:port with an optional IPv6 address in brackets; after the port, nothing or "?hold".
bool ParseHostPort(const char* text, PortTarget* target, const char** why) {
  const bool bracketed = text[0] == '[';
  const char* host = bracketed ? text + 1 : text;
  // Without brackets the last colon splits host from port. In "a:b:80" the host is "a:b", which
  // then fails IsHostChar, because ':' passes only inside brackets.
  const char* end = bracketed ? std::strchr(host, ']') : std::strrchr(host, ':');
  if (end == nullptr) {
    *why = bracketed ? "falta ] no endereco" : "falta a porta (host:porta)";
    return false;
  }
  // With brackets the colon must follow ']' at once.
  const char* colon = bracketed ? end + 1 : end;
  if (*colon != ':') {
    *why = "falta a porta (host:porta)";
    return false;
  }
  const size_t length = static_cast<size_t>(end - host);
  if (length == 0) {
    *why = "falta o host";
    return false;
  }
  // The limit leaves room for the zero: at most 253 characters.
  if (length >= sizeof(target->host)) {
    *why = "host longo demais";
    return false;
  }
  for (const char* c = host; c != end; ++c) {
    if (!IsHostChar(*c, bracketed)) {
      *why = "caractere invalido no host";
      return false;
    }
  }
  const char* digits = colon + 1;
  unsigned long port = 0;
  size_t count = 0;
  // At most six digits are read, so port cannot overflow. In "1234567" the seventh digit is left
  // in rest, which is then refused.
  for (; std::isdigit(static_cast<unsigned char>(digits[count])) && count < 6; ++count) {
    port = port * 10 + static_cast<unsigned long>(digits[count] - '0');
  }
  const char* rest = digits + count;
  if (count == 0 || (*rest != '\0' && *rest != '?') || port == 0 || port > 65535) {
    *why = "porta TCP invalida (1 a 65535)";
    return false;
  }
  if (*rest == '?') {
    // When StartsWithNoCase succeeds, rest[1] to rest[4] are non-zero, so rest[5] is still within
    // the text.
    if (!StartsWithNoCase(rest + 1, "hold") || rest[5] != '\0') {
      *why = "opcao desconhecida (use ?hold)";
      return false;
    }
    target->hold = true;
  }
  std::memcpy(target->host, host, length);
  target->host[length] = '\0';
  target->port = static_cast<uint16_t>(port);
  return true;
}

}  // namespace

bool ParsePortTarget(const char* text, PortTarget* target, const char** why) {
  // With a null why, the messages land in this unused static.
  static const char* unused;
  if (why == nullptr) why = &unused;
  *target = PortTarget{};
  if (text == nullptr || text[0] == '\0') {
    *why = "entrada vazia";
    return false;
  }
  for (const Scheme& scheme : kSchemes) {
    if (StartsWithNoCase(text, scheme.prefix)) {
      target->kind = scheme.kind;
      return ParseHostPort(text + std::strlen(scheme.prefix), target, why);
    }
  }
  if (HasScheme(text)) {
    *why = "esquema desconhecido (use tcp:// ou rfc2217://)";
    return false;
  }
  // A device path may hold any text except control characters.
  for (const char* c = text; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20) {
      *why = "caractere de controle no caminho";
      return false;
    }
  }
  target->kind = PortKind::kDevice;
  return true;
}

MapLookup LookUpPortMap(const char* device, char* out, size_t size, PortTarget* target,
                        const char** why) {
  out[0] = '\0';
  SettingsStore* store = ActivePlatform().settings;
  // An empty name would read the key's default value; it maps nothing.
  if (store == nullptr || device == nullptr || device[0] == '\0') return MapLookup::kNotMapped;
  SettingsKey key = 0;
  if (store->OpenKeyForReading(kPortMapKey, &key) != 0) return MapLookup::kNotMapped;
  uint32_t bytes = static_cast<uint32_t>(size);
  // bytes carries the buffer's size in and the value's length out.
  const long code = store->QueryValue(key, device, out, &bytes);
  // An entry too long is read once more, into a larger buffer, for its start: the trace then shows
  // which entry it is.
  char longer[2048];
  uint32_t longer_bytes = sizeof(longer);
  const bool start_read = code == kSettingsMoreData &&
                          store->QueryValue(key, device, longer, &longer_bytes) == 0;
  // The key is closed before any of the returns below.
  store->CloseKey(key);
  if (code == kSettingsNotFound) return MapLookup::kNotMapped;
  if (code != 0) {
    out[0] = '\0';
    // "%.40s..." needs 43 characters and a zero, so smaller buffers stay empty.
    if (start_read && size > 48) {
      // The value may lack its zero. This ends it within longer, cutting the last byte when the
      // value fills it.
      longer[longer_bytes < sizeof(longer) ? longer_bytes : sizeof(longer) - 1] = '\0';
      std::snprintf(out, size, "%.40s...", longer);
    }
    *why = code == kSettingsMoreData ? "entrada longa demais" : "entrada ilegivel";
    return MapLookup::kBad;
  }
  // The registry may hold a value without its zero: end it within the buffer.
  out[bytes < size ? bytes : size - 1] = '\0';
  // On kBad, *why comes from the parser and out keeps the whole text.
  return ParsePortTarget(out, target, why) ? MapLookup::kMapped : MapLookup::kBad;
}

}  // namespace tamrisk
