// The simulated printer's page: an HTTP server beside the printer's line that serves one page
// (its script and style compiled in), pushes what the printer does to every open page as
// Server-Sent Events, and takes the faults the page sets. It runs on a thread of its own; the
// printer only hands it each frame (EventHub), so a slow or stuck browser loses events and never
// holds an answer back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "printer/sim_printer.h"
#include "web/fault_form.h"
#include "web/web_options.h"

namespace ecfsim::web {

class PageServer {
 public:
  // apply_options carries out the behaviour options of the command line the page sends.
  PageServer(SimPrinter* printer, ApplyOptions apply_options);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Listens on options.host:options.port and watches the printer from its next frame on: call it
  // before the printer starts so that the page sees every frame. A host that is not a loopback
  // address is refused unless options.any. False with a reason.
  bool Start(const WebOptions& options, std::string* error);
  // Stops watching the printer and serving; open pages lose their connection.
  void Stop();
  // Where the printer is, as the page shows it.
  void SetLine(const std::string& line);

  // The page's address with its token: http://127.0.0.1:8080/?token=...
  std::string Address() const;
  int port() const;
  // True when it listens on an address other than a loopback one.
  bool open_to_network() const;

  // For tests and the benchmark: events a page lost because it read too slowly.
  uint64_t events_dropped() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ecfsim::web
