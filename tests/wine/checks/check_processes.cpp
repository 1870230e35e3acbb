// One of two processes that print checks at the same time through the one working copy of their
// state directory (C:\quorst.ini under Wine, quorst.ini in TAMRISK_HOME on Linux). Each has its
// own layout file with the same section name but other positions: "short" the short form of
// command "34", "extended" its extended form. Every check must print with the process's own
// positions and be answered by the printer (33); a check read from the other process's copy would
// send the other frame, or fail with one of 21 to 28.
//
//   tamrisk_check_processes short|extended COUNT
//
// Prints one line with the count of checks that went wrong; exit code 0 when none did. The layout
// file is written to the current directory; run_check_processes.sh starts the two processes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check_cases.h"
#include "loopback_port.h"
#include "tamrisk.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "short") != 0 && std::strcmp(argv[1], "extended") != 0)) {
    std::fprintf(stderr, "usage: %s short|extended COUNT\n", argv[0]);
    return 2;
  }
  const bool extended = std::strcmp(argv[1], "extended") == 0;
  const int count = std::atoi(argv[2]);
  const std::string layout =
      std::string("[BANK1]\n") + (extended ? TAMRISK_FULL_KEYS : TAMRISK_SHORT_KEYS);
  const std::string frame = extended ? std::string(TAMRISK_FRAME(TAMRISK_FRAME_EXTENDED))
                                     : std::string(TAMRISK_FRAME(TAMRISK_FRAME_SHORT));
  const std::string path = std::string("layout_") + argv[1] + ".ini";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(layout.data(), 1, layout.size(), f) != layout.size() ||
      std::fclose(f) != 0) {
    std::printf("FAIL %s: cannot write %s\n", argv[1], path.c_str());
    return 1;
  }

  tamrisk::checks::LoopbackPort& port = tamrisk::checks::InstallLoopbackPrinter();
  if (ecf_InicializaDLL("COM9") != ECF_OK) {
    std::printf("FAIL %s: the driver does not open\n", argv[1]);
    return 1;
  }

  int wrong = 0, results[256] = {};
  for (int i = 0; i < count; i++) {
    port.frames.clear();
    const int result = ecf_ImprimeCheque(TAMRISK_CHECK_TEXTS34, "BANK1", path.c_str());
    results[result & 0xff]++;
    if (result != 33 || port.frames.size() != 1 || port.frames[0] != frame) wrong++;
  }
  ecf_FinalizaDLL();
  std::printf("%s %s: %d of %d checks wrong; results:", wrong == 0 ? "PASS" : "FAIL", argv[1],
              wrong, count);
  for (int r = 0; r < 256; r++) {
    if (results[r] != 0) std::printf(" %d x%d", r, results[r]);
  }
  std::printf("\n");
  return wrong == 0 ? 0 : 1;
}
