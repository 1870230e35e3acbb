// Where the simulator's page is served (ecfsim --web [HOST:]PORT, --web-any).
#pragma once

#include <string>

namespace ecfsim::web {

struct WebOptions {
  std::string host = "127.0.0.1";
  int port = -1;     // -1: no page; 0: a free port
  bool any = false;  // may serve on an address other than a loopback one
};

}  // namespace ecfsim::web
