// The benchmark's harness: its options, the measured children it runs, the figures it takes
// from them (medians, system calls), and the table it prints. Each group of rows is a file of
// its own (rows_*.cpp, declared in rows.h) that measures through these.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim_printer.h"

namespace bench {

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
  // Why the child failed, when it did: how it ended, the failed exchanges it counted and the
  // causes it printed (its stderr lines beginning with "failure: ").
  std::string failure;
};

std::string Dirname(const std::string& path);
bool Executable(const std::string& path);

// Runs argv with stdout captured, in cwd when given, stderr into errors when given (else passed
// on); reads "key value" lines. A child that exits other than 0, or prints a "failures" count
// other than 0, has failed: its failure says why, and is printed at once.
ChildResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
                const std::string& errors = "");

double Median(std::vector<double> v);

// System calls per exchange: the difference between a long and a short run, so that start-up and
// the driver's open do not count.
struct SyscallFigure {
  bool ok = false;
  double total = 0;
  std::map<std::string, double> by_name;
};
// argv_with_n runs the exchange N times, N at n_index.
SyscallFigure SyscallsPerExchange(const Options& o, const std::string& dir,
                                  const std::vector<std::string>& argv_with_n, size_t n_index);
// The calls by name, most first: "read 2.0, write 1.0".
std::string Breakdown(const SyscallFigure& f);

// Wire time of the frames the printer received from index `from` on, each with its one-byte
// reply: 10 bits a byte (8N1) at 9600 baud.
double WireSeconds(const ecfsim::SimPrinter& printer, size_t from, size_t count);

std::string FileContents(const std::string& path);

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

// A figure as text; "n/a" for NaN.
std::string Fmt(const char* format, double v);
// Whether a goal was met: "yes", "NO", or "-" when the figure is unknown.
std::string Met(bool known, bool met);
void AddRow(const Row& row);
// A row whose measurement failed in any round: no value and no ratio, the goal not met, and the
// cause beside it and again below the table; the benchmark then ends with status 1.
void AddFailedRow(const std::string& number, const std::string& figure, const std::string& goal,
                  const std::string& failure);
bool AnyRowFailed();

// The rounds of one row: the first failure among them, which fails the whole row.
struct RowRounds {
  std::string failure;
  // Whether r succeeded; the first failure is kept with its round's number.
  bool Take(const ChildResult& r, int round);
  bool failed() const { return !failure.empty(); }
};
// A line printed below the table.
void AddNote(const std::string& note);
void PrintTable();

}  // namespace bench
