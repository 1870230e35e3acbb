// Exports whose commands are not carried yet: captured replies and check printing.
// They answer like every command while the driver is closed (2); while it is open they report a
// failure without a code of its own (29) and send nothing.
#include "core/driver_state.h"
#include "tamrisk.h"

namespace {
int NotCarriedYet() {
  return tamrisk::State().initialised ? ECF_CHANNEL_FAILURE : ECF_NOT_OPEN;
}
}  // namespace

extern "C" {

int TAMRISK_CALL ecf_LeECF(const char*, const char*, const char*, const char*, const char*) {
  return NotCarriedYet();
}

int TAMRISK_CALL ecf_Velmora(const char*, const char*) { return NotCarriedYet(); }

int TAMRISK_CALL ecf_LeCMC7(const char*) { return NotCarriedYet(); }

}  // extern "C"
