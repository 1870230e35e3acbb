// tamrisk_bench: measures the driver against what a point-of-sale developer would otherwise use,
// in one run, and prints one table (figure, baseline, ratio, goal).
//
// This process hosts the simulated printer on a pseudo-terminal; every measured exchange runs in
// a child process of its own (bench_peer, the pyserial script, the Windows program under Wine),
// so that each can be counted with strace and its peak memory read. Figures are medians of the
// rounds; each ratio is taken within a round (the same minute on a shared, noisy machine) and the
// median of those ratios is shown.
//
// Usage: tamrisk_bench [--rounds R] [--exchanges N] [--peer PATH] [--library PATH]
//                      [--python PATH --pyserial PATH [--bare-library PATH]] [--strace PATH]
//                      [--wine32 PATH --wine32-dir DIR [--wine32-emulator NAME] | --wine32-missing WHY]
//                      [--wine PATH --wine-dir DIR] [--skip-report-wait] [--only-network | --only-wine]
// --wine32-dir and --wine-dir hold tamrisk_bench_win.exe and Tamrisk.dll of the i686 and the
// x86_64 build; WINEPREFIX names a prepared prefix. --wine32-missing: why the i686 line is n/a;
// --wine32-emulator NAME: 32-bit programs run through that emulator here (no goal applies then).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "page_bench.h"
#include "platform/platform.h"
#include "sim_printer.h"
#include "tamrisk.h"

namespace {

using Values = std::map<std::string, double>;

struct Options {
  int rounds = 5;
  int exchanges = 2000;
  std::string peer;
  std::string library;
  std::string python;
  std::string pyserial;
  std::string bare_library;
  std::string strace;
  std::string wine;
  std::string wine_dir;
  std::string wine32;
  std::string wine32_dir;
  std::string wine32_missing;
  std::string wine32_emulator;  // what runs 32-bit programs here, when the kernel does not
  bool report_wait = true;
  bool only_network = false;  // --only-network: the network link's rows alone
  bool only_wine = false;     // --only-wine: the Wine rows alone
};

struct ChildResult {
  bool ok = false;
  Values values;
  long max_rss_kib = 0;
  std::string output;
};

std::string Dirname(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool Executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// Runs argv with stdout captured, in cwd when given, stderr into errors when given; reads
// "key value" lines.
ChildResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
                const std::string& errors = "") {
  ChildResult r;
  int out[2];
  if (pipe(out) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    if (!errors.empty()) {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) r.output.append(buffer, n);
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.max_rss_kib = usage.ru_maxrss;
  std::istringstream lines(r.output);
  std::string key;
  double value;
  while (lines >> key >> value) r.values[key] = value;
  if (!r.ok) {
    std::fprintf(stderr, "bench: %s failed (status %d):\n%s\n", argv[0].c_str(), status,
                 r.output.c_str());
  }
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// System calls made by argv, from strace's summary: the total and the calls of each name.
bool CountSyscalls(const Options& o, const std::vector<std::string>& argv, const std::string& dir,
                   std::map<std::string, long>* calls) {
  const std::string file = dir + "/strace.out";
  std::vector<std::string> traced = {o.strace, "-f", "-c", "-o", file, "--"};
  traced.insert(traced.end(), argv.begin(), argv.end());
  if (!Run(traced).ok) return false;
  std::ifstream in(file);
  std::string line;
  calls->clear();
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    // "% time seconds usecs/call calls [errors] syscall"
    if (w.size() < 5 || w[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    (*calls)[w.back()] += std::atol(w[3].c_str());
  }
  return calls->count("total") != 0;
}

// Calls per exchange: the difference between a long and a short run, so that start-up and the
// driver's open do not count.
struct SyscallFigure {
  bool ok = false;
  double total = 0;
  std::map<std::string, double> by_name;
};

SyscallFigure SyscallsPerExchange(const Options& o, const std::string& dir,
                                  const std::vector<std::string>& argv_with_n, size_t n_index) {
  const int short_n = 50;
  const int long_n = 250;
  std::vector<std::string> a = argv_with_n;
  std::map<std::string, long> first, second;
  a[n_index] = std::to_string(short_n);
  SyscallFigure f;
  if (!CountSyscalls(o, a, dir, &first)) return f;
  a[n_index] = std::to_string(long_n);
  if (!CountSyscalls(o, a, dir, &second)) return f;
  for (const auto& [name, count] : second) {
    const double per = static_cast<double>(count - first[name]) / (long_n - short_n);
    if (name == "total") {
      f.total = per;
    } else if (std::fabs(per) >= 0.01) {
      f.by_name[name] = per;
    }
  }
  f.ok = true;
  return f;
}

std::string Breakdown(const SyscallFigure& f) {
  std::vector<std::pair<double, std::string>> v;
  for (const auto& [name, per] : f.by_name) v.push_back({-per, name});
  std::sort(v.begin(), v.end());
  std::string out;
  char piece[64];
  for (const auto& [neg, name] : v) {
    std::snprintf(piece, sizeof piece, "%s%s %.1f", out.empty() ? "" : ", ", name.c_str(), -neg);
    out += piece;
  }
  return out;
}

// ---- the table ----

struct Row {
  std::string number;
  std::string figure;
  std::string value;
  std::string baseline;
  std::string ratio;
  std::string goal;
  std::string met;
};

std::vector<Row> g_rows;
std::vector<std::string> g_notes;

std::string Fmt(const char* format, double v) {
  if (std::isnan(v)) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Met(bool known, bool met) { return known ? (met ? "yes" : "NO") : "-"; }

void AddRow(const Row& row) { g_rows.push_back(row); }

void PrintTable() {
  size_t width[6] = {1, 6, 5, 8, 5, 4};
  for (const Row& r : g_rows) {
    const std::string* f[6] = {&r.number, &r.figure, &r.value, &r.baseline, &r.ratio, &r.goal};
    for (int i = 0; i < 6; ++i) width[i] = std::max(width[i], f[i]->size());
  }
  auto line = [&](const Row& r) {
    std::printf("%-*s  %-*s  %*s  %-*s  %*s  %-*s  %s\n", int(width[0]), r.number.c_str(),
                int(width[1]), r.figure.c_str(), int(width[2]), r.value.c_str(), int(width[3]),
                r.baseline.c_str(), int(width[4]), r.ratio.c_str(), int(width[5]),
                r.goal.c_str(), r.met.c_str());
  };
  line({"#", "Figure", "Value", "Baseline", "Ratio", "Goal", "Met"});
  for (const Row& r : g_rows) line(r);
  for (const std::string& note : g_notes) std::printf("  %s\n", note.c_str());
}

// ---- measurements ----

// The driver's own work per command, without any line: the library link to a fiscal connection
// library living in this process that answers every frame with '!' at once.
int TAMRISK_CALL InProcessConnect(char*) { return 1; }
int TAMRISK_CALL InProcessProcess(const char*, int, char* reply, int* len, int, int) {
  std::memset(reply, '!', static_cast<size_t>(*len));
  return 0;
}
int TAMRISK_CALL InProcessClose() { return 0; }

class InProcessLibrary : public tamrisk::ModuleLoader {
 public:
  void* Load(const char*) override { return this; }
  void* Symbol(void*, const char* name) override {
    if (std::strcmp(name, "FiscalConnection") == 0) return reinterpret_cast<void*>(&InProcessConnect);
    if (std::strcmp(name, "ProcessFiscalCmd") == 0) return reinterpret_cast<void*>(&InProcessProcess);
    if (std::strcmp(name, "FechaPorta") == 0) return reinterpret_cast<void*>(&InProcessClose);
    return nullptr;
  }
  void Free(void*) override {}
};

void DriverWorkRow() {
  static InProcessLibrary library;
  tamrisk::Platform p = tamrisk::SystemPlatform();
  p.modules = &library;
  tamrisk::InstallPlatform(p);
  if (ecf_InicializaDLL("COM9") != ECF_OK) return;
  double ns[2] = {NAN, NAN};
  for (int trace = 0; trace < 2; ++trace) {
    ecf_LogSerial(trace ? "1" : "0");
    const int count = trace ? 20000 : 200000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0");
    }
    ns[trace] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count() / count;
  }
  ecf_LogSerial("0");
  ecf_FinalizaDLL();
  tamrisk::InstallPlatform(tamrisk::SystemPlatform());
  AddRow({"1", "driver's own work per sale, no line, trace off", Fmt("%.0f ns", ns[0]), "-", "-",
          "-", "-"});
  AddRow({"1", "the same, trace on", Fmt("%.0f ns", ns[1]), "-", "-", "-", "-"});
}

struct ExchangeRounds {
  std::vector<double> bare, off, on, py, py_bare;
  std::vector<double> ratio_off, ratio_on, ratio_py, overhead_vs_py;
  long allocations = 0;
  long commands = 0;
  long bare_rss = 0;
};

ExchangeRounds MeasureExchanges(const Options& o, const std::string& device) {
  ExchangeRounds e;
  const std::string n = std::to_string(o.exchanges);
  const bool python = Executable(o.python) && !o.pyserial.empty();
  for (int round = 0; round < o.rounds; ++round) {
    // The bare exchange takes turns with each measured one inside one process, in blocks.
    double bare = NAN, off = NAN, on = NAN, py = NAN, py_bare = NAN;
    ChildResult r = Run({o.peer, "mix", o.library, device, n, "25"});
    if (r.ok) {
      bare = r.values["bare_us"];
      off = r.values["us"];
      on = r.values["traced_us"];
      e.allocations += static_cast<long>(r.values["allocations"]);
      e.commands += 2L * o.exchanges;
    }
    if (python) {
      ChildResult p = Run({o.python, o.pyserial, device, n, o.bare_library});
      if (p.ok) {
        py = p.values["us"];
        py_bare = p.values["bare_us"];
      }
    }
    std::fprintf(stderr,
                 "  round %d: bare %.1f us, driver %.1f us, traced %.1f us; pyserial %.1f us, "
                 "bare beside it %.1f us\n",
                 round + 1, bare, off, on, py, py_bare);
    e.bare.push_back(bare);
    e.off.push_back(off);
    e.on.push_back(on);
    e.py.push_back(py);
    e.py_bare.push_back(py_bare);
    e.ratio_off.push_back(off / bare);
    e.ratio_on.push_back(on / bare);
    e.ratio_py.push_back(py / py_bare);
    e.overhead_vs_py.push_back((off - bare) / (py - py_bare));
  }
  ChildResult r = Run({o.peer, "bare", device, "100"});
  e.bare_rss = r.max_rss_kib;
  return e;
}

void ExchangeRows(const Options& o, const ExchangeRounds& e, const std::string& device,
                  const std::string& dir) {
  const double bare = Median(e.bare), off = Median(e.off), on = Median(e.on), py = Median(e.py);
  const double r_off = Median(e.ratio_off), r_on = Median(e.ratio_on);
  AddRow({"1", "ecf_EstadoImpressora, trace off", Fmt("%.1f us", off),
          "bare exchange " + Fmt("%.1f us", bare), Fmt("%.3f", r_off), "<= 1.2",
          Met(!std::isnan(r_off), r_off <= 1.2)});
  AddRow({"1", "ecf_EstadoImpressora, trace on", Fmt("%.1f us", on),
          "bare exchange " + Fmt("%.1f us", bare), Fmt("%.3f", r_on), "<= 1.5",
          Met(!std::isnan(r_on), r_on <= 1.5)});

  SyscallFigure s_bare, s_off, s_on, s_py;
  if (Executable(o.strace)) {
    s_bare = SyscallsPerExchange(o, dir, {o.peer, "bare", device, "N"}, 3);
    s_off = SyscallsPerExchange(o, dir, {o.peer, "status", o.library, device, "N", "0"}, 4);
    s_on = SyscallsPerExchange(o, dir, {o.peer, "status", o.library, device, "N", "1"}, 4);
    if (Executable(o.python)) s_py = SyscallsPerExchange(o, dir, {o.python, o.pyserial, device, "N"}, 3);
  } else {
    g_notes.push_back("system calls not counted: strace is missing");
  }
  const double d_off = s_off.ok && s_bare.ok ? s_off.total - s_bare.total : NAN;
  AddRow({"1", "system calls per exchange, trace off", Fmt("%.1f", s_off.ok ? s_off.total : NAN),
          "bare exchange " + Fmt("%.1f", s_bare.ok ? s_bare.total : NAN), Fmt("%+.1f", d_off),
          "<= +4", Met(!std::isnan(d_off), d_off <= 4.05)});
  AddRow({"1", "system calls per exchange, trace on", Fmt("%.1f", s_on.ok ? s_on.total : NAN),
          "bare exchange " + Fmt("%.1f", s_bare.ok ? s_bare.total : NAN),
          Fmt("%+.1f", s_on.ok && s_bare.ok ? s_on.total - s_bare.total : NAN), "-", "-"});

  const double py_bare = Median(e.py_bare);
  // Each overhead is taken within its round, as the ratios are.
  std::vector<double> driver_over, py_over;
  for (size_t i = 0; i < e.off.size(); ++i) {
    driver_over.push_back(e.off[i] - e.bare[i]);
    py_over.push_back(e.py[i] - e.py_bare[i]);
  }
  const double over_driver = Median(driver_over), over_py = Median(py_over);
  const double r_py = Median(e.overhead_vs_py);
  AddRow({"2", "pyserial exchange", Fmt("%.1f us", py),
          "bare exchange " + Fmt("%.1f us", py_bare), Fmt("%.3f", Median(e.ratio_py)), "-", "-"});
  AddRow({"2", "driver's overhead above the bare exchange", Fmt("%.1f us", over_driver),
          "pyserial's " + Fmt("%.1f us", over_py), Fmt("%.3f", r_py), "<= 0.2",
          Met(!std::isnan(r_py), r_py <= 0.2)});
  if (s_py.ok) {
    AddRow({"2", "system calls per exchange, pyserial", Fmt("%.1f", s_py.total),
            "bare exchange " + Fmt("%.1f", s_bare.ok ? s_bare.total : NAN),
            Fmt("%+.1f", s_bare.ok ? s_py.total - s_bare.total : NAN), "-", "-"});
  }
  if (s_bare.ok) g_notes.push_back("system calls of the bare exchange: " + Breakdown(s_bare));
  if (s_off.ok) g_notes.push_back("system calls of ecf_EstadoImpressora: " + Breakdown(s_off));
  if (s_on.ok) g_notes.push_back("the same traced: " + Breakdown(s_on));
}

// Wire time of the frames the printer received from index `from` on, each with its one-byte
// reply: 10 bits a byte (8N1) at 9600 baud.
double WireSeconds(const ecfsim::SimPrinter& printer, size_t from, size_t count) {
  const std::vector<std::string> frames = printer.Frames();
  size_t bytes = 0;
  for (size_t i = from; i < from + count && i < frames.size(); ++i) bytes += frames[i].size() + 1;
  return bytes * 10.0 / 9600.0;
}

void WireRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
              const std::string& dir) {
  std::vector<double> elapsed, wire, ratio, bare_elapsed, bare_ratio;
  printer.SetPacing(true);
  const int rounds = std::max(1, std::min(o.rounds, 3));
  const std::string frames_file = dir + "/receipt.hex";
  for (int round = 0; round < rounds; ++round) {
    const size_t before = printer.FrameCount();
    ChildResult r = Run({o.peer, "receipt", o.library, device, "0"});
    if (!r.ok || r.values["failures"] != 0) continue;
    // The first frame is the peer's warm-up status exchange.
    const size_t count = static_cast<size_t>(r.values["commands"]);
    const double w = WireSeconds(printer, before + 1, count);
    elapsed.push_back(r.values["seconds"]);
    wire.push_back(w);
    ratio.push_back(r.values["seconds"] / w);
    // The same frames sent by the bare exchange: what the simulated line and this machine's
    // scheduling add by themselves.
    {
      const std::vector<std::string> frames = printer.Frames();
      std::ofstream out(frames_file, std::ios::trunc);
      for (size_t i = before + 1; i < before + 1 + count && i < frames.size(); ++i) {
        for (unsigned char c : frames[i]) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02x", c);
          out << hex;
        }
        out << "\n";
      }
    }
    ChildResult b = Run({o.peer, "frames", device, frames_file});
    if (b.ok) {
      bare_elapsed.push_back(b.values["seconds"]);
      bare_ratio.push_back(b.values["seconds"] / w);
    }
  }
  printer.SetPacing(false);
  const double q = Median(ratio);
  AddRow({"3", "20-item receipt at 9600 baud (25 frames)", Fmt("%.3f s", Median(elapsed)),
          "wire time " + Fmt("%.3f s", Median(wire)), Fmt("%.4f", q), "<= 1.02",
          Met(!std::isnan(q), q <= 1.02)});
  AddRow({"3", "the same frames by the bare exchange", Fmt("%.3f s", Median(bare_elapsed)),
          "wire time " + Fmt("%.3f s", Median(wire)), Fmt("%.4f", Median(bare_ratio)), "-", "-"});
}

// The idle tail of a capture: the reading's end-of-text byte stands behind a zero byte in the
// same chunk, where the capture does not see it, so the driver waits out the capture's quiet
// limit (next_timeout, 3 s).
void IdleCaptureRow(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                    const std::string& dir) {
  printer.SetReadingText(std::string("A\0\3B", 4));
  ChildResult r = Run({o.peer, "idle", o.library, device, dir + "/idle.txt", "3"});
  printer.SetReadingText("");
  const double share =
      r.ok && r.values["seconds"] > 0 ? 100.0 * r.values["cpu_seconds"] / r.values["seconds"] : NAN;
  AddRow({"5", "idle tail of a capture (next_timeout 3), processor", Fmt("%.3f %%", share),
          "of one core over " + Fmt("%.1f s", r.ok ? r.values["seconds"] : NAN), "-", "< 1 %",
          Met(!std::isnan(share), share < 1.0)});
}

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void CaptureRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir) {
  // A driver without captures answers 29 (a channel failure without a code) and sends nothing.
  ChildResult probe = Run({o.peer, "capture", o.library, device, dir + "/probe.txt"});
  if (probe.values.count("unavailable") || probe.values["result"] == 29) {
    AddRow({"4", "capture throughput, ecf_LeECF", "n/a (captures not built)", "bare copy loop",
            "-", ">= 0.8", "-"});
    AddRow({"5", "idle tail of a capture", "n/a (captures not built)", "-", "-", "< 1 %", "-"});
    return;
  }
  // A reading of 4 MiB of text lines from an instant printer; the file must hold it with every
  // LF stored as CR LF.
  std::string stream;
  char line[64];
  for (int i = 0; stream.size() < 4u * 1024 * 1024; ++i) {
    std::snprintf(line, sizeof line, "READING LINE %07d 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", i);
    stream += line;
  }
  // The file holds the answer as it came: the status byte, the stream and its end-of-text byte.
  std::string expected = "!";
  expected.reserve(stream.size() + stream.size() / 40);
  for (char c : stream) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  expected += '\x03';
  printer.SetReadingText(stream);
  const std::string captured = dir + "/capture.txt", copied = dir + "/copy.txt";
  std::vector<double> rate, bare_rate, ratio, ratio_less_pause;
  bool right = true;
  const double mib = stream.size() / (1024.0 * 1024.0);
  for (int round = 0; round < std::max(1, std::min(o.rounds, 3)); ++round) {
    ChildResult d = Run({o.peer, "capture", o.library, device, captured});
    const bool stored = d.ok && d.values["result"] == 33 && FileContents(captured) == expected;
    right = right && stored;
    ChildResult b = Run({o.peer, "copy", device, copied});
    if (!d.ok || !b.ok || b.values["bytes"] != static_cast<double>(stream.size())) continue;
    rate.push_back(mib / d.values["seconds"]);
    bare_rate.push_back(mib / b.values["seconds"]);
    ratio.push_back(b.values["seconds"] / d.values["seconds"]);
    // The capture reads up to 4095 bytes at a time, and a read ends 100 ms after its last byte
    // when fewer came: the last read of every capture waits those 100 ms after the stream ended.
    ratio_less_pause.push_back(b.values["seconds"] / (d.values["seconds"] - 0.1));
  }
  printer.SetReadingText("");
  unlink(captured.c_str());
  unlink(copied.c_str());
  const double q = Median(ratio);
  AddRow({"4", "capture of a 4 MiB reading, ecf_LeECF", Fmt("%.1f MiB/s", Median(rate)),
          "bare copy loop " + Fmt("%.1f MiB/s", Median(bare_rate)), Fmt("%.3f", q), ">= 0.8",
          Met(!std::isnan(q), q >= 0.8 && right)});
  AddRow({"4", "the same less the last read's 100 ms pause", "-", "-",
          Fmt("%.3f", Median(ratio_less_pause)), "-", "-"});
  AddRow({"4", "every byte stored right (LF as CR LF)", right ? "yes" : "NO", "-", "-", "yes",
          Met(true, right)});
  IdleCaptureRow(o, printer, device, dir);
}

void ReportWaitRow(const Options& o, ecfsim::SimPrinter& printer, const std::string& device) {
  if (!o.report_wait) {
    AddRow({"5", "report's status wait, processor", "skipped", "-", "-", "< 1 %", "-"});
    return;
  }
  // The printer is busy for two status polls: the driver waits some 24 s in all.
  printer.SetSilent("00", 2);
  ChildResult r = Run({o.peer, "report", o.library, device});
  printer.SetSilent("00", 0);
  const double share = r.ok ? 100.0 * r.values["cpu_seconds"] / r.values["seconds"] : NAN;
  AddRow({"5", "report's status wait (2 busy polls), processor", Fmt("%.3f %%", share),
          "of one core over " + Fmt("%.1f s", r.ok ? r.values["seconds"] : NAN), "-", "< 1 %",
          Met(!std::isnan(share), share < 1.0)});
}

// A port on 127.0.0.1 that nothing listens on at the moment.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  close(fd);
  return ok ? ntohs(a.sin_port) : 0;
}

bool AcceptsConnections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return ok;
}

// The network link through ser2net on 127.0.0.1 in front of the simulated printer: a status
// exchange over raw TCP and over RFC 2217 against the bare TCP exchange through the same server,
// and the 20-item receipt through the server at 9600 baud against its wire time.
void NetworkRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir) {
  const char* ser2net = "/usr/sbin/ser2net";
  if (!Executable(ser2net)) {
    AddRow({"8", "network link through ser2net", "n/a (ser2net missing)", "-", "-", "-", "-"});
    return;
  }
  const int raw = FreeLoopbackPort(), telnet = FreeLoopbackPort();
  const std::string config = dir + "/ser2net.yaml";
  // chardelay off: ser2net sends what the printer answers at once instead of waiting for the
  // time of two more characters (2 ms at 9600 baud) in case more come, as the port map's
  // documentation advises for a printer.
  std::ofstream(config) << "connection: &raw\n  accepter: tcp,127.0.0.1," << raw
                        << "\n  connector: serialdev," << device << ",9600n81,local\n"
                        << "  options:\n    chardelay: false\n"
                        << "connection: &rfc2217\n  accepter: telnet(rfc2217),tcp,127.0.0.1,"
                        << telnet << "\n  connector: serialdev," << device << ",9600n81,local\n"
                        << "  options:\n    chardelay: false\n";
  std::ofstream(dir + "/settings.ini", std::ios::trunc)
      << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM5=tcp://127.0.0.1:"
      << raw << "\nCOM6=rfc2217://127.0.0.1:" << telnet << "\nCOM8=tcp://127.0.0.1:" << raw
      << "?hold\nCOM9=rfc2217://127.0.0.1:" << telnet << "?hold\n";
  const pid_t server = fork();
  if (server == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(ser2net, "ser2net", "-n", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100 && !(AcceptsConnections(raw) && AcceptsConnections(telnet)); ++i) {
    usleep(50000);
  }
  usleep(100000);

  const std::string n = std::to_string(std::max(20, o.exchanges / 10));
  // The bare exchange goes to the same accepter as the driver: two accepters in front of one
  // device refuse each other's clients while either is letting its last connection go.
  const struct {
    const char* name;
    const char* mode;
    int bare_port;
  } kModes[] = {{"COM5", "raw TCP", raw}, {"COM6", "RFC 2217", -telnet}};
  // A status row (the peer's exchanges against its bare exchange) and its allocation row.
  auto status_rows = [&](const char* name, int bare_port, const char* kind,
                         const std::string& exchanges, const std::string& figure,
                         const std::string& allocation_figure, const std::string& baseline,
                         double goal) {
    std::vector<double> ratio, driver, bare;
    long allocations = 0;
    for (int round = 0; round < o.rounds; ++round) {
      ChildResult r = Run({o.peer, kind, o.library, name, std::to_string(bare_port), n, exchanges});
      if (!r.ok) continue;
      driver.push_back(r.values["us"]);
      bare.push_back(r.values["bare_us"]);
      ratio.push_back(r.values["us"] / r.values["bare_us"]);
      allocations += static_cast<long>(r.values["allocations"]);
    }
    const double q = Median(ratio);
    AddRow({"8", figure, Fmt("%.1f us", Median(driver)), baseline + Fmt("%.1f us", Median(bare)),
            Fmt("%.3f", q), Fmt("<= %.1f", goal), Met(!std::isnan(q), q <= goal)});
    AddRow({"8", allocation_figure, Fmt("%.0f", static_cast<double>(allocations)), "-", "-", "0",
            Met(true, allocations == 0)});
  };
  for (const auto& m : kModes) {
    status_rows(m.name, m.bare_port, "netmix", "10",
                std::string("ecf_EstadoImpressora over ") + m.mode + " (ser2net)",
                std::string("heap allocations per command, ") + m.mode, "bare TCP exchange ", 1.2);
  }

  // Held connections: one connection from the driver's open to its close, on each side.
  const struct {
    const char* name;
    const char* mode;
    int bare_port;
  } kHeld[] = {{"COM8", "raw TCP", raw}, {"COM9", "RFC 2217", -telnet}};
  for (const auto& m : kHeld) {
    status_rows(m.name, m.bare_port, "netheld", std::to_string(std::max(20, o.exchanges / 20)),
                std::string("ecf_EstadoImpressora, held ") + m.mode + " (ser2net)",
                std::string("heap allocations per command, held ") + m.mode,
                "bare held TCP exchange ", 1.1);
  }

  printer.SetPacing(true);
  // The 20-item receipt through one entry of the map against its wire time.
  auto receipt_row = [&](const char* name, const std::string& figure, double goal) {
    std::vector<double> ratio;
    std::vector<double> elapsed, wire;
    for (int round = 0; round < std::max(1, std::min(o.rounds, 3)); ++round) {
      const size_t before = printer.FrameCount();
      ChildResult r = Run({o.peer, "receipt", o.library, name, "0"});
      if (!r.ok || r.values["failures"] != 0) continue;
      const double w = WireSeconds(printer, before + 1, static_cast<size_t>(r.values["commands"]));
      elapsed.push_back(r.values["seconds"]);
      wire.push_back(w);
      ratio.push_back(r.values["seconds"] / w);
    }
    const double q = Median(ratio);
    AddRow({"8", figure, Fmt("%.3f s", Median(elapsed)), "wire time " + Fmt("%.3f s", Median(wire)),
            Fmt("%.4f", q), Fmt("<= %.2f", goal), Met(!std::isnan(q), q <= goal)});
  };
  for (const auto& m : kHeld) {
    receipt_row(m.name, std::string("20-item receipt, held ") + m.mode + " at 9600 baud", 1.03);
  }
  for (const auto& m : kModes) {
    receipt_row(m.name, std::string("20-item receipt over ") + m.mode + " at 9600 baud", 1.02);
  }
  printer.SetPacing(false);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

// The simulated printer listening on 127.0.0.1 itself (ecfsim --listen, raw), reached through the
// port map, against the same status exchange over its pseudo-terminal, round by round in one run.
void ListenRow(const Options& o, const std::string& device, const std::string& dir) {
  ecfsim::SimPrinter listening;
  ecfsim::ListenOptions options;
  options.port = 0;
  listening.Listen(options);
  std::string error;
  if (!listening.Start(&error)) {
    AddRow({"9", "ecf_EstadoImpressora through ecfsim --listen", "n/a (" + error + ")", "-", "-",
            "-", "-"});
    return;
  }
  const std::string entry = listening.device_path();
  const int port = std::stoi(entry.substr(entry.rfind(':') + 1));
  std::ofstream(dir + "/settings.ini", std::ios::trunc)
      << "[Corvantis]\n[Corvantis\\Ferrolux 32 bits]\n\n[Corvantis\\Ferrolux 32 bits\\V4.00]\n"
      << "Gerar Log=0\n\n[Corvantis\\Ferrolux 32 bits\\V4.00\\Portas]\nCOM9=" << entry << "\n";
  const std::string n = std::to_string(std::max(20, o.exchanges / 10));
  std::vector<double> tcp, pty, ratio;
  for (int round = 0; round < o.rounds; ++round) {
    ChildResult t = Run({o.peer, "netmix", o.library, "COM9", std::to_string(port), n, "10"});
    ChildResult p = Run({o.peer, "mix", o.library, device, n, "10"});
    if (!t.ok || !p.ok) continue;
    tcp.push_back(t.values["us"]);
    pty.push_back(p.values["us"]);
    ratio.push_back(t.values["us"] / p.values["us"]);
    std::fprintf(stderr, "  round %d: --listen %.1f us, pseudo-terminal %.1f us\n", round + 1,
                 t.values["us"], p.values["us"]);
  }
  listening.Stop();
  AddRow({"9", "ecf_EstadoImpressora through ecfsim --listen (raw TCP)",
          Fmt("%.1f us", Median(tcp)), "pseudo-terminal " + Fmt("%.1f us", Median(pty)),
          Fmt("%.3f", Median(ratio)), "-", "-"});
}

// The same status exchange with the simulator's page open and reading every event (ecfsim --web)
// against a printer without a page, round by round in one run (bench/page_bench.cpp).
void PageRow(const Options& o) {
  const std::string n = std::to_string(o.exchanges);
  const bench::PageFigures f = bench::MeasurePage(o.rounds, [&](const std::string& device) {
    ChildResult r = Run({o.peer, "mix", o.library, device, n, "10"});
    return r.ok ? r.values["us"] : NAN;
  });
  const char* figure = "ecf_EstadoImpressora with the page open, every event read";
  if (!f.error.empty()) {
    AddRow({"10", figure, "n/a (" + f.error + ")", "-", "-", "<= 1.05", "-"});
    return;
  }
  const double ratio = Median(f.ratio);
  AddRow({"10", figure, Fmt("%.1f us", Median(f.with_page)),
          "no page " + Fmt("%.1f us", Median(f.without)), Fmt("%.3f", ratio), "<= 1.05",
          Met(!std::isnan(ratio), ratio <= 1.05)});
  AddRow({"10", "frame events the page read of the frames taken",
          Fmt("%.0f", static_cast<double>(f.events_read)) + " of " +
              Fmt("%.0f", static_cast<double>(f.frames)),
          "dropped " + Fmt("%.0f", static_cast<double>(f.events_dropped)), "-", "all",
          Met(true, f.events_read == f.frames)});
}

void MemoryRows(const Options& o, const ExchangeRounds& e, const std::string& device) {
  ChildResult r = Run({o.peer, "receipt", o.library, device, "1"});
  const long receipt = r.ok ? static_cast<long>(r.values["allocations"] + r.values["traced_allocations"]) : -1;
  const long total = receipt < 0 ? -1 : receipt + e.allocations;
  const long commands = 2L * static_cast<long>(r.values["commands"]) + e.commands;
  AddRow({"6", "heap allocations on the command path",
          total < 0 ? "n/a" : std::to_string(total) + " in " + std::to_string(commands) + " commands",
          "-", "-", "0", Met(total >= 0, total == 0)});
  AddRow({"6", "peak resident memory, driver open + receipt",
          r.ok ? std::to_string(r.max_rss_kib) + " KiB" : "n/a",
          "bare exchange program " + std::to_string(e.bare_rss) + " KiB",
          r.ok && e.bare_rss > 0 ? Fmt("%.2f", double(r.max_rss_kib) / e.bare_rss) : "n/a", "-",
          "-"});
}

// One Wine line: the Windows program of one architecture against the bare Win32 exchange of the
// same architecture. ARCH names the DLL; MISSING, when set, says why the line cannot be measured.
void WineRow(const Options& o, const std::string& device, const std::string& arch,
             const std::string& wine, const std::string& wine_dir, const std::string& missing,
             const std::string& emulator = "") {
  // Under an emulator both sides of the ratio run emulated: the line is printed, but no goal
  // applies to it.
  const std::string figure = "Wine: ecf_EstadoImpressora, Tamrisk.dll " + arch +
                             (emulator.empty() ? "" : " (under " + emulator + ")");
  const std::string goal = emulator.empty() ? "<= 1.2" : "-";
  const char* prefix = getenv("WINEPREFIX");
  if (!missing.empty() || !Executable(wine) || wine_dir.empty() || prefix == nullptr) {
    AddRow({"7", figure, "n/a (" + (missing.empty() ? std::string("no Wine") : missing) + ")",
            "bare Win32 exchange", "-", goal, "-"});
    return;
  }
  const std::string link = std::string(prefix) + "/dosdevices/com7";
  unlink(link.c_str());
  if (symlink(device.c_str(), link.c_str()) != 0) {
    AddRow({"7", figure, "n/a (COM7 link)", "-", "-", goal, "-"});
    return;
  }
  // Wine serves each port call with more work than Linux does; fewer exchanges keep the run short.
  const int n = std::max(100, o.exchanges / 4);
  ChildResult r = Run({wine, wine_dir + "/tamrisk_bench_win.exe", "COM7", std::to_string(n),
                       std::to_string(o.rounds)},
                      wine_dir, wine_dir + "/wine.log");  // Wine and its server talk a lot
  std::vector<double> bare, driver, ratio;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    double b, d;
    if (std::sscanf(line.c_str(), "round bare_us %lf driver_us %lf", &b, &d) == 2) {
      bare.push_back(b);
      driver.push_back(d);
      ratio.push_back(d / b);
      std::fprintf(stderr, "  wine %s round: bare %.1f us, driver %.1f us\n", arch.c_str(), b, d);
    }
  }
  lines.clear();
  lines.str(r.output);
  while (std::getline(lines, line)) {
    if (line.rfind("calls ", 0) == 0) {
      g_notes.push_back("Wine " + arch + ", microseconds per call on an open port: " +
                        line.substr(6));
    }
  }
  const double q = Median(ratio);
  AddRow({"7", figure, Fmt("%.1f us", Median(driver)),
          "bare Win32 exchange " + Fmt("%.1f us", Median(bare)), Fmt("%.3f", q), goal,
          emulator.empty() ? Met(!std::isnan(q), q <= 1.2) : "-"});
  if (!emulator.empty() && !std::isnan(q)) {
    g_notes.push_back("Wine " + arch + " ran under " + emulator +
                      " (this kernel runs no 32-bit code): the bare exchange ran there too");
  }
}

// The i686 DLL (the product) first, then the x86_64 one.
void WineRows(const Options& o, const std::string& device) {
  WineRow(o, device, "i686", o.wine32, o.wine32_dir,
          o.wine32.empty() && o.wine32_missing.empty() ? "not asked for" : o.wine32_missing,
          o.wine32_emulator);
  WineRow(o, device, "x86_64", o.wine, o.wine_dir, "");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const std::string here = Dirname(argv[0]);
  o.peer = here + "/tamrisk_bench_peer";
  o.library = here + "/../driver/libtamrisk.so";
  o.bare_library = here + "/libtamrisk_bench_bare.so";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--rounds") o.rounds = std::max(1, std::atoi(next().c_str()));
    else if (a == "--exchanges") o.exchanges = std::max(10, std::atoi(next().c_str()));
    else if (a == "--peer") o.peer = next();
    else if (a == "--library") o.library = next();
    else if (a == "--python") o.python = next();
    else if (a == "--pyserial") o.pyserial = next();
    else if (a == "--bare-library") o.bare_library = next();
    else if (a == "--strace") o.strace = next();
    else if (a == "--wine") o.wine = next();
    else if (a == "--wine-dir") o.wine_dir = next();
    else if (a == "--wine32") o.wine32 = next();
    else if (a == "--wine32-dir") o.wine32_dir = next();
    else if (a == "--wine32-emulator") o.wine32_emulator = next();
    else if (a == "--wine32-missing") o.wine32_missing = next();
    else if (a == "--skip-report-wait") o.report_wait = false;
    else if (a == "--only-network") o.only_network = true;
    else if (a == "--only-wine") o.only_wine = true;
    else {
      std::fprintf(stderr, "tamrisk_bench: unknown argument %s (see bench/bench_main.cpp)\n",
                   a.c_str());
      return 2;
    }
  }
  if (!Executable(o.peer) || access(o.library.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "tamrisk_bench: %s or %s is missing\n", o.peer.c_str(), o.library.c_str());
    return 1;
  }

  std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                        "/tamrisk-bench-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) return 1;
  const std::string dir = pattern;
  setenv("TAMRISK_HOME", dir.c_str(), 1);  // the children's trace files

  ecfsim::SimPrinter printer;
  std::string error;
  if (!printer.Start(&error)) {
    std::fprintf(stderr, "tamrisk_bench: simulated printer: %s\n", error.c_str());
    return 1;
  }
  const std::string device = printer.device_path();
  std::fprintf(stderr, "simulated printer on %s; %d rounds of %d exchanges\n", device.c_str(),
               o.rounds, o.exchanges);

  if (o.only_wine) {
    std::fprintf(stderr, "7: Wine\n");
    WineRows(o, device);
  } else if (!o.only_network) {
    std::fprintf(stderr, "1, 2: exchanges\n");
    ExchangeRounds e = MeasureExchanges(o, device);
    ExchangeRows(o, e, device, dir);
    DriverWorkRow();
    std::fprintf(stderr, "3: receipt against the wire\n");
    WireRows(o, printer, device, dir);
    std::fprintf(stderr, "4, 5: capture, idle\n");
    CaptureRows(o, printer, device, dir);
    ReportWaitRow(o, printer, device);
    std::fprintf(stderr, "6: memory\n");
    MemoryRows(o, e, device);
    std::fprintf(stderr, "7: Wine\n");
    WineRows(o, device);
  }
  if (!o.only_wine) {
    std::fprintf(stderr, "8: network link\n");
    NetworkRows(o, printer, device, dir);
    std::fprintf(stderr, "9: ecfsim --listen\n");
    ListenRow(o, device, dir);
    std::fprintf(stderr, "10: the simulator's page\n");
    PageRow(o);
  }
  printer.Stop();

  std::printf("\n");
  PrintTable();
  const std::string cmd = "rm -rf '" + dir + "'";
  (void)!system(cmd.c_str());
  return 0;
}
