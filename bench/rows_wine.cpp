// Row 7: the Windows program under Wine against the bare Win32 exchange of the same architecture,
// the i686 DLL (the product) first.
#include "rows.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace bench {

// One Wine line: the Windows program of one architecture against the bare Win32 exchange of the
// same architecture. ARCH names the DLL; MISSING, when set, says why the line cannot be measured.
namespace {

// The Win32 communications calls that an exchange can make.
constexpr const char* kCommCalls[] = {
    "CreateFileA",        "CloseHandle",     "GetCommState",     "SetCommState",
    "GetCommTimeouts",    "SetCommTimeouts", "PurgeComm",        "ClearCommError",
    "WriteFile",          "ReadFile",        "WaitCommEvent",    "GetCommModemStatus",
    "EscapeCommFunction", "SetupComm",       "FlushFileBuffers",
};

// The communications calls in a relay trace between the program's two markers, by name. A call
// made through KERNEL32 that Wine passes on to KERNELBASE appears under both: each is counted
// once, under the name the caller used (KERNEL32, whose entry comes first; KERNELBASE alone when
// the caller linked to it).
std::map<std::string, long> CountCommCalls(const std::string& trace_file, bool* marked) {
  std::map<std::string, long> calls;
  std::ifstream in(trace_file);
  std::string line;
  bool counting = false, after_kernel32 = false;
  std::string last;
  *marked = false;
  while (std::getline(in, line)) {
    const size_t call = line.find(":Call KERNEL");
    if (call == std::string::npos) continue;
    if (line.find("tamrisk-count-start") != std::string::npos) {
      counting = true;
      continue;
    }
    if (line.find("tamrisk-count-end") != std::string::npos) {
      *marked = counting;
      break;
    }
    if (!counting) continue;
    const bool kernel32 = line.compare(call + 6, 9, "KERNEL32.") == 0;
    const size_t name_at = line.find('.', call) + 1;
    const size_t paren = line.find('(', name_at);
    if (paren == std::string::npos) continue;
    const std::string name = line.substr(name_at, paren - name_at);
    const bool repeat = !kernel32 && after_kernel32 && name == last;
    after_kernel32 = kernel32;
    last = name;
    if (repeat) continue;
    for (const char* c : kCommCalls) {
      if (name == c) ++calls[name];
    }
  }
  return calls;
}

// One side's calls per command, from Wine's relay trace of N exchanges between two markers
// (start-up, the driver's open and the first exchanges do not count).
bool CallsPerCommand(const std::string& wine, const std::string& wine_dir, const char* side,
                     SyscallFigure* figure, std::string* failure) {
  const int n = 20;
  const char* old = getenv("WINEDEBUG");
  const std::string saved = old != nullptr ? old : "";
  setenv("WINEDEBUG", "+relay", 1);
  const std::string trace = wine_dir + "/relay.log";
  unlink(trace.c_str());
  ChildResult r =
      Run({wine, wine_dir + "/tamrisk_bench_win.exe", "COM7", "count", side, std::to_string(n)},
          wine_dir, trace);
  if (old != nullptr) {
    setenv("WINEDEBUG", saved.c_str(), 1);
  } else {
    unsetenv("WINEDEBUG");
  }
  bool marked = false;
  const std::map<std::string, long> counts = CountCommCalls(trace, &marked);
  unlink(trace.c_str());
  if (!r.ok || !marked) {
    *failure = !r.ok ? r.failure : "the relay trace holds no count markers";
    return false;
  }
  figure->total = 0;
  for (const auto& [name, count] : counts) {
    const double per = static_cast<double>(count) / n;
    figure->by_name[name] = per;
    figure->total += per;
  }
  figure->ok = true;
  return true;
}

// The Win32 communications calls per status command of the driver and of the bare exchange,
// side by side, and why each call the driver makes beyond the bare exchange is kept.
void CallCountRow(const std::string& wine, const std::string& wine_dir, const std::string& arch) {
  const std::string figure = "Win32 calls per command, Tamrisk.dll " + arch;
  SyscallFigure driver, bare;
  std::string failure;
  if (!CallsPerCommand(wine, wine_dir, "driver", &driver, &failure) ||
      !CallsPerCommand(wine, wine_dir, "bare", &bare, &failure)) {
    AddFailedRow("7", figure, "-", failure);
    return;
  }
  AddRow({"7", figure, Fmt("%.1f", driver.total), "bare Win32 exchange " + Fmt("%.1f", bare.total),
          Fmt("%+.1f", driver.total - bare.total), "-", "-"});
  AddNote("Win32 calls of ecf_EstadoImpressora, " + arch + ": " + Breakdown(driver));
  AddNote("Win32 calls of the bare exchange, " + arch + ": " + Breakdown(bare));
}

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
  const std::string log = wine_dir + "/wine.log";  // Wine and its server talk a lot
  unlink(log.c_str());
  ChildResult r = Run({wine, wine_dir + "/tamrisk_bench_win.exe", "COM7", std::to_string(n),
                       std::to_string(o.rounds)},
                      wine_dir, log);
  if (!r.ok) {
    AddFailedRow("7", figure, goal, r.failure);
    CallCountRow(wine, wine_dir, arch);
    return;
  }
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
      AddNote("Wine " + arch + ", microseconds per call on an open port: " + line.substr(6));
    }
  }
  const double q = Median(ratio);
  AddRow({"7", figure, Fmt("%.1f us", Median(driver)),
          "bare Win32 exchange " + Fmt("%.1f us", Median(bare)), Fmt("%.3f", q), goal,
          emulator.empty() ? Met(!std::isnan(q), q <= 1.2) : "-"});
  if (!emulator.empty() && !std::isnan(q)) {
    AddNote("Wine " + arch + " ran under " + emulator +
            " (this kernel runs no 32-bit code): the bare exchange ran there too");
  }
  CallCountRow(wine, wine_dir, arch);
}

}  // namespace

// The i686 DLL (the product) first, then the x86_64 one.
void WineRows(const Options& o, const std::string& device) {
  WineRow(o, device, "i686", o.wine32, o.wine32_dir,
          o.wine32.empty() && o.wine32_missing.empty() ? "not asked for" : o.wine32_missing,
          o.wine32_emulator);
  WineRow(o, device, "x86_64", o.wine, o.wine_dir, "");
  AddNote(
      "Win32 calls: both sides open and close the port for every command and read its state "
      "(CreateFile, CloseHandle, GetCommState: the command's rules); the driver's ClearCommError "
      "is a rule too (a write is refused while the transmit queue holds bytes, and the query "
      "clears the line errors pending from before), and its GetCommTimeouts looks whether the "
      "port already has no write limit, so that the timeouts are set once, for the read; the line "
      "state is set only where more than CTS flow differs (a write without CTS flow undoes the "
      "open's)");
}

}  // namespace bench
