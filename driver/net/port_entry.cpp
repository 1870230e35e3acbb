/*
 * Turns one port-map entry's text into a PortTarget. ParsePortTarget matches the known schemes in
 * any case and passes the rest to ParseNetworkTarget, which uses ParseHostPort for host and port
 * and then checks the port range and the optional "?hold". Text with any other scheme is refused;
 * anything else is a device path once it holds no control character. Every failure sets *why to a
 * short message.
 */
#include "net/port_entry.h"

#include <cctype>
#include <cstring>

namespace tamrisk {

namespace {

struct Scheme {
  const char* prefix;
  PortKind kind;
};
constexpr Scheme kSchemes[] = {{"tcp://", PortKind::kRawTcp}, {"rfc2217://", PortKind::kRfc2217}};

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

// The network kinds' part after the scheme: host:port, then nothing or "?hold".
bool ParseNetworkTarget(const char* text, PortTarget* target, const char** why) {
  char host[kHostSize];
  uint32_t port = 0;
  const char* rest = nullptr;
  if (!ParseHostPort(text, host, &port, &rest, why)) return false;
  // rest lies past at most six digits, so "1234567" leaves "7" here and is refused; 0 and 65536 to
  // 999999 fail on range.
  if ((*rest != '\0' && *rest != '?') || port == 0 || port > 65535) {
    *why = "porta TCP invalida (1 a 65535)";
    return false;
  }
  if (*rest == '?') {
    // rest[0] is '?' and rest[1] to rest[4] are "hold" in any case, so rest[5] must end the text:
    // "?holdx" is refused.
    if (!StartsWithNoCase(rest + 1, "hold") || rest[5] != '\0') {
      *why = "opcao desconhecida (use ?hold)";
      return false;
    }
    target->hold = true;
  }
  std::memcpy(target->host, host, sizeof(host));
  target->port = static_cast<uint16_t>(port);
  return true;
}

}  // namespace

bool ParseHostPort(const char* text, char* host, uint32_t* port, const char** rest,
                   const char** why) {
  // Lets callers pass null for why: the messages then go to this slot and are never read.
  static const char* unused;
  if (why == nullptr) why = &unused;
  const bool bracketed = text[0] == '[';
  const char* name = bracketed ? text + 1 : text;
  // Unbracketed, the last ':' splits host from port, so "printer:9100" gives "printer"; an IPv6
  // address without brackets then fails the host characters, as ':' is allowed only inside
  // brackets.
  const char* end = bracketed ? std::strchr(name, ']') : std::strrchr(name, ':');
  if (end == nullptr) {
    *why = bracketed ? "falta ] no endereco" : "falta a porta (host:porta)";
    return false;
  }
  const char* colon = bracketed ? end + 1 : end;
  if (*colon != ':') {
    *why = "falta a porta (host:porta)";
    return false;
  }
  const size_t length = static_cast<size_t>(end - name);
  if (length == 0) {
    *why = "falta o host";
    return false;
  }
  if (length >= kHostSize) {
    *why = "host longo demais";
    return false;
  }
  for (const char* c = name; c != end; ++c) {
    if (!IsHostChar(*c, bracketed)) {
      *why = "caractere invalido no host";
      return false;
    }
  }
  const char* digits = colon + 1;
  uint32_t number = 0;
  size_t count = 0;
  // Six digits at most keep number below one million, so it cannot overflow; which ports are valid
  // is the caller's check.
  for (; std::isdigit(static_cast<unsigned char>(digits[count])) && count < 6; ++count) {
    number = number * 10 + static_cast<uint32_t>(digits[count] - '0');
  }
  if (count == 0) {
    *why = "porta TCP invalida (1 a 65535)";
    return false;
  }
  std::memcpy(host, name, length);
  host[length] = '\0';
  *port = number;
  *rest = digits + count;
  return true;
}

bool ParsePortTarget(const char* text, PortTarget* target, const char** why) {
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
      return ParseNetworkTarget(text + std::strlen(scheme.prefix), target, why);
    }
  }
  if (HasScheme(text)) {
    *why = "esquema desconhecido (use tcp:// ou rfc2217://)";
    return false;
  }
  // target holds no path, so a path of any length passes; only bytes below 0x20 are refused.
  for (const char* c = text; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20) {
      *why = "caractere de controle no caminho";
      return false;
    }
  }
  target->kind = PortKind::kDevice;
  return true;
}

}  // namespace tamrisk
