// Who may use the page. It changes the printer's behaviour, so every request must carry the
// page's random token, name the page's own host and port (so that a name pointed at this machine
// by someone else's DNS finds nothing), and come from the page itself when a browser says where it
// comes from (Origin, Sec-Fetch-Site).
#pragma once

#include <string>

namespace ecfsim::web {

struct PageGuard {
  std::string token;
  int port = 0;
  // A page on an address other than a loopback one (--web-any): any host name will do, as long as
  // it names this port; the token is still asked for.
  bool any_host = false;
};

enum class Refusal { kNone, kHost, kOrigin, kToken };

// The request's headers as given ("" when absent) and its target ("/events?token=...").
Refusal CheckRequest(const PageGuard& guard, const std::string& host, const std::string& origin,
                     const std::string& fetch_site, const std::string& target);

// Why a refused request was refused, for the body of its 403.
const char* RefusalText(Refusal refusal);

// The target's path, before its query.
std::string TargetPath(const std::string& target);
// A value of the target's query, as it stands; "" when absent.
std::string QueryValue(const std::string& target, const std::string& name);

bool HostAllowed(const std::string& host, int port, bool any_host);
bool OriginAllowed(const std::string& origin, const std::string& fetch_site,
                   const std::string& host);
// Compares in a time that does not depend on where the texts differ.
bool SameToken(const std::string& given, const std::string& token);

// 32 hex digits from the system's random source.
std::string NewToken();

}  // namespace ecfsim::web
