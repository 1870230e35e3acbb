// SERIAL: the driver's own serial link to the printer, over the platform's serial port.
// Every failing method records a channel code and returns 0; TakeError hands the code over.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tamrisk {

// Channel error codes.
enum ChannelCode : int32_t {
  kChanNone = 0,
  kChanNotOpen = 1,
  kChanAlreadyOpen = 2,
  kChanOpenFailed = 3,
  kChanConfigFailed = 4,
  kChanPurgeFailed = 5,
  kChanBufferTooSmall = 6,
  kChanCtsTimeout = 7,
  kChanTxPending = 8,
  kChanTxError = 9,
  kChanIncomplete = 10,
  kChanRxError = 11,
  kChanFraming = 12,
  kChanOverrun = 13,
  kChanBreak = 14,
  kChanDeviceError = 15,
  kChanRxOverflow = 16,
  kChanParity = 17,
  kChanTxFull = 18,
};

constexpr int kChannelTextSize = 40;  // the longest text and its zero

// Text of a channel code; code 10 and unknown codes share "Erro desconhecido".
const char* ChannelText(int32_t code);

class SERIAL {
 public:
  // port: the platform port this channel drives; null means the active platform's port.
  explicit SERIAL(SerialPort* port = nullptr) : port_(port) {}
  ~SERIAL();
  SERIAL(const SERIAL&) = delete;
  SERIAL& operator=(const SERIAL&) = delete;

  int Open(const char* device, uint32_t baud, uint32_t read_limit, uint32_t write_limit);
  int Close();
  int Purge(int kind);          // 0 both, 1 receive, 2 transmit; other kinds purge nothing
  int QueueNotEmpty(int kind);  // 0: both queues hold bytes; 1 receive; 2 transmit
  int CtsReady();
  int Write(const void* buffer, uint32_t count, uint32_t* written, int cts_flow);
  int Read(void* buffer, uint32_t count, uint32_t* received, int seconds);
  int TakeError(char* text);
  // Waits without spinning until the receive queue holds bytes or max_ms pass; 1 when it does.
  int WaitForInput(uint32_t max_ms);
  // The exchange failed: the port keeps nothing for the next open (SerialPort::ExchangeFailed).
  void ExchangeFailed() {
    if (handle_ != nullptr) handle_->ExchangeFailed();
  }

  // The port that the following opens use: port, or the active platform's when null. A port
  // open at the time stays in use until it is closed.
  void UsePort(SerialPort* port) { port_ = port; }

  bool is_open() const { return handle_ != nullptr; }

 private:
  int Fail(int32_t code) {
    last_error_ = code;
    return 0;
  }
  bool QueryStatus(PortStatus* status, uint32_t parts);
  void CollectLineErrors();

  LineSettings dcb_{};
  int32_t last_error_ = 0;
  uint32_t line_errors_ = 0;
  uint32_t read_limit_ = 0;
  uint32_t write_limit_ = 0;
  SerialPort* handle_ = nullptr;  // the open port; null while the channel is closed
  PortTimeouts timeouts_{};
  SerialPort* port_;
};

// The driver's one serial channel.
SERIAL& DriverSerial();

}  // namespace tamrisk
