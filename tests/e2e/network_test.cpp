// The driver through a real serial device server: Debian's ser2net on 127.0.0.1, in front of the
// simulated printer's pseudo-terminal, in raw TCP and in Telnet COM port (RFC 2217) mode, and a
// device name mapped to a long path. Each mapped name must give what the pseudo-terminal itself
// gives: the same frames, results, captured file and trace.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/driver_state.h"
#include "e2e_fixture.h"
#include "tamrisk.h"

namespace tamrisk::e2e {
namespace {

// A port on 127.0.0.1 that nothing listens on at the moment.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

class Ser2net : public DriverOnPty {
 protected:
  void SetUp() override {
    DriverOnPty::SetUp();
    if (access("/usr/sbin/ser2net", X_OK) != 0) GTEST_SKIP() << "ser2net is not installed";
    raw_port = FreePort();
    telnet_port = FreePort();
    // A long name for the pseudo-terminal, as /dev/serial/by-id gives a USB adapter.
    long_path = home + "/usb-Fabricante_Conversor_USB-Serial_0123456789-if00-port0";
    ASSERT_EQ(symlink(device.c_str(), long_path.c_str()), 0);
    std::ofstream(home + "/ser2net.yaml")
        << "connection: &raw\n"
        << "  accepter: tcp,127.0.0.1," << raw_port << "\n"
        << "  connector: serialdev," << device << ",9600n81,local\n"
        << "connection: &rfc2217\n"
        << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnet_port << "\n"
        << "  connector: serialdev," << device << ",9600n81,local\n";
    StartServer();
    WriteMap("COM5=tcp://127.0.0.1:" + std::to_string(raw_port) + "\nCOM6=rfc2217://127.0.0.1:" +
             std::to_string(telnet_port) + "\nCOM7=" + long_path + "\nCOM8=tcp://127.0.0.1:" +
             std::to_string(raw_port) + "?hold\nCOM9=rfc2217://127.0.0.1:" +
             std::to_string(telnet_port) + "?hold\n");
  }

  void TearDown() override {
    StopServer();
    DriverOnPty::TearDown();
  }

  void StartServer() {
    server = fork();
    if (server == 0) {
      const std::string config = home + "/ser2net.yaml";
      const std::string pid_file = home + "/ser2net.pid";
      execl("/usr/sbin/ser2net", "ser2net", "-n", "-d", "-c", config.c_str(), "-P",
            pid_file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once both ports take connections (a second at most on a quiet machine).
    for (int i = 0; i < 100; ++i) {
      const int a = ConnectTo(raw_port);
      const int b = a >= 0 ? ConnectTo(telnet_port) : -1;
      if (a >= 0) close(a);
      if (b >= 0) close(b);
      if (b >= 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The probes above held the line for a moment; let the server let it go.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  void StopServer() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = -1;
  }

  // The port map in settings.ini, as a technician writes it, with the trace switch on.
  void WriteMap(const std::string& lines) {
    std::ofstream(home + "/settings.ini", std::ios::binary)
        << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
        << "Gerar Log=1\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\n"
        << lines;
  }

  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  pid_t server = -1;
  int raw_port = 0;
  int telnet_port = 0;
  std::string long_path;
};

// What one run through a device name gives: results, frames, captured file and trace.
struct Outcome {
  std::vector<int> results;
  std::vector<std::string> frames;
  std::string capture;
  std::string trace;
};

const char kLayout[] = "[ITAU]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\n"
                       "Mensagem=1,40\nData=45,52,60\neSpacamento=12\n";

class Through : public Ser2net, public ::testing::WithParamInterface<const char*> {
 protected:
  Outcome Drive(const std::string& name) {
    Outcome run;
    const size_t trace_start = Trace().size();
    const size_t frame_start = printer.Frames().size();
    const std::string capture = home + "/velmora-" + name.substr(name.rfind('/') + 1) + ".txt";
    const std::string layout = home + "/cheques.ini";
    std::ofstream(layout) << kLayout;
    run.results = {
        ecf_InicializaDLL(name.c_str()),
        ecf_AbreGaveta(),
        ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0"),
        ecf_VendaItem("7891000200200", "FEIJAO \xff PRETO", "2,000", "8,49", "T1", "UN", "0"),
        ecf_Pagamento("1", "DINHEIRO", "50,00"),
        ecf_FechaCupom("OBRIGADO"),
        ecf_Velmora("EmiteLeituraX;", capture.c_str()),
        ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS", "FULANO", "", "SP",
                          "14/12/2026", "OBS", "ITAU", layout.c_str()),
        ecf_EstadoImpressora(),
        ecf_FinalizaDLL(),
    };
    const std::vector<std::string> all = printer.Frames();
    run.frames.assign(all.begin() + static_cast<long>(frame_start), all.end());
    run.capture = Read(capture);
    // The trace without its time stamps and with the device name taken out.
    std::string trace = Trace().substr(trace_start);
    trace = std::regex_replace(trace, std::regex("^Inicio LOG: [^\r]*\r\n\r\n\r\n"), "");
    trace = std::regex_replace(trace, std::regex("\\[\\d\\d:\\d\\d:\\d\\d \\d{3}ms\\]"), "[T]");
    size_t at;
    while ((at = trace.find("Dispositivo " + name)) != std::string::npos) {
      trace.replace(at, 12 + name.size(), "Dispositivo X");
    }
    run.trace = trace;
    return run;
  }
};

TEST_P(Through, AWholeSaleACaptureAndACheckGoAsOverThePort) {
  const Outcome direct = Drive(device);
  ASSERT_EQ(direct.results.front(), ECF_OK);
  ASSERT_EQ(direct.frames.size(), 8u);
  const Outcome mapped = Drive(GetParam());
  EXPECT_EQ(mapped.results, direct.results);
  EXPECT_EQ(mapped.frames, direct.frames);
  EXPECT_EQ(mapped.capture, direct.capture);
  EXPECT_EQ(mapped.capture, "EmiteLeituraX;\r\nOK\r\n");
  EXPECT_EQ(mapped.trace, direct.trace);
}

INSTANTIATE_TEST_SUITE_P(Ser2net, Through, ::testing::Values("COM5", "COM6", "COM7"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string n = info.param;
                           return n == "COM5" ? "RawTcp" : n == "COM6" ? "Rfc2217" : "LongPath";
                         });

TEST_F(Ser2net, ServerStoppedMidExchangeFailsLikeAVanishedPrinter) {
  for (const char* name : {"COM5", "COM6"}) {
    if (server <= 0) StartServer();
    ASSERT_EQ(ecf_InicializaDLL(name), ECF_OK) << name;
    printer.SetDelay(3000);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      StopServer();
    });
    // 11 (the line went away), not 10 (the read's time ran out with nothing).
    EXPECT_EQ(ecf_AbreGaveta(), ECF_RX_ERROR) << name;
    stopper.join();
    printer.SetDelay(0);
    // With the server gone: refused at the next command and at the next open.
    EXPECT_EQ(ecf_AbreGaveta(), ECF_PORT_OPEN_FAILED) << name;
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
    EXPECT_EQ(ecf_InicializaDLL(name), ECF_PORT_OPEN_FAILED) << name;
  }
}

TEST_F(Ser2net, ASecondTerminalIsRefusedWhileAnotherHoldsThePrinter) {
  const int other = ConnectTo(telnet_port);
  ASSERT_GE(other, 0);
  const char greeting[] = {'\xff', '\xfb', '\x2c'};
  ASSERT_EQ(write(other, greeting, sizeof(greeting)), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ecf_InicializaDLL("COM6"), ECF_PORT_OPEN_FAILED);
  close(other);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ecf_InicializaDLL("COM6"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
}

TEST_F(Ser2net, RefusedConnectionsAndBadEntriesGive3) {
  WriteMap("COM5=tcp://127.0.0.1:" + std::to_string(FreePort()) + "\nCOM6=tcp://127.0.0.1\n");
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_PORT_OPEN_FAILED);
  EXPECT_EQ(ecf_InicializaDLL("COM6"), ECF_PORT_OPEN_FAILED);
  EXPECT_NE(Trace().find("] - COM6=tcp://127.0.0.1: falta a porta (host:porta)"),
            std::string::npos)
      << Trace();
  EXPECT_FALSE(State().initialised);
  EXPECT_TRUE(printer.Frames().empty());
}

// --- Held connections through ser2net ---------------------------------------------------------

TEST_F(Ser2net, AHeldConnectionIsMadeAgainOnceWhenFoundDeadBeforeTheFrame) {
  WriteMap("COM5=tcp://127.0.0.1:" + std::to_string(raw_port) + "?hold\nCOM6=rfc2217://127.0.0.1:" +
           std::to_string(telnet_port) + "?HOLD\n");
  for (const char* name : {"COM5", "COM6"}) {
    if (server <= 0) StartServer();
    ASSERT_EQ(ecf_InicializaDLL(name), ECF_OK) << name;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << name;
    // The server restarts between two commands: the next command connects again, silently.
    StopServer();
    StartServer();
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << name;
    EXPECT_EQ(ecf_AbreGaveta(), ECF_OK) << name;
    // Lost after the frame went: 11, as over a line that went away; the next command reconnects.
    printer.SetDelay(1500);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      StopServer();
    });
    EXPECT_EQ(ecf_AbreGaveta(), ECF_RX_ERROR) << name;
    stopper.join();
    printer.SetDelay(0);
    // The printer finishes the frame it had (its late answer goes nowhere) before the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    StartServer();
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << name;
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
    StopServer();
  }
}

INSTANTIATE_TEST_SUITE_P(Ser2netHeld, Through, ::testing::Values("COM8", "COM9"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "COM8" ? "RawTcp" : "Rfc2217";
                         });

// The benchmark's sequence: the driver's commands and a bare program's exchanges taking turns on
// one accepter. Each connection is let go by the server a moment after it closes; one that comes
// sooner is refused. The driver must not fail for it where it can know (RFC 2217, and the raw
// open), and the benchmark's bare exchange tries again as the driver does.
TEST_F(Ser2net, DriverCommandsRightAfterAnotherTerminalsConnectionSucceed) {
  int failures = 0;
  ASSERT_EQ(ecf_InicializaDLL("COM6"), ECF_OK);
  for (int block = 0; block < 20; ++block) {
    // Another terminal's exchange, closed just before the driver's next command.
    const int other = ConnectTo(telnet_port);
    ASSERT_GE(other, 0);
    const char frame[] = "\xff\xfb\x2c\x1b" "f00";
    ASSERT_EQ(write(other, frame, 7), 7);
    char buffer[256];
    ssize_t n = 0;
    for (int i = 0; i < 20 && (n = read(other, buffer, sizeof buffer)) > 0; ++i) {
      if (std::memchr(buffer, '!', static_cast<size_t>(n)) != nullptr) break;
    }
    close(other);
    for (int i = 0; i < 3; ++i) failures += ecf_EstadoImpressora() == ECF_OK ? 0 : 1;
  }
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
}

// --- Hostile and broken servers ----------------------------------------------------------------

class FakeServer : public DriverOnPty {
 protected:
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    DriverOnPty::TearDown();
  }

  // Starts the fake server in mode and maps COM5 to it with scheme (and option).
  void Start(const std::string& mode, const std::string& scheme, const std::string& option = "") {
    const std::string port_file = home + "/fake.port";
    log = home + "/fake.log";
    unlink(port_file.c_str());
    pid = fork();
    if (pid == 0) {
      execl(FAKE_SERVER, "tamrisk_fake_server", mode.c_str(), port_file.c_str(), "60",
            log.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string port;
    for (int i = 0; i < 200 && port.empty(); ++i) {
      std::ifstream(port_file) >> port;
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(port.empty());
    std::ofstream(home + "/settings.ini", std::ios::binary)
        << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
        << "Gerar Log=1\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\n"
        << "COM5=" << scheme << "://127.0.0.1:" << port << option << "\n";
  }

  // The server's log: connections so far, and what the last one sent (hex).
  int Connections() {
    std::string word;
    int n = -1;
    std::ifstream(log) >> word >> n;
    return n;
  }
  std::string LastSent() {
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    return line;
  }

  pid_t pid = -1;
  std::string log;
};

// A server that claims the port, then floods requests and never reads: every wait has its limit,
// so the command ends with a failure instead of hanging (the CTest time-out would catch a hang).
TEST_F(FakeServer, ACommandEndsWhenTheServerFloodsRequestsAndNeverReads) {
  for (const char* option : {"", "?hold"}) {
    Start("flood", "rfc2217", option);
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK) << option;
    ecf_ProximoTimeout("2");
    const int result = ecf_EstadoImpressora();
    EXPECT_TRUE(result == ECF_TX_ERROR || result == ECF_REPLY_INCOMPLETE) << option << result;
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
}

// A raw server that another terminal holds: text, then a hang-up a moment later.
TEST_F(FakeServer, ABusyRawServerGives11ForEveryCommandAnd3AtTheOpen) {
  Start("busyraw1", "tcp");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  int rx_errors = 0;
  for (int i = 0; i < 50; ++i) rx_errors += ecf_EstadoImpressora() == ECF_RX_ERROR ? 1 : 0;
  EXPECT_EQ(rx_errors, 50);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  // Held from the open on: the open knows, and says 3, after trying again for a while.
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_PORT_OPEN_FAILED);
  EXPECT_FALSE(State().initialised);
}

TEST_F(FakeServer, DataBeforeThePortIsOursIsDroppedAndTheOpenSucceeds) {
  Start("predata", "rfc2217");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_AbreGaveta(), ECF_OK);
}

// A hundred requests before the COM port answer: the answers to them never push out the purges
// and the flow setting, which go with the frame.
TEST_F(FakeServer, RequestsBeforeThePortAnswerNeverDropThePurgeOrTheFlowSetting) {
  Start("do24", "rfc2217");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  std::string sent;
  for (int i = 0; i < 100 && Connections() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  sent = LastSent();
  const size_t frame = sent.find("1b6630");  // ESC f 0...
  ASSERT_NE(frame, std::string::npos) << sent;
  const std::string before = sent.substr(0, frame);
  EXPECT_NE(before.find("fffa2c0c01fff0"), std::string::npos) << before;  // purge receive
  EXPECT_NE(before.find("fffa2c0c02fff0"), std::string::npos) << before;  // purge transmit
  EXPECT_NE(before.find("fffa2c0501fff0"), std::string::npos) << before;  // CTS flow off
}

TEST_F(FakeServer, ABusyTelnetServerIsTriedAgainWithGrowingPauses) {
  Start("busytel", "rfc2217");
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_PORT_OPEN_FAILED);
  // Pauses from 10 ms doubling to 200 ms: some twenty connections in 3 s, not hundreds.
  EXPECT_GE(Connections(), 2);
  EXPECT_LE(Connections(), 25);
}

TEST_F(FakeServer, ATelnetServerRefusingThePortOptionFailsTheOpenAtOnce) {
  Start("dont44", "rfc2217");
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_PORT_OPEN_FAILED);
  for (int i = 0; i < 50 && Connections() < 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Connections(), 1);
}

}  // namespace
}  // namespace tamrisk::e2e
