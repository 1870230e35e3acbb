// Runs the check layout cases (check_cases.h) through the driver on this system's platform: the
// real file system and profile reader, with a printer in memory in place of the serial port.
// Built for Linux (run by ctest) and for Windows (run under Wine by run_check_layouts.sh).
//
//   tamrisk_check_layouts    one PASS or FAIL line per case; exit code 0 when all passed
//
// On Windows the layout files are written to the current directory and the working copy is
// C:\quorst.ini; on Linux everything happens in a fresh temporary directory, which is also the
// state directory (TAMRISK_HOME).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>

#include "loaded_arch.h"
#else
#include <unistd.h>

#include <filesystem>
#endif

#include "check_cases.h"
#include "loopback_port.h"
#include "platform/platform.h"
#include "tamrisk.h"

namespace {

using tamrisk::check_cases::CheckCase;
using tamrisk::check_cases::kCases;
using tamrisk::checks::InstallLoopbackPrinter;
using tamrisk::checks::LoopbackPort;

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    if (c < 0x20 || c >= 0x7f) {
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool WriteFile(const std::string& path, const char* content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  size_t size = std::strlen(content);
  bool ok = std::fwrite(content, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool Exists(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

void MakeWritable(const std::string& path) { chmod(path.c_str(), S_IREAD | S_IWRITE); }

#ifndef _WIN32
// A fresh directory to work in, which is also the driver's state directory.
bool EnterScratchDirectory(std::string* dir) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/tamrisk-checks-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr || chdir(pattern.c_str()) != 0) return false;
  setenv("TAMRISK_HOME", pattern.c_str(), 1);
  *dir = pattern;
  return true;
}
#endif

int Run(const CheckCase& c, int number, LoopbackPort* port, const char* copy_path) {
  char name[32];
  std::snprintf(name, sizeof name, "case_%03d.ini", number);
  const std::string path = c.file_name != nullptr ? c.file_name : name;
  MakeWritable(path);
  std::remove(path.c_str());
  std::remove(copy_path);
  if (c.layout != nullptr && !WriteFile(path, c.layout)) {
    std::printf("FAIL %s: cannot write %s\n", c.name, path.c_str());
    return 1;
  }
  if (c.read_only) chmod(path.c_str(), S_IREAD);
  port->frames.clear();
  int result;
  if (std::strcmp(c.code, "58") == 0) {
    result = ecf_ImprimeCheque2(TAMRISK_CHECK_TEXTS58_A, c.section, TAMRISK_CHECK_TEXTS58_B,
                                path.c_str());
  } else {
    result = ecf_ImprimeCheque(TAMRISK_CHECK_TEXTS34, c.section, path.c_str());
  }
  std::string problems;
  if (result != c.result) {
    problems +=
        " result " + std::to_string(result) + ", expected " + std::to_string(c.result) + ";";
  }
  const std::string want = c.frame != nullptr ? std::string(c.frame, c.frame_size) : std::string();
  const std::string got = port->frames.empty() ? std::string() : port->frames[0];
  if (port->frames.size() != (c.frame != nullptr ? 1u : 0u) || got != want) {
    problems += " sent " + std::to_string(port->frames.size()) + " frame(s): " + Visible(got) +
                "; expected: " + Visible(want) + ";";
  }
  bool left = Exists(copy_path);
  if ((c.copy == tamrisk::check_cases::kCopyGone && left) ||
      (c.copy == tamrisk::check_cases::kCopyLeft && !left)) {
    problems += left ? " the working copy is left;" : " the working copy is gone;";
  }
  MakeWritable(path);
  std::remove(path.c_str());
  if (problems.empty()) {
    std::printf("PASS %s\n", c.name);
    return 0;
  }
  std::printf("FAIL %s:%s\n", c.name, problems.c_str());
  return 1;
}

}  // namespace

int main() {
#ifdef _WIN32
  if (tamrisk_report_arch(nullptr, "program") != 0) return 1;
#endif
#ifndef _WIN32
  std::string dir;
  if (!EnterScratchDirectory(&dir)) {
    std::printf("FAIL: no scratch directory\n");
    return 1;
  }
#endif
  LoopbackPort& port = InstallLoopbackPrinter();
  const tamrisk::Platform& platform = tamrisk::ActivePlatform();

  char copy_path[1024];
  if (!platform.files->LayoutCopyPath(copy_path, sizeof copy_path)) {
    std::printf("FAIL: no path for the working copy\n");
    return 1;
  }
  std::printf("working copy: %s\n", copy_path);
  if (int rc = ecf_InicializaDLL("COM9"); rc != ECF_OK) {
    std::printf("FAIL: the driver does not open on the printer in memory (%d)\n", rc);
    return 1;
  }
  int failed = 0, number = 0;
  for (const CheckCase& c : kCases) failed += Run(c, ++number, &port, copy_path);
  ecf_FinalizaDLL();
  std::remove(copy_path);
#ifndef _WIN32
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);  // with the state the driver kept there
#endif
  std::printf("%d of %d case(s) passed\n", number - failed, number);
  return failed == 0 ? 0 : 1;
}
