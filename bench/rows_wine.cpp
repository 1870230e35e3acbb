// Row 7: the Windows program under Wine against the bare Win32 exchange of the same architecture,
// the i686 DLL (the product) first.
#include "rows.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace bench {

// One Wine line: the Windows program of one architecture against the bare Win32 exchange of the
// same architecture. ARCH names the DLL; MISSING, when set, says why the line cannot be measured.
namespace {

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
}

}  // namespace

// The i686 DLL (the product) first, then the x86_64 one.
void WineRows(const Options& o, const std::string& device) {
  WineRow(o, device, "i686", o.wine32, o.wine32_dir,
          o.wine32.empty() && o.wine32_missing.empty() ? "not asked for" : o.wine32_missing,
          o.wine32_emulator);
  WineRow(o, device, "x86_64", o.wine, o.wine_dir, "");
}

}  // namespace bench
