// A printer in memory for the check programs of this folder, and no fiscal connection library:
// the driver's own serial link runs over it, with the system's files and profile reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tamrisk {
namespace checks {

// A printer in memory: records every frame written and answers each with '!'.
class LoopbackPort : public tamrisk::SerialPort {
 public:
  std::vector<std::string> frames;

  bool Open(const char*) override { return true; }
  void Close() override {}
  bool GetSettings(tamrisk::LineSettings* s) override {
    *s = settings_;
    return true;
  }
  bool SetSettings(const tamrisk::LineSettings& s) override {
    settings_ = s;
    return true;
  }
  bool SetTimeouts(const tamrisk::PortTimeouts&) override { return true; }
  bool PurgeReceive() override {
    rx_.clear();
    return true;
  }
  bool PurgeTransmit() override { return true; }
  bool QueryStatus(tamrisk::PortStatus* s) override {
    *s = tamrisk::PortStatus{};
    s->in_queue = static_cast<uint32_t>(rx_.size());
    return true;
  }
  bool Write(const void* data, uint32_t count, uint32_t* written) override {
    frames.emplace_back(static_cast<const char*>(data), count);
    *written = count;
    rx_ += "!";
    return true;
  }
  bool Read(void* data, uint32_t count, uint32_t* received) override {
    uint32_t n = count < rx_.size() ? count : static_cast<uint32_t>(rx_.size());
    std::memcpy(data, rx_.data(), n);
    rx_.erase(0, n);
    *received = n;
    return true;
  }
  bool WaitForInput(uint32_t) override { return !rx_.empty(); }

 private:
  tamrisk::LineSettings settings_;
  std::string rx_;
};

// No fiscal connection library: the driver takes its own serial link.
class NoModules : public tamrisk::ModuleLoader {
 public:
  void* Load(const char*) override { return nullptr; }
  void* Symbol(void*, const char*) override { return nullptr; }
  void Free(void*) override {}
};

// The system's platform with the printer in memory and no fiscal connection library in place of
// the port and the module loader; returns the printer.
inline LoopbackPort& InstallLoopbackPrinter() {
  static LoopbackPort port;
  static NoModules modules;
  tamrisk::Platform platform = tamrisk::SystemPlatform();
  platform.serial = &port;
  platform.modules = &modules;
  tamrisk::InstallPlatform(platform);
  return port;
}

}  // namespace checks
}  // namespace tamrisk
