/*
 * Decides whether an HTTP request may reach the simulated printer's page. CheckRequest runs three
 * checks in a fixed order: the Host header, then Origin and Sec-Fetch-Site, then the token in the
 * target's query. It reports the first one that fails, and RefusalText gives the text for that
 * refusal. The host check splits the Host header into a lowercased name and a port, and needs the
 * guard's port. TargetPath and QueryValue read the raw target without decoding it.
 */
#include "web/request_checks.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace ecfsim::web {

namespace {

// Goes through unsigned char so that bytes above 127 never reach tolower as negative values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "127.1.2.3": four numbers of one to three digits up to 255, the first 127.
bool IsLoopbackV4(const std::string& name) {
  int parts = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    const std::string part = name.substr(start, dot - start);
    if (!AllDigits(part) || part.size() > 3 || std::stoi(part) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsLoopbackName(const std::string& name) {
  return name == "localhost" || name == "[::1]" || IsLoopbackV4(name);
}

// "name:port", "[v6]:port", or either without its port (80).
bool SplitHost(const std::string& host, std::string* name, int* port) {
  // With brackets, the colon must come right after ']', so "[::1]:8080" splits at index 5. Without
  // brackets, the first colon splits. At most five port digits keep stoi within int.
  size_t colon = std::string::npos;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') return false;
      colon = close + 1;
    }
  } else {
    colon = host.find(':');
  }
  *name = Lower(host.substr(0, colon));
  *port = 80;
  if (colon == std::string::npos) return !name->empty();
  const std::string digits = host.substr(colon + 1);
  if (!AllDigits(digits) || digits.size() > 5) return false;
  *port = std::stoi(digits);
  return !name->empty();
}

}  // namespace

std::string TargetPath(const std::string& target) { return target.substr(0, target.find('?')); }

std::string QueryValue(const std::string& target, const std::string& name) {
  const size_t query = target.find('?');
  if (query == std::string::npos) return std::string();
  size_t start = query + 1;
  // The first pair that starts with "name=" wins, so "tokenx=1" never matches "token".
  while (start <= target.size()) {
    size_t end = target.find('&', start);
    if (end == std::string::npos) end = target.size();
    const std::string pair = target.substr(start, end - start);
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    start = end + 1;
  }
  return std::string();
}

bool HostAllowed(const std::string& host, int port, bool any_host) {
  std::string name;
  int given_port = 0;
  // A Host with no port counts as 80, so it passes only when the page is served on port 80.
  if (!SplitHost(host, &name, &given_port) || given_port != port) return false;
  return any_host || IsLoopbackName(name);
}

bool OriginAllowed(const std::string& origin, const std::string& fetch_site,
                   const std::string& host) {
  if (!fetch_site.empty() && fetch_site != "same-origin" && fetch_site != "none") return false;
  return origin.empty() || Lower(origin) == "http://" + Lower(host);
}

bool SameToken(const std::string& given, const std::string& token) {
  // An empty token matches nothing. ORing every byte difference makes the loop run the full length
  // wherever the first mismatch lies.
  if (given.size() != token.size() || token.empty()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < token.size(); ++i) {
    differ |= static_cast<unsigned char>(given[i] ^ token[i]);
  }
  return differ == 0;
}

Refusal CheckRequest(const PageGuard& guard, const std::string& host, const std::string& origin,
                     const std::string& fetch_site, const std::string& target) {
  if (!HostAllowed(host, guard.port, guard.any_host)) return Refusal::kHost;
  if (!OriginAllowed(origin, fetch_site, host)) return Refusal::kOrigin;
  if (!SameToken(QueryValue(target, "token"), guard.token)) return Refusal::kToken;
  return Refusal::kNone;
}

const char* RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::kHost: return "this page answers only to its own address and port";
    case Refusal::kOrigin: return "requests from other pages are refused";
    case Refusal::kToken:
      return "the page's address carries a token: use the address ecfsim printed at start";
    case Refusal::kNone: break;
  }
  return "";
}

std::string NewToken() {
  std::random_device source;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char hex[9];
    // Each draw becomes eight zero-padded hex digits; hex holds them plus the NUL, and four draws
    // make 32.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(source()));
    token += hex;
  }
  return token;
}

}  // namespace ecfsim::web
