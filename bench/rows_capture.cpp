// Rows 4 and 5: a 4 MiB reading captured to a file against the bare copy loop, the processor a
// capture's idle tail takes, and that of the report's status wait.
#include "rows.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

// The idle tail of a capture: the reading's end-of-text byte stands behind a zero byte in the
// same chunk, where the capture does not see it, so the driver waits out the capture's quiet
// limit (next_timeout, 3 s).
namespace {

void IdleCaptureRow(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                    const std::string& dir) {
  printer.SetReadingText(std::string("A\0\3B", 4));
  ChildResult r = Run({o.peer, "idle", o.library, device, dir + "/idle.txt", "3"});
  printer.SetReadingText("");
  if (!r.ok) {
    AddFailedRow("5", "idle tail of a capture (next_timeout 3), processor", "< 1 %", r.failure);
    return;
  }
  const double share =
      r.ok && r.values["seconds"] > 0 ? 100.0 * r.values["cpu_seconds"] / r.values["seconds"] : NAN;
  AddRow({"5", "idle tail of a capture (next_timeout 3), processor", Fmt("%.3f %%", share),
          "of one core over " + Fmt("%.1f s", r.ok ? r.values["seconds"] : NAN), "-", "< 1 %",
          Met(!std::isnan(share), share < 1.0)});
}

}  // namespace

void CaptureRows(const Options& o, ecfsim::SimPrinter& printer, const std::string& device,
                 const std::string& dir) {
  // A driver without captures answers 29 (a channel failure without a code) and sends nothing.
  ChildResult probe = Run({o.peer, "capture", o.library, device, dir + "/probe.txt"});
  if (probe.values.count("unavailable") || probe.values["result"] == 29) {
    AddRow({"4", "capture throughput, ecf_LeECF", "n/a (captures not built)", "bare copy loop", "-",
            ">= 0.8", "-"});
    AddRow({"5", "idle tail of a capture", "n/a (captures not built)", "-", "-", "< 1 %", "-"});
    return;
  }
  // A reading of 4 MiB of text lines from an instant printer; the file must hold it with every
  // LF stored as CR LF.
  std::string stream;
  char line[64];
  for (int i = 0; stream.size() < 4u * 1024 * 1024; ++i) {
    std::snprintf(line, sizeof line, "READING LINE %07d 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
                  i);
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
  std::vector<double> rate, rate_less_pause, bare_rate, ratio, ratio_less_pause;
  bool right = true;
  RowRounds rounds;
  const double mib = stream.size() / (1024.0 * 1024.0);
  for (int round = 0; round < std::max(1, std::min(o.rounds, 3)); ++round) {
    ChildResult d = Run({o.peer, "capture", o.library, device, captured});
    const bool stored = d.ok && d.values["result"] == 33 && FileContents(captured) == expected;
    right = right && stored;
    ChildResult b = Run({o.peer, "copy", device, copied});
    if (!rounds.Take(d, round) || !rounds.Take(b, round)) continue;
    if (b.values["bytes"] != static_cast<double>(stream.size())) {
      rounds.failure = "round " + std::to_string(round + 1) + ": the bare copy stored " +
                       Fmt("%.0f", b.values["bytes"]) + " bytes";
      continue;
    }
    rate.push_back(mib / d.values["seconds"]);
    bare_rate.push_back(mib / b.values["seconds"]);
    ratio.push_back(b.values["seconds"] / d.values["seconds"]);
    // The capture reads up to 4095 bytes at a time, and a read ends 100 ms after its last byte
    // when fewer came: the last read of every capture waits those 100 ms after the stream ended,
    // as the capture's rules say. The bare loop stops at the end-of-text byte.
    rate_less_pause.push_back(mib / (d.values["seconds"] - 0.1));
    ratio_less_pause.push_back(b.values["seconds"] / (d.values["seconds"] - 0.1));
  }
  printer.SetReadingText("");
  unlink(captured.c_str());
  unlink(copied.c_str());
  if (rounds.failed()) {
    AddFailedRow("4", "capture of a 4 MiB reading, ecf_LeECF", ">= 0.8", rounds.failure);
    AddFailedRow("4", "the same less the last read's 100 ms pause", "-", rounds.failure);
  } else {
    const double q = Median(ratio);
    AddRow({"4", "capture of a 4 MiB reading, ecf_LeECF", Fmt("%.1f MiB/s", Median(rate)),
            "bare copy loop " + Fmt("%.1f MiB/s", Median(bare_rate)), Fmt("%.3f", q), ">= 0.8",
            Met(!std::isnan(q), q >= 0.8 && right)});
    AddRow({"4", "the same less the last read's 100 ms pause (a rule)",
            Fmt("%.1f MiB/s", Median(rate_less_pause)),
            "bare copy loop " + Fmt("%.1f MiB/s", Median(bare_rate)),
            Fmt("%.3f", Median(ratio_less_pause)), "-", "-"});
  }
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

}  // namespace bench
