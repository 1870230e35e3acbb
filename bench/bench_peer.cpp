// The measured side of the benchmark: one process that talks to the simulated printer the way a
// point-of-sale program would, started by tamrisk_bench (which hosts the printer) once per
// measurement, so that each figure comes from a process of its own and can be counted with strace.
//
//   bench_peer bare DEVICE N                     the bare exchange, N times
//   bench_peer mix LIBRARY DEVICE N BLOCK        bare, driver and traced driver exchanges, N of
//                                                each, taking turns in blocks of BLOCK
//   bench_peer status LIBRARY DEVICE N TRACE     ecf_EstadoImpressora N times (TRACE 0 or 1)
//   bench_peer frames DEVICE FILE                the bare exchange of each frame in FILE (lines
//                                                of hex), as a point of comparison on the wire
//   bench_peer receipt LIBRARY DEVICE TRACED     a 20-item receipt; with TRACED 1 once more traced
//   bench_peer report LIBRARY DEVICE             ecf_Relatorio_XZ("1") and its status wait
//   bench_peer capture LIBRARY DEVICE FILE       ecf_LeECF reading into FILE
//   bench_peer copy DEVICE FILE                  the bare loop: the same reading copied from the
//                                                port to FILE as it comes, up to its ETX
//   bench_peer idle LIBRARY DEVICE FILE SECONDS  ecf_LeECF whose stream stops at once
//   bench_peer netmix LIBRARY NAME PORT N BLOCK  the driver on a device NAME that the port map
//                                                sends through a serial device server, against
//                                                the bare TCP exchange with the same server on
//                                                127.0.0.1:PORT (connect, write, read a byte,
//                                                close; -PORT: a Telnet accepter, whose
//                                                commands are skipped), N of each in turns
//                                                of BLOCK
//   bench_peer netheld LIBRARY NAME PORT N BLOCK the same with a held connection on each side
//
// The driver is loaded with dlopen, so the bare exchange runs in the same program without it.
// Prints "key value" lines. Heap allocations are counted by replacing malloc and its kin (the
// process has one thread).
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/telnet_codec.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
long g_allocations = 0;
}

extern "C" {
void* malloc(size_t n) {
  ++g_allocations;
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  ++g_allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  ++g_allocations;
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

namespace {

namespace telnet = tamrisk::telnet;

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

extern "C" int tamrisk_bench_bare_exchange(const char* device);
extern "C" int tamrisk_bench_bare_frame(const char* device, const char* frame, int length);
extern "C" long tamrisk_bench_bare_copy(const char* device, const char* path);

bool BareExchange(const char* device) { return tamrisk_bench_bare_exchange(device) != 0; }

struct Driver {
  void* module = nullptr;
  int (*init)(const char*) = nullptr;
  int (*finish)() = nullptr;
  void (*log)(const char*) = nullptr;
  int (*next_timeout)(const char*) = nullptr;
  int (*status)() = nullptr;
  int (*header)() = nullptr;
  int (*sale)(const char*, const char*, const char*, const char*, const char*, const char*,
              const char*) = nullptr;
  int (*discount)(const char*, const char*) = nullptr;
  int (*payment)(const char*, const char*, const char*) = nullptr;
  int (*close_receipt)(const char*) = nullptr;
  int (*report)(const char*) = nullptr;
  int (*read_ecf)(const char*, const char*, const char*, const char*, const char*) = nullptr;

  template <typename F>
  void Find(F* fn, const char* name) {
    *fn = reinterpret_cast<F>(dlsym(module, name));
    if (*fn == nullptr) {
      std::fprintf(stderr, "bench_peer: failure: %s missing\n", name);
      std::exit(2);
    }
  }

  bool Load(const char* path) {
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::fprintf(stderr, "bench_peer: failure: %s\n", dlerror());
      return false;
    }
    Find(&init, "ecf_InicializaDLL");
    Find(&finish, "ecf_FinalizaDLL");
    Find(&log, "ecf_LogSerial");
    Find(&next_timeout, "ecf_ProximoTimeout");
    Find(&status, "ecf_EstadoImpressora");
    Find(&header, "ecf_ImprimeCabecalho");
    Find(&sale, "ecf_VendaItem");
    Find(&discount, "ecf_DescontoSubtotal");
    Find(&payment, "ecf_Pagamento");
    Find(&close_receipt, "ecf_FechaCupom");
    Find(&report, "ecf_Relatorio_XZ");
    read_ecf = reinterpret_cast<decltype(read_ecf)>(dlsym(module, "ecf_LeECF"));
    return true;
  }

  bool Open(const char* device, bool trace) {
    const int result = init(device);
    if (result != 33) {
      std::fprintf(stderr, "bench_peer: failure: ecf_InicializaDLL gave %d\n", result);
      return false;
    }
    log(trace ? "1" : "0");
    return true;
  }
};

// Header, 20 sales, a subtotal discount, two payments and the close: 25 frames.
int Receipt(const Driver& d, int* failures) {
  static const char* const kItems[][4] = {
      {"7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90"},
      {"7891000200200", "FEIJAO PRETO 1KG", "2,000", "8,49"},
      {"7891000300307", "CAFE TORRADO 500G", "1,000", "15,75"},
      {"7891000400404", "LEITE INTEGRAL 1L", "6,000", "4,39"},
      {"7891000500501", "OLEO DE SOJA 900ML", "1,000", "7,99"},
  };
  int commands = 0;
  auto check = [&](int result) {
    ++commands;
    if (result != 33) ++*failures;
  };
  check(d.header());
  for (int i = 0; i < 20; ++i) {
    const char* const* item = kItems[i % 5];
    check(d.sale(item[0], item[1], item[2], item[3], "T1", "UN", "0"));
  }
  check(d.discount("DESCONTO", "2,00"));
  check(d.payment("1", "DINHEIRO", "100,00"));
  check(d.payment("2", "CARTAO", "97,33"));
  check(d.close_receipt("OBRIGADO"));
  return commands;
}

// The bare network exchange's limits: the status command's own reply time, and how long a server
// that answered with something else is given to hang up (one refusing a terminal does at once).
constexpr int kReplyWaitMs = 2000;
constexpr int kHangUpWaitMs = 1000;
// How long the bare exchange makes its connection again while the server refuses it.
constexpr double kRefusedForS = 3.0;

// What one bare exchange on a connection gave.
enum class Answer { kStatus, kRefused, kFailed };

// One byte from fd within wait_ms: 1 with the byte, 0 when the connection ended (closed or reset),
// -1 when nothing came in time or the read failed.
int ByteWithin(int fd, unsigned char* b, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, wait_ms) != 1) return -1;
  const ssize_t n = read(fd, b, 1);
  if (n == 1) return 1;
  return n == 0 || errno == ECONNRESET ? 0 : -1;
}

// The bare network exchange on a connection fd already made: send the status frame, read the
// reply. Through a Telnet accepter the reply is the first byte that is no Telnet command (the
// driver's codec tells them apart). A server that refuses the connection answers with text and
// hangs up (or hangs up at once): that is kRefused, and the text goes to *why. MSG_NOSIGNAL: a
// connection the server has already reset fails the send instead of killing the process.
Answer TcpBareFrame(int fd, bool telnet, std::string* why) {
  if (send(fd,
           "\x1b"
           "f00",
           4, MSG_NOSIGNAL) != 4) {
    *why = std::string("send: ") + std::strerror(errno);
    return errno == EPIPE || errno == ECONNRESET ? Answer::kRefused : Answer::kFailed;
  }
  telnet::Decoder decoder;
  unsigned char b = 0;
  int got;
  while ((got = ByteWithin(fd, &b, kReplyWaitMs)) == 1) {
    if (!telnet || decoder.Take(b) == telnet::Event::kData) break;
  }
  if (got == 1 && b == '!') return Answer::kStatus;
  if (got == 0) {
    *why = "the server hung up before any reply";
    return Answer::kRefused;
  }
  if (got < 0) {
    *why = "no reply within 2 s";
    return Answer::kFailed;
  }
  // Something else than the status: a refusal's text, read to the hang-up that must follow.
  std::string text(1, static_cast<char>(b));
  while ((got = ByteWithin(fd, &b, kHangUpWaitMs)) == 1 && text.size() < 200) {
    if (!telnet || decoder.Take(b) == telnet::Event::kData) text += static_cast<char>(b);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  *why = "answered \"" + text + "\"";
  if (got == 0) return Answer::kRefused;
  *why += " and kept the connection";
  return Answer::kFailed;
}

// A held bare connection to a Telnet accepter offers the COM port option first, as a client of
// one does.
bool OfferComPort(int fd) {
  uint8_t will[telnet::kOptionSize];
  telnet::WriteOption(telnet::kWill, telnet::kComPort, will);
  return send(fd, will, sizeof will, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof will);
}

int TcpConnect(int port, std::string* why) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *why = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    *why = std::string("connect: ") + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// A connection on which the server gave the status byte (the line is this client's), made again
// after a pause while the server refuses it; -1 with the last refusal in *why once kRefusedForS
// has passed, or at once on any other failure.
int TcpClaim(int port, bool telnet, bool offer, std::string* why) {
  const double give_up = Now() + kRefusedForS;
  useconds_t pause = 10000;
  int refusals = 0;
  for (;;) {
    const int fd = TcpConnect(port, why);
    if (fd < 0) return -1;
    const Answer answer =
        offer && !OfferComPort(fd) ? Answer::kRefused : TcpBareFrame(fd, telnet, why);
    if (answer == Answer::kStatus) return fd;
    close(fd);
    if (answer == Answer::kFailed) return -1;
    ++refusals;
    if (Now() + pause / 1e6 > give_up) {
      *why = "refused " + std::to_string(refusals) + " times in " + std::to_string(kRefusedForS) +
             " s, last: " + *why;
      return -1;
    }
    usleep(pause);
    pause = std::min<useconds_t>(pause * 2, 200000);
  }
}

// What a program without the driver does to ask a printer behind a serial device server for its
// status: connect, write the frame, read the reply, close. A server lets each connection go a
// moment after it closes and refuses one that comes sooner (text, then a hang-up): that is no
// answer, and the exchange is made again after a pause, as the driver does.
bool TcpBareExchange(int port, bool telnet, std::string* why) {
  const int fd = TcpClaim(port, telnet, false, why);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A failed exchange of either side, with its cause, for the benchmark's row.
void ReportFailure(int exchange, const char* side, const std::string& cause) {
  std::fprintf(stderr, "bench_peer: failure: exchange %d, %s: %s\n", exchange, side, cause.c_str());
}

void ReportDriverFailure(int exchange, int result) {
  ReportFailure(exchange, "driver", "ecf_EstadoImpressora gave " + std::to_string(result));
}

int Usage() {
  std::fprintf(stderr, "usage: see the comment at the top of bench/bench_peer.cpp\n");
  return 2;
}

// ---- the modes: each returns the process's exit code ----

// bare DEVICE N
int Bare(char** argv) {
  const int n = std::atoi(argv[3]);
  BareExchange(argv[2]);  // warm-up
  int failures = 0;
  const double start = Now();
  for (int i = 0; i < n; ++i) failures += BareExchange(argv[2]) ? 0 : 1;
  std::printf("us %.3f\nfailures %d\n", (Now() - start) * 1e6 / n, failures);
  return failures == 0 ? 0 : 1;
}

// frames DEVICE FILE
int Frames(char** argv) {
  static char frames[64][512];
  static int lengths[64];
  int count = 0;
  FILE* in = std::fopen(argv[3], "r");
  if (in == nullptr) return 1;
  char line[1100];
  while (count < 64 && std::fgets(line, sizeof line, in) != nullptr) {
    int length = 0;
    unsigned byte;
    for (const char* p = line; length < 512 && std::sscanf(p, "%2x", &byte) == 1; p += 2) {
      frames[count][length++] = static_cast<char>(byte);
    }
    if (length > 0) lengths[count++] = length;
  }
  std::fclose(in);
  int failures = 0;
  const double start = Now();
  for (int i = 0; i < count; ++i) {
    failures += tamrisk_bench_bare_frame(argv[2], frames[i], lengths[i]) ? 0 : 1;
  }
  std::printf("seconds %.6f\ncommands %d\nfailures %d\n", Now() - start, count, failures);
  return failures == 0 ? 0 : 1;
}

// copy DEVICE FILE
int Copy(char** argv) {
  const double start = Now();
  const long bytes = tamrisk_bench_bare_copy(argv[2], argv[3]);
  std::printf("seconds %.6f\nbytes %ld\n", Now() - start, bytes);
  return bytes >= 0 ? 0 : 1;
}

// status LIBRARY DEVICE N TRACE
int Status(Driver& d, const char* device, char** argv) {
  const int n = std::atoi(argv[4]);
  if (!d.Open(device, std::atoi(argv[5]) != 0)) return 1;
  d.status();  // warm-up: the trace file exists from here on
  int failures = 0;
  const long allocations = g_allocations;
  const double start = Now();
  for (int i = 0; i < n; ++i) failures += d.status() == 33 ? 0 : 1;
  const double us = (Now() - start) * 1e6 / n;
  std::printf("us %.3f\nallocations %ld\nfailures %d\n", us, g_allocations - allocations, failures);
  d.finish();
  return failures == 0 ? 0 : 1;
}

// mix LIBRARY DEVICE N BLOCK
int Mix(Driver& d, const char* device, char** argv) {
  // Turns of a few dozen exchanges each, so that all three kinds see the same moments of a
  // shared machine's load.
  const int n = std::atoi(argv[4]);
  const int block = std::max(1, std::atoi(argv[5]));
  if (!d.Open(device, true)) return 1;
  d.status();
  BareExchange(device);
  double seconds[3] = {0, 0, 0};
  int failures = 0;
  const long allocations = g_allocations;
  for (int done = 0; done < n; done += block) {
    const int count = std::min(block, n - done);
    for (int kind = 0; kind < 3; ++kind) {
      if (kind > 0) d.log(kind == 2 ? "1" : "0");
      const double start = Now();
      for (int i = 0; i < count; ++i) {
        failures += (kind == 0 ? BareExchange(device) : d.status() == 33) ? 0 : 1;
      }
      seconds[kind] += Now() - start;
    }
  }
  std::printf("bare_us %.3f\nus %.3f\ntraced_us %.3f\nallocations %ld\nfailures %d\n",
              seconds[0] * 1e6 / n, seconds[1] * 1e6 / n, seconds[2] * 1e6 / n,
              g_allocations - allocations, failures);
  d.finish();
  return failures == 0 ? 0 : 1;
}

// netmix LIBRARY NAME PORT N BLOCK
int NetMix(Driver& d, const char* device, char** argv) {
  // A negative port is a Telnet accepter's.
  const bool telnet = std::atoi(argv[4]) < 0;
  const int port = std::abs(std::atoi(argv[4]));
  const int n = std::atoi(argv[5]);
  const int block = std::max(1, std::atoi(argv[6]));
  if (!d.Open(device, false)) return 1;
  d.status();
  std::string ignored;
  TcpBareExchange(port, telnet, &ignored);
  double seconds[2] = {0, 0};
  int failures = 0;
  long allocations = 0;  // the driver's turns only: the bare side's texts of a refusal do not count
  for (int done = 0; done < n; done += block) {
    const int count = std::min(block, n - done);
    for (int kind = 0; kind < 2; ++kind) {
      const long before = g_allocations;
      const double start = Now();
      for (int i = 0; i < count; ++i) {
        // A failure says which exchange it was and why, for the row.
        if (kind == 0) {
          std::string why;
          if (!TcpBareExchange(port, telnet, &why)) {
            ++failures;
            ReportFailure(done + i, "bare TCP", why);
          }
        } else if (const int result = d.status(); result != 33) {
          ++failures;
          ReportDriverFailure(done + i, result);
        }
      }
      seconds[kind] += Now() - start;
      if (kind == 1) allocations += g_allocations - before;
    }
  }
  std::printf("bare_us %.3f\nus %.3f\nallocations %ld\nfailures %d\n", seconds[0] * 1e6 / n,
              seconds[1] * 1e6 / n, allocations, failures);
  d.finish();
  return failures == 0 ? 0 : 1;
}

// netheld LIBRARY NAME PORT N BLOCK
int NetHeld(Driver& d, const char* device, char** argv) {
  // Held connections: the driver on a "?hold" name against one bare connection kept open, in
  // turns of BLOCK; a server takes one client at a time, so each turn has the line to itself.
  const bool telnet = std::atoi(argv[4]) < 0;
  const int port = std::abs(std::atoi(argv[4]));
  const int n = std::atoi(argv[5]);
  const int block = std::max(1, std::atoi(argv[6]));
  double seconds[2] = {0, 0};
  int failures = 0;
  long allocations = 0;
  for (int done = 0; done < n; done += block) {
    const int count = std::min(block, n - done);
    // The server refuses while it lets the driver's connection go.
    std::string why;
    const int fd = TcpClaim(port, telnet, telnet, &why);
    if (fd < 0) {
      ReportFailure(done, "bare held TCP connection", why);
      std::printf("failures %d\n", failures + 1);
      return 1;
    }
    double start = Now();
    for (int i = 0; i < count; ++i) {
      if (TcpBareFrame(fd, telnet, &why) != Answer::kStatus) {
        ++failures;
        ReportFailure(done + i, "bare held TCP", why);
      }
    }
    seconds[0] += Now() - start;
    close(fd);
    if (!d.Open(device, false)) return 1;
    d.status();
    const long before = g_allocations;
    start = Now();
    for (int i = 0; i < count; ++i) {
      if (const int result = d.status(); result != 33) {
        ++failures;
        ReportDriverFailure(done + i, result);
      }
    }
    seconds[1] += Now() - start;
    allocations += g_allocations - before;
    d.finish();
  }
  std::printf("bare_us %.3f\nus %.3f\nallocations %ld\nfailures %d\n", seconds[0] * 1e6 / n,
              seconds[1] * 1e6 / n, allocations, failures);
  return failures == 0 ? 0 : 1;
}

// receipt LIBRARY DEVICE TRACED
int ReceiptMode(Driver& d, const char* device, char** argv) {
  if (!d.Open(device, false)) return 1;
  d.status();  // warm-up, not part of the receipt
  int failures = 0;
  const long allocations = g_allocations;
  const double start = Now();
  const int commands = Receipt(d, &failures);
  const double elapsed = Now() - start;
  const long receipt_allocations = g_allocations - allocations;
  long traced_allocations = 0;
  if (std::atoi(argv[4]) != 0) {
    // The same receipt traced: the trace path must not allocate either.
    d.log("1");
    const long traced_before = g_allocations;
    Receipt(d, &failures);
    traced_allocations = g_allocations - traced_before;
  }
  std::printf("seconds %.6f\ncommands %d\nallocations %ld\ntraced_allocations %ld\n"
              "failures %d\n",
              elapsed, commands, receipt_allocations, traced_allocations, failures);
  d.finish();
  return failures == 0 ? 0 : 1;
}

// report LIBRARY DEVICE
int Report(Driver& d, const char* device, char**) {
  if (!d.Open(device, false)) return 1;
  const double cpu = CpuSeconds();
  const double start = Now();
  const int result = d.report("1");
  std::printf("seconds %.3f\ncpu_seconds %.6f\nresult %d\n", Now() - start, CpuSeconds() - cpu,
              result);
  d.finish();
  return 0;
}

// capture LIBRARY DEVICE FILE, idle LIBRARY DEVICE FILE SECONDS
int Capture(Driver& d, const char* device, char** argv) {
  if (d.read_ecf == nullptr) {
    std::printf("unavailable 1\n");
    return 0;
  }
  if (!d.Open(device, false)) return 1;
  if (std::strcmp(argv[1], "idle") == 0) d.next_timeout(argv[5]);
  const double cpu = CpuSeconds();
  const double start = Now();
  const int result = d.read_ecf("4", "00000001", "00000009", "0", argv[4]);
  std::printf("seconds %.6f\ncpu_seconds %.6f\nresult %d\n", Now() - start, CpuSeconds() - cpu,
              result);
  d.finish();
  return 0;
}

// The modes without the driver, then those with it, by name and argument count.
struct LineMode {
  const char* name;
  int argc;
  int (*run)(char** argv);
};
constexpr LineMode kLineModes[] = {{"bare", 4, Bare}, {"frames", 4, Frames}, {"copy", 4, Copy}};

struct DriverMode {
  const char* name;
  int argc;
  int (*run)(Driver& d, const char* device, char** argv);
};
constexpr DriverMode kDriverModes[] = {
    {"status", 6, Status},       {"mix", 6, Mix},
    {"netmix", 7, NetMix},       {"netheld", 7, NetHeld},
    {"receipt", 5, ReceiptMode}, {"report", 4, Report},
    {"capture", 5, Capture},     {"idle", 6, Capture},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  for (const LineMode& m : kLineModes) {
    if (std::strcmp(argv[1], m.name) == 0 && argc == m.argc) return m.run(argv);
  }
  if (argc < 4) return Usage();
  Driver d;
  if (!d.Load(argv[2])) return 1;
  for (const DriverMode& m : kDriverModes) {
    if (std::strcmp(argv[1], m.name) == 0 && argc == m.argc) return m.run(d, argv[3], argv);
  }
  return Usage();
}
