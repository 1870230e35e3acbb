// The printer's end of the serial line: the master side of a pseudo-terminal.
#pragma once

#include <atomic>
#include <string>

namespace ecfsim {

class PtyPort {
 public:
  static constexpr int kTimeout = -1;   // ReadByte: nothing arrived in time
  static constexpr int kLineGone = -2;  // ReadByte: the line was closed or failed

  PtyPort() = default;
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Opens the master and its slave (raw, 9600 8N1). False with a reason in *error.
  bool Open(std::string* error);
  // Closes both ends we hold: whoever has the slave open sees the line hang up.
  void Close();
  bool is_open() const { return master_ >= 0; }
  const std::string& slave_path() const { return slave_path_; }

  // One byte (0..255) from the line, waiting up to timeout_ms; or kTimeout / kLineGone.
  int ReadByte(int timeout_ms);
  // Writes all bytes, waiting while the line is full; gives up (false) when stop turns true or
  // the line fails.
  bool Write(const std::string& bytes, const std::atomic<bool>& stop);

 private:
  int WriteSome(const char* data, size_t len, int timeout_ms);

  int master_ = -1;
  // Held open for the port's whole life: the driver opens and closes the slave for every exchange,
  // and without a slave open the master would report a hang-up (EIO) in between.
  int slave_ = -1;
  std::string slave_path_;
  unsigned char buffer_[256];
  size_t buffered_ = 0;
  size_t next_ = 0;
};

}  // namespace ecfsim
