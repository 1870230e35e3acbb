// Who may use the page: its token, its own host and port, and requests from the page itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "request_checks.h"

namespace {

using ecfsim::web::Refusal;

// 32 lowercase hex characters, the shape NewToken produces in the last test.
const std::string kToken = "0123456789abcdef0123456789abcdef";

TEST(RequestChecksTest, EveryRequestNeedsTheHostOriginAndToken) {
  // Setting the third value to true lets a network host name pass the host check; the port and
  // token are checked either way.
  const ecfsim::web::PageGuard loopback{kToken, 8080, false};
  const ecfsim::web::PageGuard network{kToken, 8080, true};
  const std::string ok = "/?token=" + kToken;
  struct Case {
    const char* what;
    const ecfsim::web::PageGuard& guard;
    std::string host, origin, fetch_site, target;
    Refusal expected;
  } cases[] = {
      {"the page itself", loopback, "127.0.0.1:8080", "", "none", ok, Refusal::kNone},
      {"its events, token among other values", loopback, "localhost:8080", "", "same-origin",
       "/events?x=1&token=" + kToken, Refusal::kNone},
      {"a post from the page", loopback, "127.0.0.1:8080", "http://127.0.0.1:8080", "same-origin",
       "/faults?token=" + kToken, Refusal::kNone},
      {"IPv6 loopback", loopback, "[::1]:8080", "http://[::1]:8080", "", ok, Refusal::kNone},
      {"another loopback address", loopback, "127.1.2.3:8080", "", "", ok, Refusal::kNone},
      {"no token", loopback, "127.0.0.1:8080", "", "none", "/", Refusal::kToken},
      {"empty token", loopback, "127.0.0.1:8080", "", "", "/?token=", Refusal::kToken},
      {"wrong token", loopback, "127.0.0.1:8080", "", "", "/?token=" + kToken.substr(1) + "0",
       Refusal::kToken},
      {"token longer", loopback, "127.0.0.1:8080", "", "", ok + "0", Refusal::kToken},
      {"a name someone points here", loopback, "evil.example:8080", "", "", ok, Refusal::kHost},
      {"another port", loopback, "127.0.0.1:8081", "", "", ok, Refusal::kHost},
      {"no port is port 80", loopback, "127.0.0.1", "", "", ok, Refusal::kHost},
      {"no host", loopback, "", "", "", ok, Refusal::kHost},
      {"not quite loopback", loopback, "127.0.0.1.evil.example:8080", "", "", ok, Refusal::kHost},
      {"a network name on --web-any", network, "till-3.shop:8080", "http://till-3.shop:8080",
       "same-origin", ok, Refusal::kNone},
      {"--web-any still wants the port", network, "till-3.shop:9090", "", "", ok, Refusal::kHost},
      {"--web-any still wants the token", network, "till-3.shop:8080", "", "", "/",
       Refusal::kToken},
      {"another page's post", loopback, "127.0.0.1:8080", "http://evil.example", "cross-site",
       "/faults?token=" + kToken, Refusal::kOrigin},
      {"an opaque origin", loopback, "127.0.0.1:8080", "null", "", ok, Refusal::kOrigin},
      {"origin of another port", loopback, "127.0.0.1:8080", "http://127.0.0.1:9999", "", ok,
       Refusal::kOrigin},
      {"a link followed from another site", loopback, "127.0.0.1:8080", "", "cross-site", ok,
       Refusal::kOrigin},
      {"a page of a sibling site", loopback, "127.0.0.1:8080", "", "same-site", ok,
       Refusal::kOrigin},
  };
  // Per the table, Host must be localhost, any 127.x.x.x address or [::1], with exactly the
  // guard's port, and a missing port counts as 80. Origin, when given, must match that host and
  // port, and null is refused. Sec-Fetch-Site may be empty, none or same-origin. The token must
  // match exactly, neither shorter nor longer.
  for (const Case& c : cases) {
    EXPECT_EQ(ecfsim::web::CheckRequest(c.guard, c.host, c.origin, c.fetch_site, c.target),
              c.expected)
        << c.what;
  }
}

TEST(RequestChecksTest, TargetsSplitIntoPathAndQuery) {
  // Everything from '?' on is dropped, and a target without one is its own path.
  EXPECT_EQ(ecfsim::web::TargetPath("/events?token=ab"), "/events");
  EXPECT_EQ(ecfsim::web::TargetPath("/"), "/");
  // Values are split at '&', and a bare key without '=' may sit among them.
  EXPECT_EQ(ecfsim::web::QueryValue("/?a=1&token=ab&c", "token"), "ab");
  // The key must match the whole name before '='.
  EXPECT_EQ(ecfsim::web::QueryValue("/?xtoken=ab", "token"), "");
  // Without '?' there is no query, so token= in the path is not read.
  EXPECT_EQ(ecfsim::web::QueryValue("/token=ab", "token"), "");
}

TEST(RequestChecksTest, TokensAreLongAndNeverTheSame) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string token = ecfsim::web::NewToken();
    // Each of the 50 tokens must be 32 lowercase hex characters, and the set must end with 50
    // entries, so no token repeats.
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
