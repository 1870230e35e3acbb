/*
 * Runs benchmark children and turns what they print into figures and a table. Run forks and execs
 * a program with its stdout and stderr on two pipes. It parses "key value" lines from stdout into
 * ChildResult::values and builds a failure text from the exit status, a "failures" count and the
 * stderr lines carrying "failure: ". SyscallsPerExchange runs a child twice under strace and
 * subtracts the two counts, and Median, WireSeconds and Fmt turn raw numbers into table text.
 * AddRow, AddNote and AddFailedRow collect into file-wide lists in call order, and PrintTable
 * prints them once every row is in.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// Filled by AddRow and AddFailedRow and read by PrintTable; rows print in the order they were
// added.
std::vector<Row> g_rows;
std::vector<std::string> g_notes;
// One line per failed row; when it is non-empty, AnyRowFailed is true and PrintTable adds its
// FAILED section.
std::vector<std::string> g_failures;

}  // namespace

std::string Dirname(const std::string& path) {
  // Everything before the last slash: "/a/b" gives "/a", "name" gives ".", and "/x" gives an empty
  // string.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool Executable(const std::string& path) {
  // An empty path is rejected before access() is asked whether this process may execute the file.
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

namespace {

// What ended a child that failed: its exit status or the signal that killed it.
std::string StatusText(int status) {
  char text[96];
  if (WIFSIGNALED(status)) {
    std::snprintf(text, sizeof text, "killed by signal %d (%s)", WTERMSIG(status),
                  strsignal(WTERMSIG(status)));
  } else {
    // -1 stands in when the status shows neither a normal exit nor a kill signal.
    std::snprintf(text, sizeof text, "exit status %d",
                  WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return text;
}

// The lines of text that begin with "failure: ", without it, joined by "; ".
std::string FailureLines(const std::string& text) {
  std::istringstream lines(text);
  std::string line, out;
  while (std::getline(lines, line)) {
    // at + 9 skips the nine characters of "failure: ", so "peer failure: no reply" contributes "no
    // reply".
    const size_t at = line.find("failure: ");
    if (at == std::string::npos) continue;
    out += (out.empty() ? "" : "; ") + line.substr(at + 9);
  }
  return out;
}

}  // namespace

ChildResult Run(const std::vector<std::string>& argv, const std::string& cwd,
                const std::string& errors) {
  ChildResult r;
  int out[2], err[2];
  // A failed pipe returns r with ok false and an empty failure text.
  if (pipe(out) != 0) return r;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    // In the child, stdout and stderr go to the pipes' write ends and all four pipe descriptors
    // are closed, so only fds 1 and 2 keep the pipes open.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    // 127 is the status the parent then reports when chdir or execv fails.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    if (!errors.empty()) {
      // The dup2 copy on fd 2 does not carry O_CLOEXEC, so the file stays open as stderr across
      // execv while the original fd closes; with O_APPEND, earlier runs' lines remain in it.
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv takes args[0] as the path itself, with no PATH search.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent's write ends must close, or read would never see end-of-file once the child exits.
  close(out[1]);
  close(err[1]);
  // Both pipes at once: a child that fills one while the other is read would wait for ever.
  std::string errors_text;
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_pipes = 2;
  char buffer[4096];
  while (open_pipes > 0) {
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (pollfd& f : p) {
      if (f.fd < 0 || f.revents == 0) continue;
      // A read of 0 (end-of-file) or an error closes that pipe and takes it out of polling; the
      // loop ends when both are closed.
      const ssize_t n = read(f.fd, buffer, sizeof buffer);
      if (n > 0) {
        (f.fd == out[0] ? r.output : errors_text).append(buffer, static_cast<size_t>(n));
        continue;
      }
      close(f.fd);
      f.fd = -1;
      --open_pipes;
    }
  }
  int status = 0;
  rusage usage{};
  // Reaped only after both pipes close; ru_maxrss is this child's peak, which Linux gives in KiB.
  wait4(pid, &status, 0, &usage);
  r.max_rss_kib = usage.ru_maxrss;
  std::istringstream lines(r.output);
  std::string key;
  double value;
  while (lines >> key >> value) r.values[key] = value;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // A child that finished but counted failed exchanges has failed as well.
  if (r.ok && r.values.count("failures") != 0 && r.values["failures"] != 0) r.ok = false;
  if (!errors_text.empty()) std::fputs(errors_text.c_str(), stderr);
  if (!r.ok) {
    // When there is no slash, rfind's npos plus one wraps to 0 and the whole path is used.
    const std::string base = argv[0].substr(argv[0].rfind('/') + 1);
    const std::string causes =
        FailureLines(errors_text + (errors.empty() ? "" : FileContents(errors)));
    // Example: "peer capture exit status 0, 3 failed exchanges: no reply".
    r.failure = base + " " + (argv.size() > 1 ? argv[1] + " " : "") + StatusText(status);
    if (r.values.count("failures") != 0) {
      r.failure += Fmt(", %.0f failed exchanges", r.values["failures"]);
    }
    if (!causes.empty()) r.failure += ": " + causes;
    std::fprintf(stderr, "bench: FAILED %s\n%s\n", r.failure.c_str(), r.output.c_str());
  }
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  // An even size takes the mean of the two middle values, so {3, 1, 4, 2} sorts to 1 2 3 4 and
  // gives 2.5; an odd size takes the middle one.
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// System calls made by argv, from strace's summary: the total and the calls of each name.
namespace {

// strace -f -c follows child processes and writes a per-name summary into dir's strace.out. In
// each data row the last word is taken as the name and the fourth as its count, summed when a name
// repeats.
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
  // The run succeeds only when the summary had a "total" row.
  return calls->count("total") != 0;
}

}  // namespace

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
    // first[name] reads 0 for names seen only in the long run, and names seen only in the short
    // run are dropped. With totals of 1000 at N=50 and 1800 at N=250: (1800 - 1000) / 200 = 4.0
    // per exchange.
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
  // Negating per makes the ascending sort put the largest first; equal counts fall back to name
  // order.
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

double WireSeconds(const ecfsim::SimPrinter& printer, size_t from, size_t count) {
  const std::vector<std::string> frames = printer.Frames();
  size_t bytes = 0;
  // Each frame counts one extra byte for its reply, and indexes past the last frame are skipped.
  // Two 9-byte frames make 20 bytes, or 200 bits, about 0.021 s.
  for (size_t i = from; i < from + count && i < frames.size(); ++i) bytes += frames[i].size() + 1;
  return bytes * 10.0 / 9600.0;
}

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  // A file that cannot be opened gives an empty string.
  all << in.rdbuf();
  return all.str();
}

// ---- the table ----

std::string Fmt(const char* format, double v) {
  // NaN is checked first, so a failed figure shows as "n/a" whatever the format.
  if (std::isnan(v)) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Met(bool known, bool met) { return known ? (met ? "yes" : "NO") : "-"; }

void AddRow(const Row& row) { g_rows.push_back(row); }

void AddNote(const std::string& note) { g_notes.push_back(note); }

void AddFailedRow(const std::string& number, const std::string& figure, const std::string& goal,
                  const std::string& failure) {
  // The fields follow Row's order: number, figure, value, baseline, ratio, goal, met.
  g_rows.push_back({number, figure, "FAILED", "see below", "-", goal, "NO"});
  g_failures.push_back(number + " " + figure + ": " + failure);
  std::fprintf(stderr, "bench: row FAILED: %s: %s\n", figure.c_str(), failure.c_str());
}

bool AnyRowFailed() { return !g_failures.empty(); }

bool RowRounds::Take(const ChildResult& r, int round) {
  if (r.ok) return true;
  // Only the first failure is kept; later failing rounds still return false but leave it
  // unchanged. Rounds are numbered from 1 in the text.
  if (failure.empty()) {
    failure = "round " + std::to_string(round + 1) + ": " +
              (r.failure.empty() ? std::string("the child failed") : r.failure);
  }
  return false;
}

void PrintTable() {
  // The starting widths are the header words' lengths, so the header always fits its columns.
  size_t width[6] = {1, 6, 5, 8, 5, 4};
  for (const Row& r : g_rows) {
    const std::string* f[6] = {&r.number, &r.figure, &r.value, &r.baseline, &r.ratio, &r.goal};
    for (int i = 0; i < 6; ++i) width[i] = std::max(width[i], f[i]->size());
  }
  auto line = [&](const Row& r) {
    // Value and Ratio are right-aligned, the other columns left-aligned; Met comes last and is
    // unpadded.
    std::printf("%-*s  %-*s  %*s  %-*s  %*s  %-*s  %s\n", int(width[0]), r.number.c_str(),
                int(width[1]), r.figure.c_str(), int(width[2]), r.value.c_str(), int(width[3]),
                r.baseline.c_str(), int(width[4]), r.ratio.c_str(), int(width[5]), r.goal.c_str(),
                r.met.c_str());
  };
  line({"#", "Figure", "Value", "Baseline", "Ratio", "Goal", "Met"});
  for (const Row& r : g_rows) line(r);
  for (const std::string& note : g_notes) std::printf("  %s\n", note.c_str());
  if (g_failures.empty()) return;
  std::printf("\nFAILED: %zu row(s); no ratio is printed for a row with a failed round\n",
              g_failures.size());
  for (const std::string& f : g_failures) std::printf("  %s\n", f.c_str());
}

}  // namespace bench
