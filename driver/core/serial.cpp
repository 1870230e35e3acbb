#include "core/serial.h"

#include <cstring>

namespace tamrisk {

namespace {

constexpr const char* kChannelTexts[] = {
    "",
    "Serial nao inicializada",
    "Serial ja inicializada",
    "Erro na Abertura",
    "Problemas na Configuracao",
    "Erro no Flush",
    "Buffer muito pequeno para comunicacao",
    "Timeout de CTS",
    "Transmissao pendente",
    "Erro na Transmissao",
    "Erro desconhecido",  // an incomplete reply has no text of its own
    "Erro na Recepcao",
    "Erro de framing",
    "Erro de overrun",
    "Break detectado na comunicacao",
    "Erro no device durante a comunicacao",
    "Overflow no buffer de recepcao serial",
    "Erro de paridade",
    "Buffer de transmissao serial esta cheio",
};

// Line error flags in the order TakeError tests them; the last match wins, so the priority runs
// from the bottom of the list up.
struct FlagCode {
  uint32_t flag;
  int32_t code;
};
constexpr FlagCode kLineErrorOrder[] = {
    {kLineBreak, kChanBreak},     {kLineIoError, kChanDeviceError}, {kLineFrame, kChanFraming},
    {kLineOverrun, kChanOverrun}, {kLineRxOver, kChanRxOverflow},   {kLineRxParity, kChanParity},
    {kLineTxFull, kChanTxFull},
};

constexpr uint32_t kIntervalMs = 100;
constexpr uint32_t kPerByteMs = 100;
constexpr uint32_t kDefaultReadMs = 10000;

}  // namespace

const char* ChannelText(int32_t code) {
  if (code < 0 || code > kChanTxFull) return "Erro desconhecido";
  return kChannelTexts[code];
}

SERIAL::~SERIAL() {
  if (handle_ != nullptr) Close();
}

int SERIAL::Open(const char* device, uint32_t baud, uint32_t read_limit, uint32_t write_limit) {
  if (handle_ != nullptr) return Fail(kChanAlreadyOpen);
  SerialPort* port = port_ != nullptr ? port_ : ActivePlatform().serial;
  if (port == nullptr || device == nullptr || !port->Open(device)) return Fail(kChanOpenFailed);

  LineSettings settings;
  if (!port->GetSettings(&settings)) {
    port->Close();
    return Fail(kChanConfigFailed);
  }
  settings.baud = baud;
  settings.byte_size = 8;
  settings.parity = 0;
  settings.stop_bits = 0;
  settings.parity_check = false;
  settings.cts_flow = true;
  if (!port->SetSettings(settings)) {
    port->Close();
    return Fail(kChanConfigFailed);
  }
  dcb_ = settings;
  timeouts_ = PortTimeouts{kIntervalMs, kPerByteMs, kDefaultReadMs, 0, 0};
  port->SetTimeouts(timeouts_);  // a port that refuses keeps its own timeouts
  read_limit_ = read_limit;
  write_limit_ = write_limit;
  handle_ = port;
  return 1;
}

int SERIAL::Close() {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  handle_->Close();
  last_error_ = 0;
  line_errors_ = 0;
  handle_ = nullptr;
  read_limit_ = 0;
  write_limit_ = 0;
  return 1;
}

int SERIAL::Purge(int kind) {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  if (kind == 0) return handle_->PurgeBoth() ? 1 : Fail(kChanPurgeFailed);
  if (kind == 1 && !handle_->PurgeReceive()) return Fail(kChanPurgeFailed);
  if (kind == 2 && !handle_->PurgeTransmit()) return Fail(kChanPurgeFailed);
  return 1;
}

// The status query discards the line errors pending at that moment, as the system's own query
// does. When the query itself fails the port reports empty queues and CTS ready: the callers
// never look further, and a failed query must not pass for a printer holding CTS.
// parts names what the caller looks at, so that a port need not ask the system for the rest.
bool SERIAL::QueryStatus(PortStatus* status, uint32_t parts) {
  *status = PortStatus{};
  if (handle_->QueryStatusParts(status, parts)) return true;
  *status = PortStatus{};
  return false;
}

int SERIAL::QueueNotEmpty(int kind) {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  PortStatus status;
  uint32_t parts = 0;
  if (kind == 0 || kind == 1) parts |= kStatusInQueue;
  if (kind == 0 || kind == 2) parts |= kStatusOutQueue;
  QueryStatus(&status, parts);
  if ((kind == 0 || kind == 1) && status.in_queue == 0) return 0;
  if ((kind == 0 || kind == 2) && status.out_queue == 0) return 0;
  return 1;
}

int SERIAL::CtsReady() {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  PortStatus status;
  QueryStatus(&status, kStatusCtsHold);
  return status.cts_hold ? 0 : 1;
}

void SERIAL::CollectLineErrors() {
  PortStatus status;
  QueryStatus(&status, 0);
  line_errors_ = status.errors;
}

int SERIAL::Write(const void* buffer, uint32_t count, uint32_t* written, int cts_flow) {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  if (QueueNotEmpty(2) == 1) return Fail(kChanTxPending);
  if (count > write_limit_) return Fail(kChanBufferTooSmall);
  bool want_cts = cts_flow != 0;
  if (dcb_.cts_flow != want_cts) {
    dcb_.cts_flow = want_cts;  // kept for later writes and reads
    if (!handle_->SetSettings(dcb_)) return Fail(kChanConfigFailed);
  }
  if (want_cts && CtsReady() == 0) return Fail(kChanCtsTimeout);
  uint32_t sent = 0;
  if (!handle_->Write(buffer, count, &sent)) {
    if (written != nullptr) *written = sent;
    CollectLineErrors();
    return Fail(kChanTxError);
  }
  if (written != nullptr) *written = sent;
  return 1;
}

int SERIAL::Read(void* buffer, uint32_t count, uint32_t* received, int seconds) {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  if (count > read_limit_) return Fail(kChanBufferTooSmall);
  timeouts_.total_constant_ms = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
  handle_->SetTimeouts(timeouts_);
  uint32_t got = 0;
  if (!handle_->Read(buffer, count, &got)) {
    CollectLineErrors();
    if (received != nullptr) *received = got;
    return Fail(kChanRxError);
  }
  if (received != nullptr) *received = got;
  // CTS matters only to a read that received nothing: a reply that came needs no status query.
  if (got == 0 && CtsReady() == 0) return Fail(kChanCtsTimeout);
  if (got < count) return Fail(kChanIncomplete);
  return 1;
}

int SERIAL::TakeError(char* text) {
  int32_t code = last_error_;
  if (line_errors_ != 0) {
    for (const FlagCode& fc : kLineErrorOrder) {
      if (line_errors_ & fc.flag) code = fc.code;
    }
    line_errors_ = 0;
  }
  if (text != nullptr) std::strcpy(text, ChannelText(code));
  last_error_ = 0;
  return code;
}

int SERIAL::WaitForInput(uint32_t max_ms) {
  if (handle_ == nullptr) return Fail(kChanNotOpen);
  return handle_->WaitForInput(max_ms) ? 1 : 0;
}

SERIAL& DriverSerial() {
  static SERIAL serial;
  return serial;
}

}  // namespace tamrisk
