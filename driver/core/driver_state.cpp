#include "core/driver_state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fiscal_library.h"
#include "core/registry_settings.h"
#include "core/serial.h"
#include "core/trace_log.h"
#include "core/transact.h"
#include "net/network_port.h"
#include "net/port_map.h"
#include "platform/platform.h"
#include "tamrisk.h"

namespace tamrisk {

namespace {

DriverState g_state;

// FiscalConnection answers.
constexpr int kRefused = 0;
constexpr int kShortSerialName = 2;

bool IsLibraryAnswer(int r) { return r == 1 || r == 3; }

// The port test of the serial link: open and close once.
int TestSerialPort(const char* device) {
  SERIAL& serial = DriverSerial();
  if (!serial.Open(device, kBaud, kChannelLimit, kChannelLimit)) return MapSerialError();
  if (!serial.Close()) return MapSerialError();
  return 0;
}

// Why the port map's entry for device cannot be used: written whatever the trace switch says, as
// the other events of the stored settings are, since it is the settings that need mending.
void TracePortMapError(const char* device, const char* text, const char* why) {
  char line[kDeviceSize + kPortPathSize + 80];
  std::snprintf(line, sizeof(line), "%s=%s: %s", device, text, why);
  const TracePiece piece = {line, 0};
  WriteTraceEvent("\nMapa de Portas [%.8s %03dms] - ", &piece, 1);
}

// Looks the device name up in the port map and sets the serial link's port for it: the mapped
// device path, the network port, or (no entry) the port of that name as ever. Returns 0, or the
// result of an entry that cannot be used: 3, as for a port that cannot be opened.
int ChoosePort(DriverState& s) {
  SERIAL& serial = DriverSerial();
  serial.UsePort(nullptr);
  PortTarget target;
  const char* why = "";
  switch (LookUpPortMap(s.device, s.port_path, sizeof(s.port_path), &target, &why)) {
    case MapLookup::kNotMapped: s.port_path[0] = '\0'; return 0;
    case MapLookup::kBad:
      TracePortMapError(s.device, s.port_path, why);
      s.port_path[0] = '\0';
      return MapChannelError(kChanOpenFailed);
    case MapLookup::kMapped: break;
  }
  if (target.kind == PortKind::kDevice) return 0;
  if (!DriverNetworkPort().Configure(target)) {
    const bool silent = DriverNetworkPort().last_lookup() == LookupResult::kTimedOut;
    TracePortMapError(s.device, s.port_path,
                      silent ? "host sem resposta do DNS em 3 s" : "host desconhecido");
    return MapChannelError(kChanOpenFailed);
  }
  serial.UsePort(&DriverNetworkPort());
  return 0;
}

void TraceDevice(const char* label, const char* device) {
  char text[48];
  std::snprintf(text, sizeof(text), "Dispositivo %s", device);
  TraceStamped(label, text, 0);
}

}  // namespace

DriverState& State() { return g_state; }

namespace {

// In the child of a fork(): the serial channel of a call that was under way in the parent. Its
// port's descriptor is already closed there (the port's own close does nothing more), so this only
// lets the channel go.
void ForgetCallInProgress() {
  SERIAL& serial = DriverSerial();
  if (serial.is_open()) serial.Close();
}

}  // namespace

ExclusiveCall::ExclusiveCall() {
  SetForkChildHook(ForgetCallInProgress);
  LockDriverCalls();
}

ExclusiveCall::~ExclusiveCall() { UnlockDriverCalls(); }

void ResetDriverStateForTesting() {
  g_state.initialised = false;
  g_state.trace_on = false;
  SetThreadTimeout(0);
  g_state.library = nullptr;
  for (char& c : g_state.device) c = 0;
  g_state.link = LinkMode::kSerial;
}

void ShortenDeviceName(char* device) {
  if (std::strchr(device, '/') != nullptr) return;
  // Both port layers take "com10" as they take "COM10", so the rule ignores case as well.
  bool com = std::toupper(static_cast<unsigned char>(device[0])) == 'C' &&
             std::toupper(static_cast<unsigned char>(device[1])) == 'O' &&
             std::toupper(static_cast<unsigned char>(device[2])) == 'M';
  if (com && std::isdigit(static_cast<unsigned char>(device[3]))) {
    size_t end = 3;
    while (std::isdigit(static_cast<unsigned char>(device[end]))) ++end;
    device[end] = 0;
    return;
  }
  if (std::strlen(device) > 4) device[4] = 0;
}

}  // namespace tamrisk

using namespace tamrisk;

extern "C" {

int TAMRISK_CALL ecf_InicializaDLL(const char* device) {
  ExclusiveCall exclusive;
  DriverState& s = State();
  if (s.initialised) return ECF_ALREADY_OPEN;
  // The stored switch decides the trace of this run, whatever ecf_LogSerial said before the open;
  // a switch that cannot be read means no trace.
  s.trace_on = ReadStoredTraceSwitch();
  if (device == nullptr) device = "";  // a null text is the empty text, as everywhere else
  if (std::strlen(device) >= sizeof(s.device)) {
    return MapChannelError(kChanOpenFailed);  // a name that does not fit names no port we can open
  }
  std::strcpy(s.device, device);

  int answer = kShortSerialName;
  s.library = LoadFiscalLibrary();
  if (s.library != nullptr) {
    answer = FindFiscalConnection(s.library)(s.device);
    char text[48];
    std::snprintf(text, sizeof(text), "\nFiscalConnection: Retorno = %d", answer);
    TraceText(text);
  }

  if (answer == kRefused) return MapChannelError(kChanCtsTimeout);
  s.link = IsLibraryAnswer(answer) ? LinkMode::kLibrary : LinkMode::kSerial;
  s.port_path[0] = '\0';
  if (s.link == LinkMode::kSerial) {
    // The map is read for the name as the caller gave it; a mapped name is never cut.
    int failure = ChoosePort(s);
    if (failure != 0) return failure;
    if (answer == kShortSerialName && s.port_path[0] == '\0') ShortenDeviceName(s.device);
    failure = TestSerialPort(PortToOpen(s));
    if (failure != 0) return failure;
  }
  TraceDevice("\necf_InicializaDLL [%.8s %03dms] - ", s.device);
  s.initialised = true;
  return ECF_OK;
}

int TAMRISK_CALL ecf_FinalizaDLL(void) {
  ExclusiveCall exclusive;
  DriverState& s = State();
  if (!s.initialised) return ECF_NOT_OPEN;
  bool freed = false;
  int closed = 0;
  if (s.library != nullptr) {
    closed = FindFechaPorta(s.library)();
    FreeFiscalLibrary(s.library);
    freed = true;
  }
  char device_text[48];
  std::snprintf(device_text, sizeof(device_text), "Dispositivo %s", s.device);
  char closed_text[40];
  std::snprintf(closed_text, sizeof(closed_text), "\nFechaPorta = %d", closed);
  const TracePiece pieces[] = {{device_text, 0}, {closed_text, 0}};
  TraceEvent("\necf_FinalizaDLL [%.8s %03dms] - ", pieces, freed ? 2 : 1);
  // A connection held for the network link ends with the driver.
  DriverNetworkPort().Release();
  // Kept for the next run; a failure has gone to the trace log and does not change the result.
  StoreTraceSwitch(s.trace_on);
  s.library = nullptr;
  s.initialised = false;
  return ECF_OK;
}

// The three calls below take no lock: they stay callable while another thread's long command (a
// report's wait, a capture) holds it, and touch nothing but the atomic fields and the caller's
// buffer.
int TAMRISK_CALL ecf_VersaoDLL(char* buffer) {
  if (buffer == nullptr) return 0;
  return std::sprintf(buffer, "%s - %s", kProductText, kVersionText);
}

void TAMRISK_CALL ecf_LogSerial(const char* on) {
  State().trace_on = on != nullptr && on[0] == '1';
}

int TAMRISK_CALL ecf_ProximoTimeout(const char* seconds) {
  int value = seconds != nullptr ? std::atoi(seconds) : 0;
  if (value < 0) value = 0;  // a negative limit would reach the port as a huge wait
  SetThreadTimeout(value);
  return value;
}

}  // extern "C"
