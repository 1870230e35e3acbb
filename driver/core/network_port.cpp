#include "core/network_port.h"

#include <cstring>
#include <new>

namespace tamrisk {

namespace {

// Telnet (RFC 854, 856) and its COM port control option (RFC 2217).
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kNopCommand = 241;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kComPort = 44;

constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kParityNone = 1;
constexpr uint8_t kStopOne = 1;
constexpr uint8_t kFlowNone = 1;
constexpr uint8_t kFlowHardware = 3;
constexpr uint8_t kPurgeServerReceive = 1;
constexpr uint8_t kPurgeServerTransmit = 2;
constexpr uint8_t kServerAnswers = 100;  // the server's codes are the client's plus 100

// What the client asks for at once on connecting: binary both ways and the COM port option. The
// commands go out with the first data, without waiting for the answers: a server reads the
// stream in order, and one round trip less per command is what keeps the link as fast as a
// bare exchange.
constexpr uint8_t kNop[] = {kIac, kNopCommand};
constexpr uint8_t kGreeting[] = {kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kComPort};

}  // namespace

StreamSocket* NetworkPort::Socket() const {
  return socket_ != nullptr ? socket_ : ActivePlatform().socket;
}

uint32_t NetworkPort::Left(uint64_t end) const {
  const uint64_t now = Socket()->NowMs();
  return now >= end ? 0 : static_cast<uint32_t>(end - now);
}

bool NetworkPort::Configure(const PortTarget& target) {
  Release();
  configured_ = false;
  first_open_ = true;
  connections_ = 0;
  if (target.kind == PortKind::kDevice || Socket() == nullptr) return false;
  kind_ = target.kind;
  hold_ = target.hold;
  preferred_ = 0;
  address_count_ = 0;
  last_lookup_ = Socket()->Resolve(target.host, target.port, kConnectTimeoutMs, addresses_,
                                   kMaxAddresses, &address_count_);
  if (last_lookup_ != LookupResult::kFound || address_count_ > kMaxAddresses) address_count_ = 0;
  configured_ = address_count_ > 0;
  return configured_;
}

void NetworkPort::Release() {
  open_ = false;
  Disconnect();
}

void NetworkPort::Disconnect() {
  if (connected_) Socket()->Close();
  connected_ = false;
  Reset();
}

void NetworkPort::Reset() {
  lost_ = false;
  settings_sent_ = false;
  port_claimed_ = false;
  port_refused_ = false;
  rx_state_ = RxState::kData;
  rx_sub_len_ = 0;
  rx_start_ = rx_end_ = 0;
  control_len_ = 0;
}

bool NetworkPort::Open(const char* device) {
  (void)device;
  StreamSocket* socket = Socket();
  if (open_ || !configured_ || socket == nullptr) return false;
  const uint64_t end = socket->NowMs() + kConnectTimeoutMs;
  purge_receive_ = purge_transmit_ = false;
  rejoined_ = false;
  failed_ = false;
  // A held connection that the server has closed since the last command is made again, silently.
  if (connected_ && !lost_ && rx_start_ == rx_end_) Fill(0);
  if (connected_ && lost_) {
    Disconnect();
    rejoined_ = true;
  }
  if (!connected_ && !Connect(end)) return false;
  open_ = true;
  send_end_ = end;
  return true;
}

bool NetworkPort::Connect(uint64_t end) {
  uint32_t pause = kRetryMs;
  Clock* clock = ActivePlatform().clock;
  // Bounded by tries too: each try takes some time, yet no loop may rest on a clock alone.
  for (uint32_t attempt = 0; attempt < kConnectTimeoutMs / kRetryMs; ++attempt) {
    bool busy = false;
    if (ConnectOnce(end, &busy)) return true;
    // A server still letting a connection go (the driver's own, closed a moment ago) or serving
    // another terminal refuses for a while: try again, less and less often, up to the connect
    // limit. Anything else fails at once.
    const uint32_t left = Left(end);
    if (!busy || left <= pause || clock == nullptr) return false;
    clock->SleepMs(pause);
    pause = pause * 2 < kMaxRetryMs ? pause * 2 : kMaxRetryMs;
  }
  return false;
}

// Every address gets a share of the time left: an address that never answers (an IPv6 address
// whose packets a network drops, say) must not use up the whole limit before the next one, which
// may answer at once, is tried. A refusal or an unreachable network ends an address's try at once
// and leaves its share to the others. The address that took the last connection goes first, so
// that a command does not pay again for an address that did not answer before.
bool NetworkPort::ConnectToAnAddress(uint64_t end) {
  StreamSocket* socket = Socket();
  last_connect_ = ConnectResult::kTimedOut;
  for (uint32_t n = 0; n < address_count_; ++n) {
    const uint32_t i = (preferred_ + n) % address_count_;
    const uint32_t left = Left(end);
    if (left == 0) break;
    ++connections_;
    last_connect_ = socket->Connect(addresses_[i], left / (address_count_ - n));
    if (last_connect_ == ConnectResult::kConnected) {
      preferred_ = i;
      return true;
    }
  }
  return false;
}

bool NetworkPort::ConnectOnce(uint64_t end, bool* busy) {
  Reset();
  if (!ConnectToAnAddress(end)) return false;
  connected_ = true;
  if (hold_) Socket()->KeepAlive(kKeepAliveIdleS, kKeepAliveIntervalS);
  // The line as the driver always opens it: 9600 baud, 8N1, CTS flow on.
  settings_ = LineSettings{9600, 8, 0, 0, false, true};
  ClaimResult claim = ClaimResult::kClaimed;
  if (Rfc2217()) {
    claim = ClaimServerPort(end);
  } else if ((first_open_ || hold_) && HangsUpWithin(kRefusalWaitMs)) {
    // The driver's own open, and every connection a held port makes, give a raw server the moment
    // it needs to refuse a terminal; no frame has gone, so it is safe to try again. A connection
    // per command does not wait: its read looks for the hang-up (see Read).
    claim = ClaimResult::kHungUp;
  }
  rx_start_ = rx_end_ = 0;  // whatever came before the port was ours is no printer's
  if (claim == ClaimResult::kClaimed) {
    first_open_ = false;
    return true;
  }
  Disconnect();
  last_connect_ = ConnectResult::kRefused;
  *busy = claim == ClaimResult::kHungUp;
  return false;
}

// Raw TCP: whether the server ends the connection within wait_ms. What it sends meanwhile stays
// in the receive buffer.
bool NetworkPort::HangsUpWithin(uint32_t wait_ms) {
  const uint64_t end = Socket()->NowMs() + wait_ms;
  uint32_t left = wait_ms;
  // At least one look; no more once the buffer is full (nothing more could be taken).
  while (!lost_ && rx_end_ - rx_start_ < sizeof(rx_) && Fill(left) && (left = Left(end)) > 0) {
  }
  return lost_;
}

// A server whose port another client holds still takes the connection, then says so in text and
// hangs up. What tells the port ours is the server's first COM port answer: sent with the line
// settings, which go out at once, it comes back before any byte the printer could send. Data that
// comes before it is no printer's and is dropped as it is decoded. A server that refuses the COM
// port option has no port to give.
NetworkPort::ClaimResult NetworkPort::ClaimServerPort(uint64_t end) {
  QueueControl(kGreeting, sizeof(kGreeting));
  QueueLineSettings(settings_, true);
  settings_sent_ = true;
  if (!Flush(Left(end))) return ClaimResult::kHungUp;
  for (uint32_t left = Left(end); !port_claimed_ && !port_refused_ && left > 0; left = Left(end)) {
    if (!Fill(left)) return ClaimResult::kHungUp;
  }
  if (port_claimed_) return ClaimResult::kClaimed;
  return port_refused_ ? ClaimResult::kRefused : ClaimResult::kSilent;
}

// A held connection stays up for the next command, unless it broke, a frame went out only in part,
// or the exchange failed: a connection that a middlebox forgot (a NAT or firewall that timed the
// session out) stays up and silent, and only a new one reaches the printer again.
void NetworkPort::Close() {
  if (!open_) return;
  open_ = false;
  if (!hold_ || lost_ || failed_) Disconnect();
}

void NetworkPort::ExchangeFailed() {
  if (open_) failed_ = true;
}

bool NetworkPort::GetSettings(LineSettings* settings) {
  if (!open_) return false;
  *settings = settings_;
  return true;
}

bool NetworkPort::QueueControl(const uint8_t* bytes, size_t count) {
  if (control_len_ + count > sizeof(control_)) return false;
  std::memcpy(control_ + control_len_, bytes, count);
  control_len_ += count;
  return true;
}

void NetworkPort::QueueAnswer(const uint8_t* bytes, size_t count) {
  if (control_len_ + count <= kAnswerRoom) QueueControl(bytes, count);
}

// IAC SB COM-PORT-OPTION command value IAC SE, with 255 doubled in the value.
bool NetworkPort::QueueComPort(uint8_t command, const uint8_t* value, size_t count) {
  uint8_t sub[4 + 2 * 4 + 2];
  size_t n = 0;
  sub[n++] = kIac;
  sub[n++] = kSb;
  sub[n++] = kComPort;
  sub[n++] = command;
  for (size_t i = 0; i < count && i < 4; ++i) {
    sub[n++] = value[i];
    if (value[i] == kIac) sub[n++] = kIac;
  }
  sub[n++] = kIac;
  sub[n++] = kSe;
  return QueueControl(sub, n);
}

bool NetworkPort::QueueLineSettings(const LineSettings& s, bool all) {
  bool ok = true;
  if (all || s.baud != settings_.baud) {
    const uint8_t baud[4] = {static_cast<uint8_t>(s.baud >> 24), static_cast<uint8_t>(s.baud >> 16),
                             static_cast<uint8_t>(s.baud >> 8), static_cast<uint8_t>(s.baud)};
    ok = QueueComPort(kSetBaudRate, baud, 4) && ok;
  }
  if (all || s.byte_size != settings_.byte_size) {
    ok = QueueComPort(kSetDataSize, &s.byte_size, 1) && ok;
  }
  if (all || s.parity != settings_.parity) {
    // Win32 parity 0..4 (none, odd, even, mark, space) is 1..5 in the option.
    const uint8_t parity = static_cast<uint8_t>(s.parity + kParityNone);
    ok = QueueComPort(kSetParity, &parity, 1) && ok;
  }
  if (all || s.stop_bits != settings_.stop_bits) {
    // Win32 0, 1, 2 (one, one and a half, two) is 1, 3, 2 in the option.
    const uint8_t stop = s.stop_bits == 0 ? kStopOne : s.stop_bits == 1 ? 3 : 2;
    ok = QueueComPort(kSetStopSize, &stop, 1) && ok;
  }
  if (all || s.cts_flow != settings_.cts_flow) {
    const uint8_t flow = s.cts_flow ? kFlowHardware : kFlowNone;
    ok = QueueComPort(kSetControl, &flow, 1) && ok;
  }
  return ok;
}

// Raw TCP has no line to set: the server's own port settings apply. A setting that cannot be
// queued fails, so that no frame goes out without it.
bool NetworkPort::SetSettings(const LineSettings& settings) {
  if (!open_) return false;
  if (Rfc2217() && !QueueLineSettings(settings, !settings_sent_)) return false;
  settings_sent_ = true;
  settings_ = settings;
  return true;
}

bool NetworkPort::SetTimeouts(const PortTimeouts& timeouts) {
  if (!open_) return false;
  timeouts_ = timeouts;
  return true;
}

// What has arrived is dropped, here and at the server. A server that keeps sending cannot hold
// the purge: it takes what is there a bounded number of times.
bool NetworkPort::PurgeReceive() {
  if (!open_) return false;
  purge_receive_ = true;
  const uint8_t what = kPurgeServerReceive;
  if (Rfc2217() && !QueueComPort(kPurgeData, &what, 1)) return false;
  for (int take = 0; take < 16 && !lost_; ++take) {
    rx_start_ = rx_end_ = 0;
    if (!Fill(0) || rx_end_ == 0) break;
  }
  rx_start_ = rx_end_ = 0;
  return true;
}

// The connection has no transmit queue of its own: a send returns once the system holds the bytes.
bool NetworkPort::PurgeTransmit() {
  if (!open_) return false;
  purge_transmit_ = true;
  const uint8_t what = kPurgeServerTransmit;
  return !Rfc2217() || QueueComPort(kPurgeData, &what, 1);
}

// CTS is the server's line; its notifications are ignored, so transmission is never held here.
bool NetworkPort::QueryStatus(PortStatus* status) {
  *status = PortStatus{};
  if (!open_) return false;
  if (rx_start_ == rx_end_ && !lost_) Fill(0);
  status->in_queue = rx_end_ - rx_start_;
  return true;
}

bool NetworkPort::Flush(uint32_t wait_ms) {
  if (lost_) return false;
  if (control_len_ == 0) return true;
  uint32_t sent = 0;
  const bool ok = Socket()->Send(control_, static_cast<uint32_t>(control_len_), &sent, wait_ms);
  std::memmove(control_, control_ + sent, control_len_ - sent);
  control_len_ -= sent;
  if (!ok) lost_ = true;
  return ok;
}

// A held connection lost before the frame goes is made again once, within the command's connect
// limit, with the command's line settings and purges.
bool NetworkPort::Rejoin() {
  const LineSettings wanted = settings_;
  rejoined_ = true;
  Disconnect();
  if (!Connect(send_end_)) return false;
  bool ok = !Rfc2217() || QueueLineSettings(wanted, false);
  settings_ = wanted;
  const uint8_t receive = kPurgeServerReceive;
  const uint8_t transmit = kPurgeServerTransmit;
  if (Rfc2217() && purge_receive_) ok = QueueComPort(kPurgeData, &receive, 1) && ok;
  if (Rfc2217() && purge_transmit_) ok = QueueComPort(kPurgeData, &transmit, 1) && ok;
  return ok;
}

// The commands waiting go out in the same send as the data: one segment per exchange.
bool NetworkPort::SendFrame(const uint8_t* bytes, uint32_t count, uint32_t* sent, size_t* length) {
  std::memcpy(tx_, control_, control_len_);
  size_t n = control_len_;
  control_len_ = 0;
  for (uint32_t i = 0; i < count; ++i) {
    tx_[n++] = bytes[i];
    if (Rfc2217() && bytes[i] == kIac) tx_[n++] = kIac;
  }
  *length = n;
  *sent = 0;
  return n == 0 || Socket()->Send(tx_, static_cast<uint32_t>(n), sent, Left(send_end_));
}

bool NetworkPort::Write(const void* data, uint32_t count, uint32_t* written) {
  if (written != nullptr) *written = 0;
  if (!open_ || (count > 0 && data == nullptr) || count > kMaxWrite) return false;
  if (lost_ && hold_ && !rejoined_ && !Rejoin()) return false;
  // Raw TCP: a server that hung up before the frame (one refusing a terminal) is found by the
  // read, as a hang-up after the frame is: the same result either way.
  if (lost_ && Rfc2217()) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t sent = 0;
  size_t length = 0;
  bool ok = SendFrame(bytes, count, &sent, &length);
  // A held connection found dead by the send itself, before any of it went.
  if (!ok && sent == 0 && hold_ && !rejoined_ && Rejoin()) {
    ok = SendFrame(bytes, count, &sent, &length);
  }
  // A frame sent in part leaves a stream no server can read right: the connection is given up.
  if (!ok || sent < length) {
    lost_ = true;
    return false;
  }
  if (written != nullptr) *written = count;
  return true;
}

bool NetworkPort::Fill(uint32_t wait_ms) {
  if (rx_start_ > 0) {
    std::memmove(rx_, rx_ + rx_start_, rx_end_ - rx_start_);
    rx_end_ -= rx_start_;
    rx_start_ = 0;
  }
  const uint32_t room = static_cast<uint32_t>(sizeof(rx_)) - rx_end_;
  if (room == 0) return true;
  uint32_t got = 0;
  if (!Socket()->Receive(raw_, room, &got, wait_ms)) {
    lost_ = true;
    return false;
  }
  if (Rfc2217()) {
    const uint32_t data_before = rx_data_seen_;
    Decode(raw_, got);
    // Commands alone (the server's answers) leave the server waiting for their acknowledgement
    // before it sends its next small segment, the printer's reply among them, and this side
    // delays that acknowledgement (40 to 200 ms) while it has nothing to send. A reply or a
    // no-operation sent at once carries it; it goes only if the connection takes it at once.
    if (got > 0 && rx_data_seen_ == data_before) {
      if (control_len_ == 0) QueueAnswer(kNop, sizeof(kNop));
      if (!Flush(0)) return false;
    }
  } else {
    std::memcpy(rx_ + rx_end_, raw_, got);
    rx_end_ += got;
  }
  return true;
}

// Refuses what the server offers beyond binary mode and the COM port option; answers to its
// answers are never sent, so no negotiation loops.
void NetworkPort::Answer(uint8_t verb, uint8_t option) {
  if (option == kComPort && verb == kDont) port_refused_ = true;
  const bool ours = option == kBinary || (option == kComPort && verb == kDo);
  if (ours || verb == kWont || verb == kDont) return;
  const uint8_t reply[] = {kIac, verb == kDo ? kWont : kDont, option};
  QueueAnswer(reply, sizeof(reply));
}

// Takes the Telnet commands out of the stream: doubled 255 is one data byte, option requests are
// answered, subnegotiations (the server's answers and notifications) are dropped, and so is data
// before the server's first COM port answer.
void NetworkPort::Decode(const uint8_t* raw, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = raw[i];
    switch (rx_state_) {
      case RxState::kData:
        if (b == kIac) {
          rx_state_ = RxState::kIac;
        } else {
          ++rx_data_seen_;
          if (port_claimed_) rx_[rx_end_++] = b;
        }
        break;
      case RxState::kIac:
        if (b == kIac) {
          ++rx_data_seen_;
          if (port_claimed_) rx_[rx_end_++] = b;
          rx_state_ = RxState::kData;
        } else if (b == kSb) {
          rx_state_ = RxState::kSub;
          rx_sub_len_ = 0;
        } else if (b >= kWill) {
          rx_verb_ = b;
          rx_state_ = RxState::kOption;
        } else {
          rx_state_ = RxState::kData;  // a command without an option: nothing to do
        }
        break;
      case RxState::kOption:
        Answer(rx_verb_, b);
        rx_state_ = RxState::kData;
        break;
      case RxState::kSub:
        if (b == kIac) {
          rx_state_ = RxState::kSubIac;
        } else if (rx_sub_len_ < 2) {
          rx_sub_[rx_sub_len_++] = b;
        }
        break;
      case RxState::kSubIac:
        if (b == kSe) {
          // Any answer of the server's COM port option (codes from 100 up) shows the port ours.
          if (rx_sub_len_ == 2 && rx_sub_[0] == kComPort && rx_sub_[1] >= kServerAnswers) {
            port_claimed_ = true;
          }
          rx_state_ = RxState::kData;
        } else {
          if (b == kIac && rx_sub_len_ < 2) rx_sub_[rx_sub_len_++] = b;
          rx_state_ = RxState::kSub;
        }
        break;
    }
  }
}

bool NetworkPort::Read(void* data, uint32_t count, uint32_t* received) {
  uint32_t got = 0;
  uint8_t* out = static_cast<uint8_t*>(data);
  bool ok = open_ && (count == 0 || data != nullptr) && Flush(0);
  StreamSocket* socket = Socket();
  const uint64_t start = ok ? socket->NowMs() : 0;
  const uint64_t total =
      static_cast<uint64_t>(count) * timeouts_.total_multiplier_ms + timeouts_.total_constant_ms;
  uint64_t last_byte = 0;
  while (ok && got < count) {
    const uint32_t ready = rx_end_ - rx_start_;
    if (ready > 0) {
      const uint32_t take = ready < count - got ? ready : count - got;
      std::memcpy(out + got, rx_ + rx_start_, take);
      rx_start_ += take;
      got += take;
      last_byte = socket->NowMs();
      continue;
    }
    if (lost_) {
      ok = false;
      break;
    }
    // The read ends at its total limit, or once the line is quiet for the interval after a byte.
    const uint64_t now = socket->NowMs();
    uint64_t end = total != 0 ? start + total : UINT64_MAX;
    if (got > 0 && timeouts_.interval_ms != 0 && last_byte + timeouts_.interval_ms < end) {
      end = last_byte + timeouts_.interval_ms;
    }
    if (now >= end) break;
    const uint64_t left = end - now;
    ok = Fill(left > 60000 ? 60000u : static_cast<uint32_t>(left));
  }
  // A raw server that refuses a second terminal answers with text and hangs up a moment later: an
  // answer followed by the end of the connection is no printer's. A printer sends no more than it
  // was asked for, so more bytes than that make the wait longer. A held connection is looked at
  // too: a server may turn a connection away only once the frame has come (ecfsim --listen does,
  // with the text and the end in one packet).
  if (ok && !Rfc2217() && got > 0 && !lost_) {
    HangsUpWithin(rx_end_ > rx_start_ ? kRefusalWaitMs : kHangUpWaitMs);
  }
  if (ok && !Rfc2217() && lost_) ok = false;
  if (received != nullptr) *received = got;
  return ok;
}

bool NetworkPort::WaitForInput(uint32_t max_ms) {
  if (!open_) return false;
  if (rx_end_ > rx_start_) return true;
  StreamSocket* socket = Socket();
  const uint64_t end = socket->NowMs() + max_ms;
  if (Flush(0)) {
    for (uint64_t now = socket->NowMs(); now < end && !lost_; now = socket->NowMs()) {
      if (!Fill(static_cast<uint32_t>(end - now))) break;
      if (rx_end_ > rx_start_) return true;
    }
  }
  // A lost connection answers at once: sleep out the wait so that a polling caller does not spin.
  Clock* clock = ActivePlatform().clock;
  const uint64_t now = socket->NowMs();
  if (clock != nullptr && now < end) clock->SleepMs(static_cast<uint32_t>(end - now));
  return false;
}

// In static storage and never destroyed: the driver's serial object may still close the
// connection during static destruction.
NetworkPort& DriverNetworkPort() {
  alignas(NetworkPort) static unsigned char storage[sizeof(NetworkPort)];
  static NetworkPort* port = new (storage) NetworkPort;
  return *port;
}

}  // namespace tamrisk
