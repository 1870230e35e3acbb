// The driver with something other than a regular file where one of its state files belongs: the
// working copy of check layouts, or the day's trace. run_state_files.sh puts a FIFO, a directory
// or a device node there before it starts this program, and afterwards checks that it is still
// there as it was.
//
//   tamrisk_state_files check|trace
//
// check: a check with a good layout must come back either with 20 and nothing sent, or printed
//        (33, its own frame) through a working copy in another place the platform allows.
// trace: with tracing on, the status command must come back with 33.
// Prints one PASS or FAIL line; exit code 0 on PASS. A call that blocks shows as a timeout of the
// script.
#include <cstdio>
#include <cstring>
#include <string>

#include "check_cases.h"
#include "loopback_port.h"
#include "tamrisk.h"

int main(int argc, char** argv) {
  const bool check = argc == 2 && std::strcmp(argv[1], "check") == 0;
  if (argc != 2 || (!check && std::strcmp(argv[1], "trace") != 0)) {
    std::fprintf(stderr, "usage: %s check|trace\n", argv[0]);
    return 2;
  }
  tamrisk::checks::LoopbackPort& port = tamrisk::checks::InstallLoopbackPrinter();
  if (int rc = ecf_InicializaDLL("COM9"); rc != ECF_OK) {
    std::printf("FAIL: the driver does not open (%d)\n", rc);
    return 1;
  }
  ecf_LogSerial("1");
  port.frames.clear();
  int result;
  std::string problem;
  if (check) {
    const std::string layout = std::string("[BANK1]\n") + TAMRISK_SHORT_KEYS;
    std::FILE* f = std::fopen("layout.ini", "wb");
    if (f == nullptr || std::fwrite(layout.data(), 1, layout.size(), f) != layout.size() ||
        std::fclose(f) != 0) {
      std::printf("FAIL: cannot write layout.ini\n");
      return 1;
    }
    result = ecf_ImprimeCheque(TAMRISK_CHECK_TEXTS34, "BANK1", "layout.ini");
    const std::string frame(TAMRISK_FRAME(TAMRISK_FRAME_SHORT));
    if (result == ECF_FILE_ERROR) {
      if (!port.frames.empty()) problem = "20 with a frame sent";
    } else if (result != 33 || port.frames.size() != 1 || port.frames[0] != frame) {
      problem = "neither 20 nor its own frame printed";
    }
  } else {
    result = ecf_EstadoImpressora();
    if (result != 33) problem = "the status command failed";
  }
  ecf_LogSerial("0");
  ecf_FinalizaDLL();
  char copy[1024] = "";
  tamrisk::ActivePlatform().files->LayoutCopyPath(copy, sizeof copy);
  std::printf("%s %s: result %d, %zu frame(s), working copy %s%s%s\n",
              problem.empty() ? "PASS" : "FAIL", argv[1], result, port.frames.size(), copy,
              problem.empty() ? "" : ": ", problem.c_str());
  return problem.empty() ? 0 : 1;
}
