// The driver's one global record and the lifecycle of an open driver.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

namespace tamrisk {

enum class LinkMode : uint8_t { kSerial = 0, kLibrary = 1 };

constexpr int kDeviceSize = 30;     // a device name of at most 29 characters and its zero
constexpr int kPortPathSize = 256;  // what a device name stands for in the port map, and its zero

// Every field belongs to the thread that holds the exports' lock (ExclusiveCall), but for the
// trace switch that ecf_LogSerial changes without it, while a long command may be running. The
// one-shot timeout of ecf_ProximoTimeout is kept per thread by the platform (ThreadTimeout).
struct DriverState {
  bool initialised = false;
  std::atomic<bool> trace_on{false};
  void* library = nullptr;  // the fiscal connection library, when loaded
  char device[kDeviceSize] = {};
  LinkMode link = LinkMode::kSerial;
  // The port map's entry for device, when it has one (empty text when not): what the serial
  // link opens in its place.
  char port_path[kPortPathSize] = {};
};

// What the serial link opens: the device's entry in the port map, or the device itself.
inline const char* PortToOpen(const DriverState& s) {
  return s.port_path[0] != '\0' ? s.port_path : s.device;
}

DriverState& State();

// Holds the process-wide lock of the exports for its lifetime. Every export that talks to the
// printer or reads a layout runs whole under it, so that calls from several threads take turns on
// the one frame, reply buffer and port.
class ExclusiveCall {
 public:
  ExclusiveCall();
  ~ExclusiveCall();
  ExclusiveCall(const ExclusiveCall&) = delete;
  ExclusiveCall& operator=(const ExclusiveCall&) = delete;
};

// The one-shot timeout the calling thread set with ecf_ProximoTimeout, taken: the thread's next
// exchange uses it, later ones not, and other threads never.
inline int32_t TakeNextTimeout() {
  const int32_t pending = ThreadTimeout();
  SetThreadTimeout(0);
  return pending;
}

constexpr const char* kProductText = "Ferrolux 32 bits";
constexpr const char* kVersionText = "V4.00";

// Puts the driver back as it is right after loading (tests only; frees nothing).
void ResetDriverStateForTesting();

// The device name as the serial link opens it when the fiscal connection library is missing or
// asks for a short name: "COM" in any case and the digits after it (COM10 and com10 stay whole,
// "COM1:" gives COM1); a
// path containing '/' is never cut; any other name keeps its first four characters.
void ShortenDeviceName(char* device);

}  // namespace tamrisk
