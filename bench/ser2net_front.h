// ser2net on 127.0.0.1 in front of a device, as the benchmark's network rows use it: one raw TCP
// accepter and one Telnet COM port (RFC 2217) accepter, and the port map that names them
// (COM5 raw, COM6 RFC 2217, COM8 and COM9 the same held).
#pragma once

#include <sys/types.h>

#include <string>

namespace bench {

constexpr const char* kSer2net = "/usr/sbin/ser2net";

class Ser2netFront {
 public:
  ~Ser2netFront() { Stop(); }
  // Writes dir/ser2net.yaml and dir/settings.ini (the driver's port map), starts the server and
  // waits until both accepters take connections; false, with why, when it could not.
  bool Start(const std::string& device, const std::string& dir, std::string* why);
  void Stop();
  int raw_port() const { return raw_; }
  int telnet_port() const { return telnet_; }

 private:
  pid_t server_ = -1;
  int raw_ = 0;
  int telnet_ = 0;
};

}  // namespace bench
