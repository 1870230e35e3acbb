// tamrisk-trace: the driver's weekday trace file as one readable line per event.
#include <time.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "trace_reader.h"

namespace {

// Usage text printed for --help on standard output and after a bad argument on standard error; the
// default folder it describes is the one StateDirectory returns on each platform.
const char kUsage[] =
    "usage: tamrisk-trace [--raw] [--follow] [FILE]\n"
    "Prints each event of a Tamrisk trace file on one line: time, direction, the export and its\n"
    "fields (control bytes escaped, Windows-1252 shown as UTF-8).\n"
    "  FILE      the trace file; default: today's weekday file (Sun.log .. Sat.log) in\n"
#ifdef _WIN32
    "            C:\\, or else in %LOCALAPPDATA%\\Tamrisk\n"
#else
    "            $TAMRISK_HOME, or ${XDG_STATE_HOME:-$HOME/.local/state}/tamrisk\n"
#endif
    "  --raw     print each event as it stands in the file (its text and bytes), without\n"
    "            decoding\n"
    "  --follow  keep reading as the file grows (a file replaced by a new day is read anew;\n"
    "            without FILE, the next day's file after midnight); stop with Ctrl-C\n";

#ifdef _WIN32
// The driver writes C:\<Day>.log, or the same name in the folder Tamrisk of the user's local
// application data when C:\ refuses the file.
std::string StateDirectory() {
  const std::string today = tamrisk_trace::WeekdayFileName(time(nullptr));
  struct stat st {};
  if (stat(("C:\\" + today).c_str(), &st) == 0 && (st.st_mode & S_IFREG)) return "C:";
  if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) {
    return std::string(local) + "\\Tamrisk";
  }
  return "C:";
}

void PauseBriefly() { Sleep(200); }
#else
// Looked up in order: TAMRISK_HOME as given, then XDG_STATE_HOME plus /tamrisk, then HOME plus
// /.local/state/tamrisk; an empty variable counts as unset, and without HOME the path is relative
// to the working directory.
std::string StateDirectory() {
  if (const char* home = std::getenv("TAMRISK_HOME"); home && *home) return home;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
    return std::string(state) + "/tamrisk";
  }
  const char* user_home = std::getenv("HOME");
  return std::string(user_home ? user_home : ".") + "/.local/state/tamrisk";
}

void PauseBriefly() { usleep(200 * 1000); }
#endif

// Flushed after each batch so that in --follow mode every poll's lines show at once even when
// standard output is a pipe.
void Print(const std::vector<tamrisk_trace::Event>& events, bool raw) {
  for (const auto& event : events) std::cout << tamrisk_trace::FormatEvent(event, raw) << "\n";
  std::cout.flush();
}

// Reads what the file holds from *offset on; false when it cannot be opened.
bool ReadMore(const std::string& path, std::streamoff* offset, std::string* bytes) {
  // The file is opened anew on each call and *offset moves past the bytes read, so a later call
  // would return only what was appended since.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(*offset);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  *offset += static_cast<std::streamoff>(bytes->size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  bool follow = false;
  std::string path;
  // Any argument starting with '-' that is not a known option is refused, a lone "-" included; a
  // second file name is refused too.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--raw") {
      raw = true;
    } else if (arg == "--follow" || arg == "-f") {
      follow = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "tamrisk-trace: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else if (path.empty()) {
      path = arg;
    } else {
      std::cerr << "tamrisk-trace: one file only\n" << kUsage;
      return 2;
    }
  }
  if (follow) {
    // Without a file, the weekday file of each moment: after midnight the new day's file.
    tamrisk_trace::TraceFollower follower(path, path.empty() ? StateDirectory() : "");
    // This loop never returns; the process ends only by a signal, and it looks at the file every
    // 200 ms.
    for (;;) {
      Print(follower.Poll(time(nullptr)), raw);
      PauseBriefly();
    }
  }
  // Without --follow, the weekday file is chosen once, from the clock at start.
  if (path.empty()) path = StateDirectory() + "/" + tamrisk_trace::WeekdayFileName(time(nullptr));
  tamrisk_trace::TraceParser parser;
  std::streamoff offset = 0;
  std::string bytes;
  if (!ReadMore(path, &offset, &bytes)) {
    std::cerr << "tamrisk-trace: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // The whole file is fed at once; Flush rather than Take, because the last event has no following
  // prefix to close it.
  parser.Feed(bytes);
  Print(parser.Flush(), raw);
  return 0;
}
