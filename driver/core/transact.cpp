#include "core/transact.h"

#include <cstdio>
#include <cstring>

#include "core/driver_state.h"
#include "core/fiscal_library.h"
#include "core/frame.h"
#include "core/serial.h"
#include "core/trace_log.h"
#include "tamrisk.h"

namespace tamrisk {

namespace {

// Result code of each channel code 1..18.
constexpr int kChannelResults[] = {
    ECF_CHANNEL_FAILURE,     // 0: nothing failed, yet a failure was reported
    ECF_PORT_NOT_OPEN,       // 1
    ECF_ALREADY_OPEN,        // 2
    ECF_PORT_OPEN_FAILED,    // 3
    ECF_PORT_CONFIG_FAILED,  // 4
    ECF_PURGE_FAILED,        // 5
    ECF_BUFFER_LIMIT,        // 6
    ECF_CTS_TIMEOUT,         // 7
    ECF_TX_PENDING,          // 8
    ECF_TX_ERROR,            // 9
    ECF_REPLY_INCOMPLETE,    // 10
    ECF_RX_ERROR,            // 11
    ECF_FRAMING_ERROR,       // 12
    ECF_OVERRUN_ERROR,       // 13
    ECF_BREAK_DETECTED,      // 14
    ECF_DEVICE_ERROR,        // 15
    ECF_RX_OVERFLOW,         // 16
    ECF_PARITY_ERROR,        // 17
    ECF_TX_FULL,             // 18
};

// The library link: one call of ProcessFiscalCmd. Returns 0 and the count delivered, or a result.
int ExchangeOverLibrary(int send_len, int reply_len, int timeout, bool cts_flow, int* delivered) {
  DriverState& s = State();
  if (s.library == nullptr) return ECF_FILE_ERROR;
  ProcessFiscalCmdFn process = FindProcessFiscalCmd(s.library);
  if (process == nullptr) return ECF_FILE_ERROR;
  int len = reply_len;
  char* buffer = reinterpret_cast<char*>(g_reply_buffer);
  int answer = process(buffer, send_len, buffer, &len, timeout, cts_flow ? 1 : 0);
  if (answer == kFiscalFailure || answer == kFiscalFailure2) return MapChannelError(kChanTxError);
  if (answer == kFiscalNoReply) return MapChannelError(kChanIncomplete);
  // A short delivery is an incomplete reply: the buffer would otherwise pass off stale bytes
  // (the frame copy's ESC, an old register) as the printer's answer.
  if (len < reply_len) return MapChannelError(kChanIncomplete);
  *delivered = reply_len;  // never more than was asked for
  return 0;
}

// The serial link: purge, write, read exactly reply_len bytes.
int ExchangeOverSerial(int send_len, int reply_len, int timeout, bool cts_flow, bool close_after,
                       int* delivered) {
  SERIAL& serial = DriverSerial();
  serial.Purge(0);
  uint32_t written = 0;
  uint32_t received = 0;
  bool ok = serial.Write(g_reply_buffer, static_cast<uint32_t>(send_len), &written, cts_flow) &&
            serial.Read(g_reply_buffer, static_cast<uint32_t>(reply_len), &received, timeout);
  if (!ok) {
    int code = serial.TakeError(nullptr);  // the cause, before the purge or close can replace it
    serial.ExchangeFailed();
    // A caller that reads on (a capture, close_after false) keeps the receive queue: an answer
    // that starts just after the read gave up belongs to it whole.
    serial.Purge(close_after ? 0 : 2);
    if (close_after) serial.Close();
    return MapChannelError(code);
  }
  *delivered = static_cast<int>(received);
  return 0;
}

}  // namespace

int MapChannelError(int channel_code) {
  int result = ECF_CHANNEL_FAILURE;
  if (channel_code > 0 && channel_code <= kChanTxFull) result = kChannelResults[channel_code];
  char text[24];
  std::snprintf(text, sizeof(text), "%ld", static_cast<long>(result));
  TraceStamped("\nErro DLL [%.8s %03dms] - ", text, 0);
  return result;
}

int MapSerialError() { return MapChannelError(DriverSerial().TakeError(nullptr)); }

int Transact(int send_len, int reply_len, int timeout_s, bool cts_flow, bool close_after,
             bool* replied) {
  if (replied != nullptr) *replied = false;
  DriverState& s = State();
  if (!s.initialised) return ECF_NOT_OPEN;
  // Frames and replies live in the ReplyBuffer; a longer one is refused before anything is sent.
  if (send_len < 0 || reply_len < 0 || send_len > static_cast<int>(kReplyBufferSize) ||
      reply_len > static_cast<int>(kReplyBufferSize)) {
    return MapChannelError(kChanBufferTooSmall);
  }
  bool serial = s.link == LinkMode::kSerial;
  if (serial && !DriverSerial().Open(PortToOpen(s), kBaud, kChannelLimit, kChannelLimit)) {
    return MapSerialError();
  }
  std::memcpy(g_reply_buffer, g_command_frame, static_cast<size_t>(send_len));
  TraceStamped("\nTX [%.8s %03dms] - ", g_reply_buffer, send_len);

  int32_t pending = TakeNextTimeout();
  int timeout = pending != 0 ? pending : timeout_s;

  int delivered = 0;
  int failure =
      serial ? ExchangeOverSerial(send_len, reply_len, timeout, cts_flow, close_after, &delivered)
             : ExchangeOverLibrary(send_len, reply_len, timeout, cts_flow, &delivered);
  if (failure != 0) return failure;

  if (replied != nullptr) *replied = true;
  TraceStamped("\nRX [%.8s %03dms] - ", g_reply_buffer, delivered);
  if (serial && close_after) DriverSerial().Close();
  if (g_command_frame[2] == '0' && g_command_frame[3] == '4') return ECF_OK;
  return g_reply_buffer[0];
}

}  // namespace tamrisk
