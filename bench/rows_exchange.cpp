// Rows 1, 2 and 6: the status exchange with the trace off and on against the bare exchange, the
// system calls of each, the driver's overhead against pyserial's, the driver's own work without
// a line, and the heap and peak memory of the command path.
#include "rows.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tamrisk.h"

namespace bench {

// Each round runs one "mix" child for the driver figures and, when python and the pyserial script
// are set, one pyserial child. A failed round pushes NaN into every vector, so index i is round i
// in all of them.
ExchangeRounds MeasureExchanges(const Options& o, const std::string& device) {
  ExchangeRounds e;
  const std::string n = std::to_string(o.exchanges);
  const bool python = Executable(o.python) && !o.pyserial.empty();
  for (int round = 0; round < o.rounds; ++round) {
    // The bare exchange takes turns with each measured one inside one process, in blocks.
    double bare = NAN, off = NAN, on = NAN, py = NAN, py_bare = NAN;
    ChildResult r = Run({o.peer, "mix", o.library, device, n, "25"});
    if (e.driver_rounds.Take(r, round)) {
      bare = r.values["bare_us"];
      off = r.values["us"];
      on = r.values["traced_us"];
      e.allocations += static_cast<long>(r.values["allocations"]);
      // Allocations and commands are summed only over rounds that succeeded; each exchange counts
      // as two commands.
      e.commands += 2L * o.exchanges;
    }
    if (python) {
      ChildResult p = Run({o.python, o.pyserial, device, n, o.bare_library});
      if (e.py_rounds.Take(p, round)) {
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
    // Ratios are taken within a round: bare 100 us and off 110 us give 1.10.
    e.ratio_off.push_back(off / bare);
    e.ratio_on.push_back(on / bare);
    e.ratio_py.push_back(py / py_bare);
    // Example: off 110, bare 100, py 300 and py_bare 150 give 10 / 150 = 0.067.
    e.overhead_vs_py.push_back((off - bare) / (py - py_bare));
  }
  // The peak memory of a 100-exchange bare run is the baseline for row 6's memory ratio.
  ChildResult r = Run({o.peer, "bare", device, "100"});
  e.bare_rss = r.max_rss_kib;
  return e;
}

void ExchangeRows(const Options& o, const ExchangeRounds& e, const std::string& device,
                  const std::string& dir) {
  // Each column's median is taken on its own, so r_off is the median of the per-round ratios, not
  // off / bare.
  const double bare = Median(e.bare), off = Median(e.off), on = Median(e.on), py = Median(e.py);
  const double r_off = Median(e.ratio_off), r_on = Median(e.ratio_on);
  if (e.driver_rounds.failed()) {
    AddFailedRow("1", "ecf_EstadoImpressora, trace off", "<= 1.2", e.driver_rounds.failure);
    AddFailedRow("1", "ecf_EstadoImpressora, trace on", "<= 1.5", e.driver_rounds.failure);
  } else {
    AddRow({"1", "ecf_EstadoImpressora, trace off", Fmt("%.1f us", off),
            "bare exchange " + Fmt("%.1f us", bare), Fmt("%.3f", r_off), "<= 1.2",
            Met(!std::isnan(r_off), r_off <= 1.2)});
    AddRow({"1", "ecf_EstadoImpressora, trace on", Fmt("%.1f us", on),
            "bare exchange " + Fmt("%.1f us", bare), Fmt("%.3f", r_on), "<= 1.5",
            Met(!std::isnan(r_on), r_on <= 1.5)});
  }

  SyscallFigure s_bare, s_off, s_on, s_py;
  if (Executable(o.strace)) {
    // The last argument is the index of "N" in that argv, which SyscallsPerExchange replaces with
    // 50 and then 250.
    s_bare = SyscallsPerExchange(o, dir, {o.peer, "bare", device, "N"}, 3);
    s_off = SyscallsPerExchange(o, dir, {o.peer, "status", o.library, device, "N", "0"}, 4);
    s_on = SyscallsPerExchange(o, dir, {o.peer, "status", o.library, device, "N", "1"}, 4);
    if (Executable(o.python))
      s_py = SyscallsPerExchange(o, dir, {o.python, o.pyserial, device, "N"}, 3);
  } else {
    AddNote("system calls not counted: strace is missing");
  }
  const double d_off = s_off.ok && s_bare.ok ? s_off.total - s_bare.total : NAN;
  // The limit is 4.05 against a goal of +4, so a difference that prints as "+4.0" passes: 4.04
  // passes, while 4.06 prints "+4.1" and fails.
  AddRow({"1", "system calls per exchange, trace off", Fmt("%.1f", s_off.ok ? s_off.total : NAN),
          "bare exchange " + Fmt("%.1f", s_bare.ok ? s_bare.total : NAN), Fmt("%+.1f", d_off),
          "<= +4", Met(!std::isnan(d_off), d_off <= 4.05)});
  AddRow({"1", "system calls per exchange, trace on", Fmt("%.1f", s_on.ok ? s_on.total : NAN),
          "bare exchange " + Fmt("%.1f", s_bare.ok ? s_bare.total : NAN),
          Fmt("%+.1f", s_on.ok && s_bare.ok ? s_on.total - s_bare.total : NAN), "-", "-"});

  const double py_bare = Median(e.py_bare);
  // Each overhead is taken within its round, as the ratios are.
  std::vector<double> driver_over, py_over;
  // Index i pairs values from the same round, since MeasureExchanges pushes one entry per round
  // into each vector.
  for (size_t i = 0; i < e.off.size(); ++i) {
    driver_over.push_back(e.off[i] - e.bare[i]);
    py_over.push_back(e.py[i] - e.py_bare[i]);
  }
  const double over_driver = Median(driver_over), over_py = Median(py_over);
  // r_py is the median of the per-round overhead ratios, not over_driver / over_py.
  const double r_py = Median(e.overhead_vs_py);
  if (e.py_rounds.failed()) {
    AddFailedRow("2", "pyserial exchange", "-", e.py_rounds.failure);
  } else {
    AddRow({"2", "pyserial exchange", Fmt("%.1f us", py),
            "bare exchange " + Fmt("%.1f us", py_bare), Fmt("%.3f", Median(e.ratio_py)), "-", "-"});
  }
  if (e.driver_rounds.failed() || e.py_rounds.failed()) {
    // When both failed, the driver's failure is the one shown.
    AddFailedRow("2", "driver's overhead above the bare exchange", "<= 0.2",
                 e.driver_rounds.failed() ? e.driver_rounds.failure : e.py_rounds.failure);
  } else {
    AddRow({"2", "driver's overhead above the bare exchange", Fmt("%.1f us", over_driver),
            "pyserial's " + Fmt("%.1f us", over_py), Fmt("%.3f", r_py), "<= 0.2",
            Met(!std::isnan(r_py), r_py <= 0.2)});
  }
  if (s_py.ok) {
    AddRow({"2", "system calls per exchange, pyserial", Fmt("%.1f", s_py.total),
            "bare exchange " + Fmt("%.1f", s_bare.ok ? s_bare.total : NAN),
            Fmt("%+.1f", s_bare.ok ? s_py.total - s_bare.total : NAN), "-", "-"});
  }
  if (s_bare.ok) AddNote("system calls of the bare exchange: " + Breakdown(s_bare));
  if (s_off.ok) AddNote("system calls of ecf_EstadoImpressora: " + Breakdown(s_off));
  if (s_on.ok) AddNote("the same traced: " + Breakdown(s_on));
}

namespace {

// The driver's own work per command, without any line: the library link to a fiscal connection
// library living in this process that answers every frame with '!' at once.
int TAMRISK_CALL InProcessConnect(char*) { return 1; }
// Fills the whole reply buffer, *len bytes, with '!' and returns 0, so each command is answered at
// once with no line involved.
int TAMRISK_CALL InProcessProcess(const char*, int, char* reply, int* len, int, int) {
  std::memset(reply, '!', static_cast<size_t>(*len));
  return 0;
}
int TAMRISK_CALL InProcessClose() { return 0; }

class InProcessLibrary : public tamrisk::ModuleLoader {
 public:
  // Every name loads to this object, which serves as the handle. Symbol maps the three names below
  // to the functions above and returns null for any other.
  void* Load(const char*) override { return this; }
  void* Symbol(void*, const char* name) override {
    if (std::strcmp(name, "FiscalConnection") == 0)
      return reinterpret_cast<void*>(&InProcessConnect);
    if (std::strcmp(name, "ProcessFiscalCmd") == 0)
      return reinterpret_cast<void*>(&InProcessProcess);
    if (std::strcmp(name, "FechaPorta") == 0) return reinterpret_cast<void*>(&InProcessClose);
    return nullptr;
  }
  void Free(void*) override {}
};

}  // namespace

void DriverWorkRow() {
  // Static, so the object outlives the call while the installed platform points at it.
  static InProcessLibrary library;
  tamrisk::Platform p = tamrisk::SystemPlatform();
  p.modules = &library;
  tamrisk::InstallPlatform(p);
  // When initialisation fails, the function returns before any timing.
  if (ecf_InicializaDLL("COM9") != ECF_OK) return;
  double ns[2] = {NAN, NAN};
  for (int trace = 0; trace < 2; ++trace) {
    ecf_LogSerial(trace ? "1" : "0");
    // Traced sales run a tenth as many times: 20000 against 200000.
    const int count = trace ? 20000 : 200000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0");
    }
    // Nanoseconds per sale: elapsed steady-clock time divided by count.
    ns[trace] =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        count;
  }
  ecf_LogSerial("0");
  ecf_FinalizaDLL();
  // The system platform is installed again, so later rows load the real library.
  tamrisk::InstallPlatform(tamrisk::SystemPlatform());
  AddRow({"1", "driver's own work per sale, no line, trace off", Fmt("%.0f ns", ns[0]), "-", "-",
          "-", "-"});
  AddRow({"1", "the same, trace on", Fmt("%.0f ns", ns[1]), "-", "-", "-", "-"});
}

void MemoryRows(const Options& o, const ExchangeRounds& e, const std::string& device) {
  ChildResult r = Run({o.peer, "receipt", o.library, device, "1"});
  if (!r.ok || e.driver_rounds.failed()) {
    const std::string failure = !r.ok ? r.failure : e.driver_rounds.failure;
    AddFailedRow("6", "heap allocations on the command path", "0", failure);
    AddFailedRow("6", "peak resident memory, driver open + receipt", "-", failure);
    return;
  }
  // The receipt's untraced and traced allocations are added to those summed over the mix rounds. A
  // receipt of 25 commands beside 20000 mix commands prints "N in 20050 commands".
  const long receipt =
      r.ok ? static_cast<long>(r.values["allocations"] + r.values["traced_allocations"]) : -1;
  const long total = receipt < 0 ? -1 : receipt + e.allocations;
  const long commands = 2L * static_cast<long>(r.values["commands"]) + e.commands;
  AddRow(
      {"6", "heap allocations on the command path",
       total < 0 ? "n/a" : std::to_string(total) + " in " + std::to_string(commands) + " commands",
       "-", "-", "0", Met(total >= 0, total == 0)});
  // The ratio is printed only when bare_rss is above 0.
  AddRow({"6", "peak resident memory, driver open + receipt",
          r.ok ? std::to_string(r.max_rss_kib) + " KiB" : "n/a",
          "bare exchange program " + std::to_string(e.bare_rss) + " KiB",
          r.ok && e.bare_rss > 0 ? Fmt("%.2f", double(r.max_rss_kib) / e.bare_rss) : "n/a", "-",
          "-"});
}

}  // namespace bench
