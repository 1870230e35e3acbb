// The simulated printer's line on a TCP port, as a serial device server offers a printer: one
// terminal at a time, raw or Telnet with the COM port option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"
#include "net/port_entry.h"
#include "sim_printer.h"
#include "tcp_line.h"
#include "test_line.h"

namespace {

const std::string kStatusFrame = "\x1b"
                                 "f00";

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// IAC SB COM-PORT command value IAC SE.
std::string ComPort(int command, const std::string& value) {
  return Bytes({255, 250, 44, command}) + value + Bytes({255, 240});
}

class Listening : public ::testing::Test {
 protected:
  void Start(bool rfc2217) {
    ecfsim::ListenOptions options;
    options.port = 0;
    options.rfc2217 = rfc2217;
    printer.Listen(options);
    std::string error;
    ASSERT_TRUE(printer.Start(&error)) << error;
    where = printer.device_path();
  }

  ecfsim::SimPrinter printer;
  std::string where;
};

TEST_F(Listening, OneTerminalAtATimeTheNextTakesTheLineOnceTheFirstLeaves) {
  Start(false);
  ASSERT_EQ(where.rfind("tcp://127.0.0.1:", 0), 0u) << where;
  printer.SetStatus("00", 0x25);
  ::testing::internal::CaptureStderr();
  {
    simtest::TestLine first(where);
    ASSERT_TRUE(first.Send(kStatusFrame));
    ASSERT_EQ(first.Read(1), "\x25");
    // Another terminal while the first holds the line: the device server's busy answer.
    simtest::TestLine second(where);
    ASSERT_TRUE(second.Send(kStatusFrame));
    EXPECT_EQ(second.Read(100), ecfsim::TcpLine::kBusyText);
    EXPECT_TRUE(second.HungUp(3000));
    ASSERT_TRUE(first.Send(kStatusFrame));
    EXPECT_EQ(first.Read(1), "\x25");
  }
  // The console says so, since the program turned away gets only a result code from its driver.
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("ecfsim: a second terminal (127.0.0.1:"), std::string::npos) << console;
  EXPECT_NE(console.find(") was turned away with \"Port already in use\": the terminal at "
                         "127.0.0.1:"),
            std::string::npos)
      << console;
  // Connecting again at once after a hang-up, as the driver does at every command.
  for (int i = 0; i < 5; ++i) {
    simtest::TestLine next(where);
    ASSERT_TRUE(next.Send(kStatusFrame));
    EXPECT_EQ(next.Read(1), "\x25") << i;
  }
  EXPECT_EQ(printer.FrameCount(), 7u);  // the turned-away terminal's frame is not among them
}

TEST_F(Listening, Rfc2217AgreesAcknowledgesTheLineAndEscapesByte255) {
  Start(true);
  ASSERT_EQ(where.rfind("rfc2217://127.0.0.1:", 0), 0u) << where;
  printer.SetStatus("00", 255);
  simtest::TestLine line(where);
  // The driver's greeting, line settings, flow switch and purge; an unknown option is refused.
  ASSERT_TRUE(line.Send(Bytes({255, 251, 0, 255, 253, 0, 255, 251, 44, 255, 251, 3}) +
                        ComPort(1, Bytes({0, 0, 37, 128})) + ComPort(2, "\x08") +
                        ComPort(3, "\x01") + ComPort(4, "\x01") + ComPort(5, "\x03") +
                        ComPort(12, "\x03")));
  const std::string expected = Bytes({255, 253, 0, 255, 251, 0, 255, 253, 44, 255, 254, 3}) +
                               ComPort(101, Bytes({0, 0, 37, 128})) + ComPort(102, "\x08") +
                               ComPort(103, "\x01") + ComPort(104, "\x01") + ComPort(105, "\x03") +
                               ComPort(112, "\x03");
  EXPECT_EQ(line.Read(expected.size()), expected);
  // A status byte of 255 goes out doubled; the frame's own bytes arrive as sent.
  ASSERT_TRUE(line.Send(kStatusFrame));
  EXPECT_EQ(line.Read(2), Bytes({255, 255}));
  EXPECT_EQ(printer.Frames(), std::vector<std::string>{kStatusFrame});
}

// Whatever code a terminal sends is acknowledged with code + 100 in a stream the terminal can
// read: 155 gives 255, doubled, and the frame after it is answered as ever.
TEST_F(Listening, Rfc2217AcknowledgesAnyCodeInAWholeStream) {
  Start(true);
  printer.SetStatus("00", 0x25);
  simtest::TestLine line(where);
  ASSERT_TRUE(line.Send(ComPort(155, "\x01") + kStatusFrame));
  const std::string expected = Bytes({255, 250, 44, 255, 255, 1, 255, 240, 0x25});
  EXPECT_EQ(line.Read(expected.size()), expected);
}

TEST_F(Listening, Rfc2217AtAnotherSpeedOrFramingIsNoiseThePrinterIgnores) {
  Start(true);
  simtest::TestLine line(where);
  printer.SetStatus("00", 0x25);
  const std::vector<std::pair<int, std::string>> wrong = {
      {1, Bytes({0, 0, 75, 0})},  // 19200 baud
      {2, "\x07"},                // 7 data bits
      {3, "\x03"},                // even parity
      {4, "\x02"},                // two stop bits
  };
  // What the console says for each, in words.
  const char* const said[] = {"19200 baud, 8 data bits, no parity, 1 stop bit",
                              "9600 baud, 7 data bits, no parity, 1 stop bit",
                              "9600 baud, 8 data bits, even parity, 1 stop bit",
                              "9600 baud, 8 data bits, no parity, 2 stop bits"};
  const std::vector<std::pair<int, std::string>> right = {
      {1, Bytes({0, 0, 37, 128})}, {2, "\x08"}, {3, "\x01"}, {4, "\x01"}};
  for (size_t i = 0; i < wrong.size(); ++i) {
    const std::string ack = ComPort(wrong[i].first + 100, wrong[i].second);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(line.Send(ComPort(wrong[i].first, wrong[i].second) + kStatusFrame));
    EXPECT_EQ(line.Read(ack.size() + 1, 3000, 300), ack) << i;  // acknowledged, not answered
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("ecfsim: the terminal set the line to ") + said[i] +
                  "; the printer runs at 9600 baud, 8 data bits, no parity, 1 stop bit and takes "
                  "nothing until it is set back\n");
    const std::string back = ComPort(right[i].first + 100, right[i].second);
    ASSERT_TRUE(line.Send(ComPort(right[i].first, right[i].second) + kStatusFrame));
    EXPECT_EQ(line.Read(back.size() + 1), back + "\x25") << i;
  }
  EXPECT_EQ(printer.FrameCount(), wrong.size());
}

// On the IPv6 loopback address: the line says where in brackets, and a terminal that reads that
// entry as the driver does reaches the printer, raw and through Telnet.
TEST(ListenOnIpv6, TheLineIsAnEntryInBracketsThatATerminalReaches) {
  for (bool rfc2217 : {false, true}) {
    ecfsim::ListenOptions options;
    options.host = "::1";
    options.port = 0;
    options.rfc2217 = rfc2217;
    ecfsim::SimPrinter v6;
    v6.Listen(options);
    std::string error;
    if (!v6.Start(&error)) GTEST_SKIP() << "no IPv6 loopback here: " << error;
    const std::string where = v6.device_path();
    ASSERT_EQ(where.rfind(rfc2217 ? "rfc2217://[::1]:" : "tcp://[::1]:", 0), 0u) << where;
    v6.SetStatus("00", 0x25);
    simtest::TestLine line(where);
    ASSERT_TRUE(line.ok()) << where;
    const std::string hello = rfc2217 ? Bytes({255, 251, 44}) : "";
    ASSERT_TRUE(line.Send(hello + kStatusFrame));
    const std::string reply = line.Read(64);
    ASSERT_FALSE(reply.empty()) << where;
    EXPECT_EQ(reply.back(), '\x25') << where;
    EXPECT_EQ(v6.FrameCount(), 1u) << where;
  }
}

// A port another program listens on: the reason in words, for the person starting the printer.
TEST_F(Listening, APortTakenByAnotherProgramIsRefusedInWords) {
  Start(false);
  tamrisk::PortTarget target;
  ASSERT_TRUE(tamrisk::ParsePortTarget(where.c_str(), &target, nullptr)) << where;
  const std::string port = std::to_string(target.port);
  ecfsim::SimPrinter second;
  ecfsim::ListenOptions options;
  options.port = std::stoi(port);
  second.Listen(options);
  std::string error;
  EXPECT_FALSE(second.Start(&error));
  EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + port + ": another program listens on that port");
}

TEST(ListenAddress, ParsesHostAndPortAndRefusesAnAddressBeyondThisMachine) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"4001", true, "127.0.0.1", 4001},
      {"0", true, "127.0.0.1", 0},
      {"localhost:4001", true, "localhost", 4001},
      {"[::1]:4001", true, "::1", 4001},
      {"127.0.0.2:65535", true, "127.0.0.2", 65535},
      {"65536", false, "", 0},
      {"::1:4001", false, "", 0},
      {":4001", false, "", 0},
      {"host:", false, "", 0},
      {"40x1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host = "127.0.0.1";
    int port = -1;
    EXPECT_EQ(ecfsim::ParseListenAddress(c.text, &host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  // Not a loopback address: refused before anything listens, and the message says what allows it.
  for (const char* host : {"0.0.0.0", "192.0.2.1", "::"}) {
    ecfsim::SimPrinter printer;
    ecfsim::ListenOptions options;
    options.host = host;
    options.port = 0;
    printer.Listen(options);
    std::string error;
    EXPECT_FALSE(printer.Start(&error)) << host;
    EXPECT_NE(error.find("--listen-any"), std::string::npos) << error;
  }
  // The options that shape the line go with --listen.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--listen-rfc2217"}, {"--listen-any"}, {"--listen", "x:"}}) {
    ecfsim::SimPrinter printer;
    ecfsim::CliOptions options;
    std::string error;
    EXPECT_FALSE(ecfsim::ParseCommandLine(args, &printer, &options, &error)) << args[0];
  }
}

}  // namespace
