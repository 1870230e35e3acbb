/*
 * Serves the page, its event stream, the roll download and fault changes over HTTP on one worker
 * thread running an asio io_context. The printer's thread only appends frames to the EventHub; its
 * wake posts ArmFlush, which batches them every 15 ms. Flush turns them into Server-Sent Events
 * through PageModel and gives one shared copy to each EventStream. Each stream queues, drops past
 * its backlog, and resends the whole state once it catches up. Every request passes CheckRequest
 * before routing, and the server state is touched only on the worker thread.
 */
#include "web/page_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "os/worker_thread.h"
#include "web/event_hub.h"
#include "web/json_text.h"
#include "web/page_asset.h"
#include "web/page_model.h"
#include "web/request_checks.h"

namespace ecfsim::web {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// Frames go to the pages in batches at most this far apart: one wake of the page's thread per
// batch, however many frames it holds, and nothing for the printer to do but append to a list.
constexpr auto kBatch = std::chrono::milliseconds(15);
// What one page may have waiting to be sent. Past it the page loses events until it has read what
// it had, then gets the whole state again.
constexpr size_t kMaxBacklog = 1 << 20;
// A page that takes nothing for this long while something waits for it is closed.
constexpr auto kStuckWrite = std::chrono::seconds(60);
// Deadline for reading one request and for writing its answer.
constexpr auto kRequestTime = std::chrono::seconds(30);
// Compared with the ticket's use count, which includes the server's own copy, so at most 64
// connections are open.
constexpr long kMaxConnections = 64;
// Requests with larger headers or bodies fail to parse, and their session closes.
constexpr size_t kMaxHeader = 8 * 1024;
constexpr size_t kMaxBody = 64 * 1024;

// %NONCE% is replaced by a fresh nonce for each page load, so only the page's own script runs.
const char kPagePolicy[] =
    "default-src 'none'; script-src 'nonce-%NONCE%'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

template <typename Body>
void CommonHeaders(http::response<Body>* res) {
  res->set(http::field::cache_control, "no-store");
  res->set("X-Content-Type-Options", "nosniff");
  res->set("Referrer-Policy", "no-referrer");
  res->set("X-Frame-Options", "DENY");
}

// Keep-alive follows the request, and prepare_payload sets the body's length.
Response Reply(const Request& req, http::status status, const char* type, std::string body) {
  Response res{status, req.version()};
  CommonHeaders(&res);
  res.set(http::field::content_type, type);
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

template <typename Name>
std::string Header(const Request& req, Name name) {
  auto it = req.find(name);
  return it == req.end() ? std::string() : std::string(it->value());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains from is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The head of the event stream's response: the events follow until either end closes.
std::string EventStreamHead() {
  // HTTP/1.1 headers only, with no length: the events that follow are the body, and connection
  // close tells the client it ends with the socket.
  http::response<http::empty_body> res{http::status::ok, 11};
  CommonHeaders(&res);
  res.set(http::field::content_type, "text/event-stream; charset=utf-8");
  res.set(http::field::connection, "close");
  std::ostringstream head;
  head << res.base();
  return head.str();
}

class Server;

// One open page's event stream: what waits to be sent to it, and the socket it goes out on.
class EventStream : public std::enable_shared_from_this<EventStream> {
 public:
  // Takes over a socket whose request asked for events; ticket keeps the connection counted while
  // the stream lives.
  EventStream(tcp::socket socket, Server* server, std::shared_ptr<void> ticket)
      : socket_(std::move(socket)),
        stuck_(socket_.get_executor()),
        server_(server),
        ticket_(std::move(ticket)) {}

  void Open(std::string first);
  void Send(const std::shared_ptr<const std::string>& text);
  void Close();
  bool closed() const { return closed_; }

 private:
  void WriteNext();
  void Watch();

  tcp::socket socket_;
  // Fires when one write has waited kStuckWrite; it closes the stream.
  asio::steady_timer stuck_;
  Server* server_;
  std::shared_ptr<void> ticket_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  // Bytes in queue_, checked against kMaxBacklog.
  size_t queued_ = 0;
  bool writing_ = false;
  // Set once an event is dropped; every later Send is dropped too until the queue drains.
  bool behind_ = false;
  bool closed_ = false;
  // Target of the reads that only detect the page going away.
  char ignored_[256];
};

// One connection's requests, until it asks for the event stream or closes.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Server* server, std::shared_ptr<void> ticket)
      : stream_(std::move(socket)), server_(server), ticket_(std::move(ticket)) {}
  void Read();

 private:
  void Handle(beast::error_code ec);
  void Write(Response res);
  void Close();

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  // Re-created for each request, since a parser handles one message.
  std::optional<http::request_parser<http::string_body>> parser_;
  Server* server_;
  std::shared_ptr<void> ticket_;
};

class Server {
 public:
  Server(SimPrinter* printer, ApplyOptions apply)
      : printer_(printer), apply_(std::move(apply)), model_(printer) {}
  bool Start(const WebOptions& options, std::string* error);
  void Stop();
  void SetLine(const std::string& line) {
    asio::post(io_, [this, line] { model_.set_line(line); });
  }
  const std::string& address() const { return address_; }
  int port() const { return guard_.port; }
  bool open_to_network() const { return guard_.any_host; }
  uint64_t dropped() const { return dropped_; }

  // For the sessions and streams, on the page's thread.
  // The answer to a request; *events when it asks for the event stream instead.
  Response Handle(const Request& req, bool* events);
  void OpenEvents(tcp::socket socket, std::shared_ptr<void> ticket);
  std::string Snapshot() { return model_.Snapshot(); }
  void Dropped() { ++dropped_; }

 private:
  bool Listen(const WebOptions& options, std::string* error);
  void Accept();
  void ArmFlush();
  void Flush();
  Response Page(const Request& req) const;
  Response Roll(const Request& req) const;
  Response Faults(const Request& req);

  SimPrinter* printer_;
  ApplyOptions apply_;
  // The concurrency hint 1 matches the single thread that runs it.
  asio::io_context io_{1};
  // Keeps run from returning while nothing is pending; Stop stops the context directly.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  tcp::acceptor acceptor_{io_};
  asio::steady_timer retry_{io_};
  asio::steady_timer flush_timer_{io_};
  bool flush_armed_ = false;
  std::shared_ptr<EventHub> hub_ = std::make_shared<EventHub>();
  PageModel model_;
  PageGuard guard_;
  std::string address_;
  // Every open connection holds a copy: its count is the number of connections.
  std::shared_ptr<void> ticket_ = std::make_shared<int>(0);
  std::vector<std::shared_ptr<EventStream>> streams_;
  std::atomic<uint64_t> dropped_{0};
  bool running_ = false;
  WorkerThread thread_;
};

// Watching starts first, so a page that leaves during the first write is noticed.
void EventStream::Open(std::string first) {
  Watch();
  Send(std::make_shared<const std::string>(std::move(first)));
}

void EventStream::Send(const std::shared_ptr<const std::string>& text) {
  if (closed_) return;
  // What comes to an empty queue always goes, however large (the whole state may pass the limit).
  if (behind_ || (!queue_.empty() && queued_ + text->size() > kMaxBacklog)) {
    behind_ = true;
    server_->Dropped();
    return;
  }
  queue_.push_back(text);
  queued_ += text->size();
  // writing_ keeps a single async_write in flight; its completion starts the next one.
  if (!writing_) WriteNext();
}

void EventStream::WriteNext() {
  // The lost events are replaced by one snapshot, made when the queue is empty.
  if (queue_.empty() && behind_) {
    // Read up at last: the events it lost come back as the whole state.
    behind_ = false;
    auto state = std::make_shared<const std::string>(server_->Snapshot());
    queue_.push_back(state);
    queued_ += state->size();
  }
  writing_ = !queue_.empty();
  if (!writing_ || closed_) return;
  // Each write gets its own 60-second limit; the completion cancels it.
  stuck_.expires_after(kStuckWrite);
  stuck_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->Close();
  });
  asio::async_write(socket_, asio::buffer(*queue_.front()),
                    [self = shared_from_this()](beast::error_code ec, size_t) {
                      self->stuck_.cancel();
                      // Close has cleared the queue, so front must not be touched after it.
                      if (ec || self->closed_) return self->Close();
                      self->queued_ -= self->queue_.front()->size();
                      self->queue_.pop_front();
                      self->WriteNext();
                    });
}

// The page sends nothing on its stream: a read ends only when it goes away.
void EventStream::Watch() {
  // Any read error, end of stream included, closes the stream.
  socket_.async_read_some(asio::buffer(ignored_),
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                            if (ec) return self->Close();
                            self->Watch();
                          });
}

void EventStream::Close() {
  // Close is called from several handlers and the timer, so later calls do nothing.
  if (closed_) return;
  closed_ = true;
  queue_.clear();
  queued_ = 0;
  beast::error_code ignored;
  stuck_.cancel();
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

void HttpSession::Read() {
  // buffer_ is kept across requests, so bytes already read of a pipelined next request are not
  // lost.
  parser_.emplace();
  parser_->header_limit(kMaxHeader);
  parser_->body_limit(kMaxBody);
  stream_.expires_after(kRequestTime);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code ec, size_t) { self->Handle(ec); });
}

void HttpSession::Handle(beast::error_code ec) {
  if (ec) return Close();
  bool events = false;
  Response res = server_->Handle(parser_->get(), &events);
  if (events) {
    // The timeout must stop before the socket leaves the tcp_stream, so it cannot close the event
    // stream later.
    stream_.expires_never();
    // The ticket moves to the stream, so the connection stays counted.
    server_->OpenEvents(stream_.release_socket(), std::move(ticket_));
    return;
  }
  Write(std::move(res));
}

void HttpSession::Write(Response res) {
  // The response lives in a shared_ptr held by the handler, so it outlives async_write.
  auto shared = std::make_shared<Response>(std::move(res));
  stream_.expires_after(kRequestTime);
  http::async_write(stream_, *shared,
                    [self = shared_from_this(), shared](beast::error_code ec, size_t) {
                      // After a response without keep-alive the connection closes; otherwise the
                      // next request is read.
                      if (ec || !shared->keep_alive()) return self->Close();
                      self->Read();
                    });
}

void HttpSession::Close() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.close();
}

// Only the first resolved address is used.
bool Server::Listen(const WebOptions& options, std::string* error) {
  beast::error_code ec;
  tcp::resolver resolver(io_);
  const auto found =
      resolver.resolve(options.host, std::to_string(options.port), tcp::resolver::passive, ec);
  if (ec || found.empty()) {
    *error = "--web " + options.host + ": " + (ec ? ec.message() : "no address");
    return false;
  }
  const tcp::endpoint at = found.begin()->endpoint();
  const bool loopback = at.address().is_loopback();
  // A non-loopback address is refused unless the options allow it.
  if (!loopback && !options.any) {
    *error = "--web " + options.host +
             " is not a loopback address; --web-any allows it (anyone "
             "who reaches the page with its address can change the printer's behaviour)";
    return false;
  }
  acceptor_.open(at.protocol(), ec);
  // Each step runs only if the previous one left ec clear, and one message covers them all.
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(at, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "cannot serve the page on " + options.host + ":" + std::to_string(options.port) +
             ": " + ec.message();
    return false;
  }
  // The bound port is read back, so port 0 gives the one the system picked.
  guard_.port = acceptor_.local_endpoint().port();
  guard_.any_host = !loopback;
  guard_.token = NewToken();
  std::string host = at.address().to_string();
  // A wildcard address cannot be browsed to, so the link names loopback of the same family.
  if (at.address().is_unspecified()) host = at.address().is_v6() ? "::1" : "127.0.0.1";
  // IPv6 literals need brackets in a URL.
  if (at.address().is_v6()) host = "[" + host + "]";
  address_ = "http://" + host + ":" + std::to_string(guard_.port) + "/?token=" + guard_.token;
  return true;
}

bool Server::Start(const WebOptions& options, std::string* error) {
  if (!Listen(options, error)) return false;
  // Runs on the printer's thread under the hub's lock, so it only posts; ArmFlush then runs on the
  // page's thread.
  hub_->SetWake([this] { asio::post(io_, [this] { ArmFlush(); }); });
  printer_->SetObserver(hub_);
  work_.emplace(asio::make_work_guard(io_));
  Accept();
  running_ = true;
  // An exception escaping a handler is printed, and run resumes; the loop ends only when run
  // returns normally.
  thread_.Start([this] {
    for (;;) {
      try {
        io_.run();
        return;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "ecfsim: the page: %s\n", e.what());
      }
    }
  });
  return true;
}

void Server::Stop() {
  if (!running_) return;
  running_ = false;
  // Detach comes first so no wake posts into a context that is stopping, and no frames pile up.
  hub_->Detach();
  printer_->SetObserver(nullptr);
  // Once the thread has joined, no handler runs, so the streams can be closed from here.
  io_.stop();
  thread_.Join();
  beast::error_code ignored;
  acceptor_.close(ignored);
  for (auto& stream : streams_) stream->Close();
  streams_.clear();
}

void Server::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    // operation_aborted comes when the acceptor is closed: no new accept is started.
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or the like: try again a little later rather than spin.
      retry_.expires_after(std::chrono::milliseconds(100));
      retry_.async_wait([this](beast::error_code e) {
        if (!e) Accept();
      });
      return;
    }
    // A connection over the limit is not served; its socket is destroyed at the end of the
    // handler, which closes it.
    if (ticket_.use_count() <= kMaxConnections) {
      std::make_shared<HttpSession>(std::move(socket), this, ticket_)->Read();
    }
    Accept();
  });
}

void Server::ArmFlush() {
  // Wakes and fault posts within one batch share one timer.
  if (flush_armed_) return;
  flush_armed_ = true;
  flush_timer_.expires_after(kBatch);
  flush_timer_.async_wait([this](beast::error_code ec) {
    // Cleared even on cancel, so the next wake can arm again.
    flush_armed_ = false;
    if (!ec) Flush();
  });
}

void Server::Flush() {
  std::string events;
  // Frames go to the model even with no page open, so the frame list and roll stay complete.
  for (const FrameEvent& e : hub_->Take()) events += model_.Frame(e);
  streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                [](const std::shared_ptr<EventStream>& s) { return s->closed(); }),
                 streams_.end());
  // memory_ and behaviours_ stay as last sent, and a new page gets the current panels from its
  // snapshot.
  if (streams_.empty()) return;  // the panels are made afresh for the next page that opens
  events += model_.ChangedPanels();
  if (events.empty()) return;
  // One shared copy is given to every stream, and each queues it by pointer.
  const auto text = std::make_shared<const std::string>(std::move(events));
  for (const auto& stream : streams_) stream->Send(text);
}

void Server::OpenEvents(tcp::socket socket, std::shared_ptr<void> ticket) {
  auto stream = std::make_shared<EventStream>(std::move(socket), this, std::move(ticket));
  streams_.push_back(stream);
  // A page that lost its stream tries again after a second.
  stream->Open(EventStreamHead() + "retry: 1000\n\n" + model_.Snapshot());
}

Response Server::Page(const Request& req) const {
  // A new nonce per page load goes into both the HTML and its policy header.
  const std::string nonce = NewToken();
  Response res = Reply(req, http::status::ok, "text/html; charset=utf-8",
                       ReplaceAll(std::string(kPageHtml, kPageHtmlSize), "%NONCE%", nonce));
  res.set("Content-Security-Policy", ReplaceAll(kPagePolicy, "%NONCE%", nonce));
  return res;
}

Response Server::Roll(const Request& req) const {
  Response res = Reply(req, http::status::ok, "text/plain; charset=utf-8", model_.roll_text());
  // Served as a file download rather than shown.
  res.set(http::field::content_disposition, "attachment; filename=\"roll.txt\"");
  return res;
}

Response Server::Faults(const Request& req) {
  const std::string type = Header(req, http::field::content_type);
  Form form;
  // The message stands when the type is wrong; ApplyFaultForm writes its own when it fails.
  std::string error = "the form is not application/x-www-form-urlencoded";
  // rfind at position 0 is a prefix test, so a type with "; charset=..." still passes.
  const bool done = type.rfind("application/x-www-form-urlencoded", 0) == 0 &&
                    ParseForm(req.body(), &form) && ApplyFaultForm(form, printer_, apply_, &error);
  // Runs after every post, so open pages get the faults panel within one batch.
  ArmFlush();  // the faults panel of every page shows the change
  if (!done) {
    return Reply(req, http::status::bad_request, "application/json",
                 "{\"error\":" + JsonQuoted(error) + "}");
  }
  return Reply(req, http::status::ok, "application/json", "{\"ok\":true}");
}

Response Server::Handle(const Request& req, bool* events) {
  const std::string target(req.target());
  // Checked before routing, so even unknown paths need a passing request.
  const Refusal refusal =
      CheckRequest(guard_, Header(req, http::field::host), Header(req, http::field::origin),
                   Header(req, "Sec-Fetch-Site"), target);
  if (refusal != Refusal::kNone) {
    return Reply(req, http::status::forbidden, "text/plain; charset=utf-8",
                 std::string("403 Forbidden: ") + RefusalText(refusal) + "\n");
  }
  const std::string path = TargetPath(target);
  const bool get = req.method() == http::verb::get;
  if (path == "/" && get) return Page(req);
  if (path == "/roll" && get) return Roll(req);
  if (path == "/events" && get) {
    *events = true;
    return Response();
  }
  if (path == "/faults" && req.method() == http::verb::post) return Faults(req);
  // Known paths with another method get 405; all others get 404.
  if (path == "/" || path == "/roll" || path == "/events" || path == "/faults") {
    return Reply(req, http::status::method_not_allowed, "text/plain", "405 Method Not Allowed\n");
  }
  return Reply(req, http::status::not_found, "text/plain", "404 Not Found\n");
}

}  // namespace

// Keeps asio and Beast types inside this file.
struct PageServer::Impl {
  Impl(SimPrinter* printer, ApplyOptions apply) : server(printer, std::move(apply)) {}
  Server server;
};

PageServer::PageServer(SimPrinter* printer, ApplyOptions apply_options)
    : impl_(std::make_unique<Impl>(printer, std::move(apply_options))) {}

// Stops the server before it is destroyed; Stop does nothing when it is not running.
PageServer::~PageServer() { Stop(); }

bool PageServer::Start(const WebOptions& options, std::string* error) {
  return impl_->server.Start(options, error);
}

void PageServer::Stop() { impl_->server.Stop(); }

void PageServer::SetLine(const std::string& line) { impl_->server.SetLine(line); }

std::string PageServer::Address() const { return impl_->server.address(); }

int PageServer::port() const { return impl_->server.port(); }

bool PageServer::open_to_network() const { return impl_->server.open_to_network(); }

uint64_t PageServer::events_dropped() const { return impl_->server.dropped(); }

}  // namespace ecfsim::web
