/* Whether Wine runs programs of this architecture here: prints the ARCH line and exits 0. */
#include "loaded_arch.h"

int main(void) { return tamrisk_report_arch(NULL, "program"); }
