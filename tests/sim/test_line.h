// The driver's end of the simulated printer's line, and frames built from the layout table.
#pragma once

#include <string>
#include <vector>

namespace simtest {

class TestLine {
 public:
  // Opens the device raw, as the driver does for every exchange; or, for a port map entry of the
  // simulated printer's TCP port (tcp://127.0.0.1:PORT, rfc2217://...), connects to it.
  explicit TestLine(const std::string& device);
  ~TestLine();
  TestLine(const TestLine&) = delete;
  TestLine& operator=(const TestLine&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool Send(const std::string& bytes);
  // Reads until max bytes arrived, or quiet_ms passed without a byte (the first may take up to
  // first_ms). Returns what arrived.
  std::string Read(size_t max, int first_ms = 3000, int quiet_ms = 200);
  // True when the line reports a hang-up (end of file or an error) within timeout_ms.
  bool HungUp(int timeout_ms);

 private:
  int fd_ = -1;
};

// A new empty file in the temporary directory; the caller removes it.
std::string TempFile(const char* stem);
std::string ReadFile(const std::string& path);

// A frame of the given code with its fields written the way the driver writes them.
std::string BuildFrame(const char* code, const std::vector<std::string>& values);

}  // namespace simtest
