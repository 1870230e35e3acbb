// The page's server as a browser and others reach it: the page and its events with the token,
// refusals without it or from elsewhere, faults set while frames come, and a page that stops
// reading, which loses events while the printer answers on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fiscal_test_support.h"
#include "page_server.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

using simtest::BuildFrame;
using simtest::TestLine;

// A connection to the page's port that sends raw requests and reads what comes back.
class Client {
 public:
  explicit Client(int port, int receive_buffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receive_buffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Send(const std::string& text) { (void)!write(fd_, text.data(), text.size()); }
  // Reads until `until` is in what came, the other end closes, or timeout_ms pass.
  std::string ReadUntil(const std::string& until, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got_.find(until) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[65536];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      got_.append(buffer, static_cast<size_t>(n));
    }
    return got_;
  }

 private:
  int fd_ = -1;
  std::string got_;
};

std::string Get(const std::string& target, int port, const std::string& extra = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: close\r\n" + extra + "\r\n";
}

std::string Post(const std::string& target, int port, const std::string& body,
                 const std::string& extra = "") {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ecfsim::web::WebOptions options;
    options.port = 0;
    ASSERT_TRUE(page_.Start(options, &error)) << error;
    ASSERT_TRUE(printer_.Start(&error)) << error;
    page_.SetLine(printer_.device_path());
    const std::string address = page_.Address();
    token_ = address.substr(address.find("token=") + 6);
    port_ = page_.port();
  }

  std::string Ask(const std::string& request) {
    Client client(port_);
    EXPECT_TRUE(client.ok());
    client.Send(request);
    return client.ReadUntil("\r\n\r\n\x7f");  // to the end of the connection
  }

  std::string Exchange(const std::string& frame, int first_ms = 3000) {
    TestLine line(printer_.device_path());
    EXPECT_TRUE(line.Send(frame));
    return line.Read(64, first_ms, 50);
  }

  ecfsim::SimPrinter printer_;
  ecfsim::web::PageServer page_{&printer_, nullptr};
  std::string token_;
  int port_ = 0;
};

TEST_F(PageServerTest, ServesThePageWithTheTokenOnly) {
  EXPECT_EQ(page_.Address(), "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_);
  const std::string page = Ask(Get("/?token=" + token_, port_));
  EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << page.substr(0, 200);
  EXPECT_NE(page.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  EXPECT_NE(page.find("X-Frame-Options: DENY"), std::string::npos);
  // The script runs under the policy's nonce, which is new for every page served.
  const size_t at = page.find("script-src 'nonce-");
  ASSERT_NE(at, std::string::npos);
  const std::string nonce = page.substr(at + 18, 32);
  EXPECT_NE(page.find("<script nonce=\"" + nonce + "\">"), std::string::npos);
  EXPECT_EQ(page.find("%NONCE%"), std::string::npos);
  EXPECT_EQ(Ask(Get("/?token=" + token_, port_)).find(nonce), std::string::npos);

  for (const std::string& refused :
       {Get("/", port_), Get("/?token=" + token_.substr(0, 31), port_), Get("/events", port_),
        Get("/roll", port_), Post("/faults", port_, "action=paper-out&on=1")}) {
    EXPECT_EQ(Ask(refused).rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << refused;
  }
  const std::string other_host = "GET /?token=" + token_ +
                                 " HTTP/1.1\r\nHost: evil.example:" + std::to_string(port_) +
                                 "\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(Ask(other_host).rfind("HTTP/1.1 403", 0), 0u);
  EXPECT_EQ(Ask(Get("/nothing?token=" + token_, port_)).rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_EQ(Ask(Post("/?token=" + token_, port_, "")).rfind("HTTP/1.1 405", 0), 0u);
}

TEST_F(PageServerTest, OtherOriginsCannotSetFaults) {
  const std::string body = "action=paper-out&on=1";
  const std::string target = "/faults?token=" + token_;
  EXPECT_EQ(
      Ask(Post(target, port_, body, "Origin: http://evil.example\r\n")).rfind("HTTP/1.1 403", 0),
      0u);
  EXPECT_EQ(Ask(Post(target, port_, body, "Origin: null\r\n")).rfind("HTTP/1.1 403", 0), 0u);
  EXPECT_EQ(
      Ask(Post(target, port_, body, "Sec-Fetch-Site: cross-site\r\n")).rfind("HTTP/1.1 403", 0),
      0u);
  EXPECT_FALSE(printer_.CurrentBehaviours().paper_out);
  EXPECT_EQ(Exchange("\x1b"
                     "f00"),
            "!");

  const std::string own = "Origin: http://127.0.0.1:" + std::to_string(port_) + "\r\n";
  EXPECT_EQ(Ask(Post(target, port_, body, own)).rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_TRUE(printer_.CurrentBehaviours().paper_out);
  EXPECT_EQ(Exchange("\x1b"
                     "f00"),
            "X");
  const std::string bad = Ask(Post(target, port_, "action=delay&ms=x", own));
  EXPECT_EQ(bad.rfind("HTTP/1.1 400", 0), 0u);
  EXPECT_NE(bad.find("{\"error\":\"bad values for delay\"}"), std::string::npos) << bad;
}

// An open page gets the whole state, then each frame and its roll, and the faults panel when the
// faults change.
TEST_F(PageServerTest, EventsFollowTheFramesAndTheFaults) {
  Exchange(BuildFrame("05", {"789", "ARROZ", "1,000", "23,90", "T1", "UN", "0"}));
  Client events(port_);
  events.Send(Get("/events?token=" + token_, port_));
  const std::string start = events.ReadUntil("\n\n", 5000);
  EXPECT_EQ(start.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << start;
  EXPECT_NE(start.find("Content-Type: text/event-stream"), std::string::npos) << start;
  std::string got = events.ReadUntil("ITEM 789 ARROZ");
  EXPECT_NE(got.find("event: state\ndata: {\"mode\":\"plain\",\"line\":\"/dev/pts/"),
            std::string::npos)
      << got.substr(0, 600);

  EXPECT_EQ(Exchange(BuildFrame("09", {"OBRIGADO"})), "!");
  got = events.ReadUntil("RECEIPT CLOSED OBRIGADO");
  const size_t frame = got.find("event: frame\ndata: {\"seq\":2,");
  ASSERT_NE(frame, std::string::npos) << got;
  EXPECT_NE(got.find("\"roll\":[\"RECEIPT CLOSED OBRIGADO\"],\"cut\":true", frame),
            std::string::npos);

  // Two frames without an answer: after the first, the faults panel shows the one left.
  printer_.SetSilent(ecfsim::SimPrinter::kAnyCode, 2);
  EXPECT_EQ(Exchange("\x1b"
                     "f00",
                     300),
            "");
  got = events.ReadUntil("no answer: the printer kept silent");
  EXPECT_NE(got.find("event: faults\ndata: {\"paper_out\":false,\"printer_error\":false,"
                     "\"silent\":[{\"code\":\"any\",\"frames\":1}]"),
            std::string::npos)
      << got;

  // The roll as the page shows it, to be saved.
  const std::string roll = Ask(Get("/roll?token=" + token_, port_));
  EXPECT_NE(roll.find("Content-Disposition: attachment; filename=\"roll.txt\""), std::string::npos);
  EXPECT_NE(roll.find("\r\n\r\nITEM 789 ARROZ 1,000 x 23,90 T1\nRECEIPT CLOSED OBRIGADO\n- - -"),
            std::string::npos)
      << roll;
}

// A page that opens gets the state as it is, and the pages open before it are still told of what
// changed since they last heard.
TEST_F(PageServerTest, APageOpenedLaterLeavesTheOthersTheirChanges) {
  Client first(port_);
  first.Send(Get("/events?token=" + token_, port_));
  ASSERT_NE(first.ReadUntil("\"paper_out\":false").find("event: state"), std::string::npos);
  printer_.SetPaperOut(true);
  Client second(port_);
  second.Send(Get("/events?token=" + token_, port_));
  EXPECT_NE(second.ReadUntil("\"paper_out\":true").find("\"paper_out\":true"), std::string::npos);
  EXPECT_EQ(Exchange("\x1b"
                     "f00"),
            "X");
  EXPECT_NE(first.ReadUntil("\"paper_out\":true").find("event: faults\ndata: {\"paper_out\":true"),
            std::string::npos);
}

// A page whose browser stops reading: the printer answers every frame as fast as without it, the
// page loses the events it cannot take, and another page is still served.
TEST_F(PageServerTest, APageThatStopsReadingDoesNotHoldThePrinter) {
  Client stuck(port_, 4096);
  stuck.Send(Get("/events?token=" + token_, port_));
  ASSERT_NE(stuck.ReadUntil("event: state").find("event: state"), std::string::npos);
  // Raw commands of some 2 KB: each echoes back and prints, so every event is about 6 KB.
  const std::string text(2000, 'x');
  const std::string raw = "\x1b"
                          "f60" +
                          std::string("2000") + text;
  TestLine line(printer_.device_path());
  ASSERT_TRUE(line.ok());
  int answered = 0;
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(line.Send(raw));
    if (line.Read(2000 + 4, 5000, 200).size() == 2004) ++answered;
  }
  EXPECT_EQ(answered, 1500);
  Client fresh(port_);
  fresh.Send(Get("/events?token=" + token_, port_));
  const std::string state = fresh.ReadUntil("\"seq\":1500");
  EXPECT_NE(state.find("\"seq\":1500"), std::string::npos) << state.size();
  EXPECT_GT(page_.events_dropped(), 0u);  // by the page that stopped reading
}

TEST(PageServerStartTest, RefusesANetworkAddressUnlessAllowed) {
  ecfsim::SimPrinter printer;
  ecfsim::web::PageServer page(&printer, nullptr);
  ecfsim::web::WebOptions options;
  options.host = "0.0.0.0";
  options.port = 0;
  std::string error;
  EXPECT_FALSE(page.Start(options, &error));
  EXPECT_NE(error.find("not a loopback address; --web-any allows it"), std::string::npos) << error;
  options.any = true;
  ASSERT_TRUE(page.Start(options, &error)) << error;
  EXPECT_TRUE(page.open_to_network());
  EXPECT_EQ(page.Address().rfind("http://127.0.0.1:", 0), 0u) << page.Address();
}

}  // namespace
