// The driver's one global record and the lifecycle of an open driver.
#pragma once

#include <cstdint>

namespace tamrisk {

enum class LinkMode : uint8_t { kSerial = 0, kLibrary = 1 };

constexpr int kDeviceSize = 30;  // a device name of at most 29 characters and its zero
constexpr int kPortPathSize = 256;  // what a device name stands for in the port map, and its zero

struct DriverState {
  bool initialised = false;
  bool trace_on = false;
  int32_t next_timeout = 0;  // seconds; 0: no override pending
  void* library = nullptr;   // the fiscal connection library, when loaded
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
