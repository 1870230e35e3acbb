// A point-of-sale program through the port map to the simulated printer listening on a TCP port
// (ecfsim --listen), raw and RFC 2217: the same results, frames, roll and capture as over the
// pseudo-terminal; and a second terminal gets what ser2net gives it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e_fixture.h"
#include "fiscal_status.h"
#include "net/telnet_codec.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

constexpr int64_t kMonday = 1797242400;  // 14/12/2026 10:00:00 on the host's local clock

// Holds the printer's line as another terminal does: connected, and answered once, so the
// server has surely given it the port.
class OtherTerminal {
 public:
  OtherTerminal(int port, bool rfc2217) : fd_(ConnectTo(port)) {
    if (fd_ < 0) return;
    std::string hello;
    if (rfc2217) hello.assign("\xff\xfb\x2c\xff\xfb\x00\xff\xfd\x00", 9);
    hello += "\x1b"
             "f00";  // the status frame
    if (write(fd_, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size())) return;
    // Up to the status byte: Telnet answers first, then one data byte.
    timeval wait{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    telnet::Decoder decoder;
    unsigned char b = 0;
    while (read(fd_, &b, 1) == 1) {
      if (!rfc2217 || decoder.Take(b) == telnet::Event::kData) break;
    }
    answered_ = b == '!';
  }
  ~OtherTerminal() {
    if (fd_ >= 0) close(fd_);
  }
  bool answered() const { return answered_; }

 private:
  int fd_;
  bool answered_ = false;
};

// What one run gives: results, register texts, frames, roll and capture.
struct Outcome {
  std::vector<int> results;
  std::vector<std::string> registers;
  std::vector<std::string> frames;
  std::string roll;
  std::string capture;
};

class ThroughListen : public DriverOnPty {
 protected:
  // A new fiscal printer on the line given (port -1: the pseudo-terminal), on a fixed clock.
  void Restart(int port, bool rfc2217) {
    ecf_FinalizaDLL();
    printer.Stop();
    ecfsim::ListenOptions options;
    options.port = port;
    options.rfc2217 = rfc2217;
    printer.Listen(options);
    std::string error;
    ASSERT_TRUE(printer.EnableFiscal("", &error, [] { return kMonday; })) << error;
    ASSERT_TRUE(printer.Start(&error)) << error;
    device = printer.device_path();
  }

  // The port map in settings.ini, as a technician writes it.
  void WriteMap(const std::string& lines) {
    std::ofstream(home + "/settings.ini", std::ios::binary)
        << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
        << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\n"
        << lines;
  }

  // A whole receipt with refusals, register reads, an X reading captured to a file and a Z.
  Outcome Drive(const std::string& name) {
    Outcome run;
    const size_t frames_before = printer.FrameCount();
    const size_t roll_before = printer.PaperRoll().size();
    const std::string capture = home + "/capture-" + std::to_string(++runs_) + ".txt";
    auto reg = [&run](const char* number) {
      char text[31] = {0};
      const int r = ecf_LeRegistrador(number, text);
      run.registers.push_back(text);
      return r;
    };
    run.results = {
        ecf_InicializaDLL(name.c_str()),
        ecf_FormaPagamento("1", "DINHEIRO"),
        ecf_CargaAliquota("1", "1800"),
        ecf_Pagamento("1", "DINHEIRO", "10,00"),  // no receipt yet
        ecf_VendaItem("789", "ARROZ", "1,000", "23,90", "T1", "UN", "0"),
        ecf_VendaItem("789", "FEIJAO \xff PRETO", "2,000", "8,49", "T3", "UN", "0"),
        ecf_VendaItem("789", "FEIJAO \xff PRETO", "2,000", "8,49", "T1", "UN", "0"),
        ecf_CancelaItem("3"),
        ecf_DescontoSubtotal("DESCONTO", "0,88"),
        ecf_Pagamento("1", "DINHEIRO", "30,00"),
        ecf_FechaCupom("OBRIGADO"),  // short
        ecf_Pagamento("1", "DINHEIRO", "20,00"),
        ecf_FechaCupom("OBRIGADO"),
        reg("001"),
        reg("002"),
        reg("021"),
        ecf_Velmora("EmiteLeituraX;", capture.c_str()),
        ecf_Relatorio_XZ("1"),
        reg("006"),
        ecf_EstadoImpressora(),
        ecf_FinalizaDLL(),
    };
    const std::vector<std::string> frames = printer.Frames();
    run.frames.assign(frames.begin() + static_cast<long>(frames_before), frames.end());
    run.roll = printer.PaperRoll().substr(roll_before);
    std::ifstream in(capture, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    run.capture = s.str();
    return run;
  }

  int runs_ = 0;
};

TEST_F(ThroughListen, AFiscalReceiptGoesAsOverThePseudoTerminal) {
  Restart(-1, false);
  const Outcome direct = Drive(device);
  ASSERT_EQ(direct.results.front(), ECF_OK);
  EXPECT_EQ(direct.results[5], ecfsim::kTaxRateNotLoaded);
  EXPECT_EQ(direct.registers[0], "001=00000000000000000000004088");
  ASSERT_NE(direct.roll.find("Z REPORT"), std::string::npos);
  for (bool rfc2217 : {false, true}) {
    Restart(0, rfc2217);
    ASSERT_EQ(device.rfind(rfc2217 ? "rfc2217://127.0.0.1:" : "tcp://127.0.0.1:", 0), 0u);
    WriteMap("COM9=" + device + "\n");
    const Outcome mapped = Drive("COM9");
    EXPECT_EQ(mapped.results, direct.results) << device;
    EXPECT_EQ(mapped.registers, direct.registers) << device;
    EXPECT_EQ(mapped.frames, direct.frames) << device;
    EXPECT_EQ(mapped.roll, direct.roll) << device;
    EXPECT_EQ(mapped.capture, direct.capture) << device;
  }
}

// An IPv6 address in the port map, in brackets: the driver reaches the printer on ::1 with both
// kinds of entry, held or not, as on 127.0.0.1.
TEST_F(ThroughListen, AnIpv6EntryReachesThePrinter) {
  for (bool rfc2217 : {false, true}) {
    ecf_FinalizaDLL();
    printer.Stop();
    ecfsim::ListenOptions options;
    options.host = "::1";
    options.port = 0;
    options.rfc2217 = rfc2217;
    printer.Listen(options);
    std::string error;
    if (!printer.Start(&error)) GTEST_SKIP() << "no IPv6 loopback here: " << error;
    device = printer.device_path();
    ASSERT_EQ(device.rfind(rfc2217 ? "rfc2217://[::1]:" : "tcp://[::1]:", 0), 0u) << device;
    EXPECT_GT(PortOf(device), 0) << device;
    for (const char* hold : {"", "?hold"}) {
      WriteMap("COM9=" + device + hold + "\n");
      const size_t frames = printer.FrameCount();
      EXPECT_EQ(ecf_InicializaDLL("COM9"), ECF_OK) << device << hold;
      EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << device << hold;
      EXPECT_EQ(ecf_AbreGaveta(), ECF_OK) << device << hold;
      EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK) << device << hold;
      EXPECT_EQ(printer.FrameCount(), frames + 2) << device << hold;
    }
  }
}

// ser2net in front of the pseudo-terminal and ecfsim listening itself, each with another terminal
// on the line: the driver gives the same results for both.
TEST_F(ThroughListen, ASecondTerminalIsTurnedAwayAsBySer2net) {
  if (access("/usr/sbin/ser2net", X_OK) != 0) GTEST_SKIP() << "ser2net is not installed";
  for (bool rfc2217 : {false, true}) {
    // ser2net on a free port in front of the pseudo-terminal.
    Restart(-1, false);
    const std::string pty = device;
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);
    const int ser2net_port = ntohs(a.sin_port);
    std::ofstream(home + "/ser2net.yaml")
        << "connection: &line\n"
        << "  accepter: " << (rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,"
        << ser2net_port << "\n"
        << "  connector: serialdev," << pty << ",9600n81,local\n";
    const pid_t server = fork();
    if (server == 0) {
      const std::string config = home + "/ser2net.yaml";
      const std::string pid_file = home + "/ser2net.pid";
      execl("/usr/sbin/ser2net", "ser2net", "-n", "-d", "-c", config.c_str(), "-P",
            pid_file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int up = -1;
    for (int i = 0; i < 100 && up < 0; ++i) {
      up = ConnectTo(ser2net_port);
      if (up < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(up, 0);
    close(up);

    std::vector<int> by_ser2net;
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the probe's line let go
      OtherTerminal other(ser2net_port, rfc2217);
      ASSERT_TRUE(other.answered()) << rfc2217;
      WriteMap(std::string("COM9=") + (rfc2217 ? "rfc2217" : "tcp") +
               "://127.0.0.1:" + std::to_string(ser2net_port) + "\n");
      by_ser2net = {ecf_InicializaDLL("COM9"), ecf_AbreGaveta(), ecf_FinalizaDLL()};
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    Restart(0, rfc2217);
    std::vector<int> by_ecfsim;
    {
      OtherTerminal other(PortOf(device), rfc2217);
      ASSERT_TRUE(other.answered()) << rfc2217;
      WriteMap("COM9=" + device + "\n");
      by_ecfsim = {ecf_InicializaDLL("COM9"), ecf_AbreGaveta(), ecf_FinalizaDLL()};
    }
    const char* mode = rfc2217 ? "rfc2217" : "raw";
    // Both servers answer a second terminal with their text and hang up at once. The driver finds
    // that at the open (3); on raw TCP, where the text may come after the open's short look, the
    // open succeeds and the drawer command reads the text and the hang-up, a failed read (11).
    const std::vector<int> refused_at_open = {ECF_PORT_OPEN_FAILED, ECF_NOT_OPEN, ECF_NOT_OPEN};
    const std::vector<int> refused_at_read = {ECF_OK, ECF_RX_ERROR, ECF_OK};
    for (const auto* results : {&by_ser2net, &by_ecfsim}) {
      EXPECT_TRUE(*results == refused_at_open || (!rfc2217 && *results == refused_at_read))
          << mode << (results == &by_ser2net ? " ser2net: " : " ecfsim: ") << (*results)[0] << " "
          << (*results)[1] << " " << (*results)[2];
    }
    // The other terminal gone, the line is the driver's.
    EXPECT_EQ(ecf_InicializaDLL("COM9"), ECF_OK);
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
    EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  }
}

}  // namespace
}  // namespace tamrisk::e2e
