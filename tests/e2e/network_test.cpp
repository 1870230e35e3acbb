// The driver through a real serial device server: Debian's ser2net on 127.0.0.1, in front of the
// simulated printer's pseudo-terminal, in raw TCP and in Telnet COM port (RFC 2217) mode, and a
// device name mapped to a long path. Each mapped name must give what the pseudo-terminal itself
// gives: the same frames, results, captured file and trace.
#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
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
    WriteMap("COM5=tcp://127.0.0.1:" + std::to_string(raw_port) +
             "\nCOM6=rfc2217://127.0.0.1:" + std::to_string(telnet_port) + "\nCOM7=" + long_path +
             "\nCOM8=tcp://127.0.0.1:" + std::to_string(raw_port) +
             "?hold\nCOM9=rfc2217://127.0.0.1:" + std::to_string(telnet_port) + "?hold\n");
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
        ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS", "FULANO", "", "SP", "14/12/2026",
                          "OBS", "ITAU", layout.c_str()),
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
  EXPECT_NE(Trace().find("] - COM6=tcp://127.0.0.1: falta a porta (host:porta)"), std::string::npos)
      << Trace();
  EXPECT_FALSE(State().initialised);
  EXPECT_TRUE(printer.Frames().empty());
}

// --- Held connections through ser2net ---------------------------------------------------------

TEST_F(Ser2net, AHeldConnectionIsMadeAgainOnceWhenFoundDeadBeforeTheFrame) {
  WriteMap("COM5=tcp://127.0.0.1:" + std::to_string(raw_port) +
           "?hold\nCOM6=rfc2217://127.0.0.1:" + std::to_string(telnet_port) + "?HOLD\n");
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
    const char frame[] = "\xff\xfb\x2c\x1b"
                         "f00";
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
      execl(FAKE_SERVER, "tamrisk_fake_server", mode.c_str(), port_file.c_str(), "60", log.c_str(),
            static_cast<char*>(nullptr));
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

// A held raw connection that the server ended after two commands is made again at the third; the
// server now turns every terminal away, at once (as a busy ser2net) or only once the frame came
// (as ecfsim --listen). The command gives 3 or 11, never the first byte of the server's text
// ('P', 80) as the printer's status.
TEST_F(FakeServer, AHeldConnectionMadeAgainWhileTheServerIsBusyNeverGivesItsText) {
  for (const char* mode : {"heldbusy", "heldbusylate"}) {
    Start(mode, "tcp", "?hold");
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK) << mode;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << mode;
    EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << mode;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server ends it meanwhile
    // Turned away at once, each command tries again for the connect limit: one is enough.
    for (int i = 0; i < (mode == std::string("heldbusy") ? 1 : 2); ++i) {
      const int result = ecf_EstadoImpressora();
      EXPECT_TRUE(result == ECF_RX_ERROR || result == ECF_PORT_OPEN_FAILED)
          << mode << " " << result;
    }
    ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
}

// A held connection that a middlebox forgot (the server here stops answering and forwarding after
// two frames, and keeps the connection): the command gets 10, the next one connects afresh and
// gets 33, on either kind of server.
TEST_F(FakeServer, AHeldConnectionThatWentSilentIsMadeAgainAfterItsTimeout) {
  Start("silent", "tcp", "?hold");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_REPLY_INCOMPLETE);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(Connections(), 2);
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

// --- Host names: the lookup within the connect limit, and every address tried ----------------

// Runs body in a child process with a network and a mount namespace of its own: lo up, and
// /etc/hosts, /etc/resolv.conf and /etc/nsswitch.conf replaced by the files of those names in dir.
// The child's exit code; -2 when it did not end within limit_ms (it is killed then); 77 when no
// namespace can be had here.
int InNamespaces(const std::string& dir, int limit_ms, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
      // Not root: a user namespace of its own, where this user is root.
      const std::string uid_map = "0 " + std::to_string(getuid()) + " 1";
      const std::string gid_map = "0 " + std::to_string(getgid()) + " 1";
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) _exit(77);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid_map;
      std::ofstream("/proc/self/gid_map") << gid_map;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    for (const char* name : {"hosts", "resolv.conf", "nsswitch.conf"}) {
      const std::string from = dir + "/" + name;
      const std::string to = std::string("/etc/") + name;
      if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
    }
    const int any = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::strcpy(lo.ifr_name, "lo");
    if (ioctl(any, SIOCGIFFLAGS, &lo) != 0) _exit(77);
    lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
    if (ioctl(any, SIOCSIFFLAGS, &lo) != 0) _exit(77);
    close(any);
    _exit(body());
  }
  int status = 0;
  for (int waited = 0; waited < limit_ms; waited += 20) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -2;
}

class HostNames : public DriverOnPty {
 protected:
  // The name service of the namespaces: the hosts file, then DNS at the server given.
  void NameService(const std::string& hosts, const std::string& name_server) {
    std::ofstream(home + "/hosts") << hosts;
    std::ofstream(home + "/resolv.conf") << "nameserver " << name_server << "\n";
    std::ofstream(home + "/nsswitch.conf") << "hosts: files dns\n";
  }
  void MapCom5(const std::string& entry) {
    std::ofstream(home + "/settings.ini", std::ios::binary)
        << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
        << "Gerar Log=1\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM5=" << entry << "\n";
  }
  // Results written by the child.
  std::string Results() const {
    std::ifstream in(home + "/results");
    std::string all;
    std::getline(in, all);
    return all;
  }
};

// A name server that never answers (a UDP port that takes the queries and says nothing): the
// lookup gives up at the connect limit, the open gives 3, and the trace says why. Without a limit
// the resolver's own (5 s, twice) held the open for 10 s.
TEST_F(HostNames, ANameServerThatNeverAnswersCostsTheConnectLimitAtMost) {
  NameService("127.0.0.1 localhost\n", "127.0.0.1");
  MapCom5("tcp://caixa2.loja.test:4001");
  const std::string results = home + "/results";
  const int code = InNamespaces(home, 8000, [&] {
    const int dns = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(53);
    if (bind(dns, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return 77;
    const int opened = ecf_InicializaDLL("COM5");
    std::ofstream(results) << opened << "\n";
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no network and mount namespace of its own here";
  ASSERT_NE(code, -2) << "the open did not end within 8 s";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(Results(), "3");
  EXPECT_NE(Trace().find("COM5=tcp://caixa2.loja.test:4001: host sem resposta do DNS em 3 s"),
            std::string::npos)
      << Trace();
}

// A name whose first address (::1) takes no connection (a listener whose queue is full: the
// connect hears nothing) and whose second (127.0.0.1) is a printer: the open reaches the printer
// within the connect limit, and the next command goes straight to the address that worked.
// Before, the first address took the whole limit and the open gave 3.
TEST_F(HostNames, ANameWhoseFirstAddressNeverAnswersReachesTheSecond) {
  NameService("::1 caixa2.loja.test\n127.0.0.1 caixa2.loja.test\n", "127.0.0.1");
  const std::string results = home + "/results";
  const std::string port_file = home + "/fake.port";
  const int code = InNamespaces(home, 20000, [&] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("caixa2.loja.test", "1", &hints, &found) != 0) return 78;
    const bool six_first = found->ai_family == AF_INET6 && found->ai_next != nullptr;
    freeaddrinfo(found);
    if (!six_first) return 78;
    const pid_t server = fork();
    if (server == 0) {
      execl(FAKE_SERVER, "tamrisk_fake_server", "raw", port_file.c_str(), "30",
            (home + "/fake.log").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string port;
    for (int i = 0; i < 200 && port.empty(); ++i) {
      std::ifstream(port_file) >> port;
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (port.empty()) return 79;
    // [::1] on the same port: a queue of one, filled at once and never taken.
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_addr = in6addr_loopback;
    six.sin6_port = htons(static_cast<uint16_t>(std::stoi(port)));
    const int silent = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int only = 1;
    setsockopt(silent, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof(only));
    const int filler = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(silent, reinterpret_cast<sockaddr*>(&six), sizeof(six)) != 0 ||
        listen(silent, 0) != 0 ||
        connect(filler, reinterpret_cast<sockaddr*>(&six), sizeof(six)) != 0) {
      return 80;
    }
    MapCom5("tcp://caixa2.loja.test:" + port);
    const auto start = std::chrono::steady_clock::now();
    const int opened = ecf_InicializaDLL("COM5");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    const int status = ecf_EstadoImpressora();
    ecf_FinalizaDLL();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::ofstream(results) << opened << " " << status << "\n" << took.count() << "\n";
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "no network and mount namespace of its own here";
  if (code == 78) GTEST_SKIP() << "this system does not put ::1 before 127.0.0.1";
  ASSERT_EQ(code, 0);
  std::ifstream in(results);
  std::string got, took;
  std::getline(in, got);
  std::getline(in, took);
  EXPECT_EQ(got, "33 33") << "the open took " << took << " ms; trace:\n" << Trace();
}

}  // namespace
}  // namespace tamrisk::e2e
