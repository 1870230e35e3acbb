// The printer's end of the serial line: the master side of a pseudo-terminal.
#pragma once

#include <atomic>
#include <string>

#include "line/line.h"

namespace ecfsim {

class PtyPort : public Line {
 public:
  PtyPort() = default;
  ~PtyPort() override;
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Opens the master and its slave (raw, 9600 8N1). False with a reason in *error.
  bool Open(std::string* error);
  // Closes both ends we hold: whoever has the slave open sees the line hang up.
  void Close() override;
  bool is_open() const { return master_ >= 0; }
  const std::string& slave_path() const { return slave_path_; }
  std::string Where() const override { return slave_path_; }

  int ReadByte(int timeout_ms) override;
  bool Write(const std::string& bytes, const std::atomic<bool>& stop) override;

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
