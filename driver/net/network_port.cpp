#include "net/network_port.h"

#include <cstring>
#include <new>

#include "platform/read_deadline.h"

namespace tamrisk {

namespace {

constexpr uint64_t kUsPerMs = 1000;
// The longest single wait of a read without a limit of its own.
constexpr uint64_t kLongestWaitMs = 60000;

}  // namespace

bool NetworkPort::Configure(const PortTarget& target) {
  Release();
  first_open_ = true;
  kind_ = target.kind;
  return connection_.Configure(target);
}

void NetworkPort::Release() {
  open_ = false;
  Disconnect();
}

void NetworkPort::Disconnect() {
  connection_.Close();
  Reset();
}

void NetworkPort::Reset() {
  settings_sent_ = false;
  telnet_.Reset();
  rx_start_ = rx_end_ = 0;
}

bool NetworkPort::Open(const char* device) {
  (void)device;
  if (open_ || !connection_.ready()) return false;
  const uint64_t end = connection_.NowMs() + kConnectTimeoutMs;
  purge_receive_ = purge_transmit_ = false;
  rejoined_ = false;
  failed_ = false;
  // A held connection that the server has closed since the last command is made again, silently.
  if (connection_.connected() && !connection_.lost() && rx_start_ == rx_end_) Fill(0);
  if (connection_.connected() && connection_.lost()) {
    Disconnect();
    rejoined_ = true;
  }
  if (!connection_.connected() && !Connect(end)) return false;
  open_ = true;
  send_end_ = end;
  return true;
}

bool NetworkPort::Connect(uint64_t end) {
  refusals_ = 0;
  const bool ok = connection_.Connect(end, [this, end](bool* busy) { return Claim(end, busy); });
  if (!ok) Reset();
  return ok;
}

bool NetworkPort::Claim(uint64_t end, bool* busy) {
  Reset();
  // The line as the driver always opens it: 9600 baud, 8N1, CTS flow on.
  settings_ = LineSettings{9600, 8, 0, 0, false, true};
  ClaimResult claim = ClaimResult::kClaimed;
  if (Rfc2217()) {
    claim = ClaimServerPort(end);
  } else if ((first_open_ || connection_.hold()) && RefusedAtClaim(end)) {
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
  Reset();
  *busy = claim == ClaimResult::kHungUp;
  if (*busy) ++refusals_;
  return false;
}

bool NetworkPort::RefusedAtClaim(uint64_t end) {
  const uint32_t left = connection_.Left(end);
  const uint32_t wait = refusals_ > 0 ? kRefusalEndMs : kRefusalWaitMs;
  if (HangsUpWithin(wait < left ? wait : left)) return true;
  // Silent and not yet known to refuse: a printer's server, ready for the frame.
  if (rx_end_ == rx_start_ || wait == kRefusalEndMs) return false;
  const uint32_t more = connection_.Left(end);
  const uint32_t extra = kRefusalEndMs - kRefusalWaitMs;
  return HangsUpWithin(extra < more ? extra : more);
}

// Raw TCP: whether the server ends the connection within wait_ms. What it sends meanwhile stays
// in the receive buffer.
bool NetworkPort::HangsUpWithin(uint32_t wait_ms) {
  const uint64_t end = connection_.NowMs() + wait_ms;
  uint32_t left = wait_ms;
  // At least one look; no more once the buffer is full (nothing more could be taken).
  while (!connection_.lost() && rx_end_ - rx_start_ < sizeof(rx_) && Fill(left) &&
         (left = connection_.Left(end)) > 0) {
  }
  return connection_.lost();
}

// A server whose port another client holds still takes the connection, then says so in text and
// hangs up. What tells the port ours is the server's first COM port answer: sent with the line
// settings, which go out at once, it comes back before any byte the printer could send. Data that
// comes before it is no printer's and is dropped as it is decoded. A server that refuses the COM
// port option has no port to give.
NetworkPort::ClaimResult NetworkPort::ClaimServerPort(uint64_t end) {
  telnet_.QueueGreeting();
  telnet_.QueueLineSettings(settings_, settings_, true);
  settings_sent_ = true;
  if (!Flush(connection_.Left(end))) return ClaimResult::kHungUp;
  for (uint32_t left = connection_.Left(end);
       !telnet_.port_claimed() && !telnet_.port_refused() && left > 0;
       left = connection_.Left(end)) {
    if (!Fill(left)) return ClaimResult::kHungUp;
  }
  if (telnet_.port_claimed()) return ClaimResult::kClaimed;
  return telnet_.port_refused() ? ClaimResult::kRefused : ClaimResult::kSilent;
}

// A held connection stays up for the next command, unless it broke, a frame went out only in part,
// or the exchange failed: a connection that a middlebox forgot (a NAT or firewall that timed the
// session out) stays up and silent, and only a new one reaches the printer again.
void NetworkPort::Close() {
  if (!open_) return;
  open_ = false;
  if (!connection_.hold() || connection_.lost() || failed_) Disconnect();
}

void NetworkPort::ExchangeFailed() {
  if (open_) failed_ = true;
}

bool NetworkPort::GetSettings(LineSettings* settings) {
  if (!open_) return false;
  *settings = settings_;
  return true;
}

// Raw TCP has no line to set: the server's own port settings apply. A setting that cannot be
// queued fails, so that no frame goes out without it.
bool NetworkPort::SetSettings(const LineSettings& settings) {
  if (!open_) return false;
  if (Rfc2217() && !telnet_.QueueLineSettings(settings, settings_, !settings_sent_)) return false;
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
  if (Rfc2217() && !telnet_.QueuePurge(telnet::comport::kPurgeServerReceive)) return false;
  for (int take = 0; take < 16 && !connection_.lost(); ++take) {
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
  return !Rfc2217() || telnet_.QueuePurge(telnet::comport::kPurgeServerTransmit);
}

// CTS is the server's line; its notifications are ignored, so transmission is never held here.
bool NetworkPort::QueryStatus(PortStatus* status) {
  *status = PortStatus{};
  if (!open_) return false;
  if (rx_start_ == rx_end_ && !connection_.lost()) Fill(0);
  status->in_queue = rx_end_ - rx_start_;
  return true;
}

bool NetworkPort::Flush(uint32_t wait_ms) {
  if (connection_.lost()) return false;
  if (telnet_.queued_size() == 0) return true;
  uint32_t sent = 0;
  const bool ok = connection_.Send(telnet_.queued(), static_cast<uint32_t>(telnet_.queued_size()),
                                   &sent, wait_ms);
  telnet_.Sent(sent);
  return ok;
}

// A held connection lost before the frame goes is made again once, within the command's connect
// limit, with the command's line settings and purges.
bool NetworkPort::Rejoin() {
  const LineSettings wanted = settings_;
  rejoined_ = true;
  Disconnect();
  if (!Connect(send_end_)) return false;
  bool ok = !Rfc2217() || telnet_.QueueLineSettings(wanted, settings_, false);
  settings_ = wanted;
  if (Rfc2217() && purge_receive_) {
    ok = telnet_.QueuePurge(telnet::comport::kPurgeServerReceive) && ok;
  }
  if (Rfc2217() && purge_transmit_) {
    ok = telnet_.QueuePurge(telnet::comport::kPurgeServerTransmit) && ok;
  }
  return ok;
}

// The commands waiting go out in the same send as the data: one segment per exchange.
bool NetworkPort::SendFrame(const uint8_t* bytes, uint32_t count, uint32_t* sent, size_t* length) {
  size_t n = count;
  if (Rfc2217()) {
    n = telnet_.Frame(bytes, count, tx_);
  } else {
    std::memcpy(tx_, bytes, count);
  }
  *length = n;
  *sent = 0;
  return n == 0 ||
         connection_.Send(tx_, static_cast<uint32_t>(n), sent, connection_.Left(send_end_));
}

bool NetworkPort::Write(const void* data, uint32_t count, uint32_t* written) {
  if (written != nullptr) *written = 0;
  if (!open_ || (count > 0 && data == nullptr) || count > kMaxWrite) return false;
  const bool hold = connection_.hold();
  if (connection_.lost() && hold && !rejoined_ && !Rejoin()) return false;
  // Raw TCP: a server that hung up before the frame (one refusing a terminal) is found by the
  // read, as a hang-up after the frame is: the same result either way.
  if (connection_.lost() && Rfc2217()) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t sent = 0;
  size_t length = 0;
  bool ok = SendFrame(bytes, count, &sent, &length);
  // A held connection found dead by the send itself, before any of it went.
  if (!ok && sent == 0 && hold && !rejoined_ && Rejoin()) {
    ok = SendFrame(bytes, count, &sent, &length);
  }
  // A frame sent in part leaves a stream no server can read right: the connection is given up.
  if (!ok || sent < length) {
    connection_.MarkLost();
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
  if (!connection_.Receive(raw_, room, &got, wait_ms)) return false;
  if (!Rfc2217()) {
    std::memcpy(rx_ + rx_end_, raw_, got);
    rx_end_ += got;
    return true;
  }
  const uint32_t data_before = rx_data_seen_;
  rx_end_ += telnet_.Decode(raw_, got, rx_ + rx_end_, &rx_data_seen_);
  // Commands alone (the server's answers) leave the server waiting for their acknowledgement
  // before it sends its next small segment, the printer's reply among them, and this side delays
  // that acknowledgement (40 to 200 ms) while it has nothing to send. A reply or a no-operation
  // sent at once carries it; it goes only if the connection takes it at once.
  if (got > 0 && rx_data_seen_ == data_before) {
    telnet_.QueueAcknowledgement();
    if (!Flush(0)) return false;
  }
  return true;
}

// The read ends as the Windows read time-outs say (ReadDeadline). A raw server that refuses a
// second terminal answers with text and hangs up a moment later: an answer followed by the end of
// the connection is no printer's. A printer sends no more than it was asked for, so more bytes
// than that make the wait longer. A held connection is looked at too: a server may turn a
// connection away only once the frame has come (ecfsim --listen does, with the text and the end
// in one packet).
bool NetworkPort::Read(void* data, uint32_t count, uint32_t* received) {
  uint32_t got = 0;
  uint8_t* out = static_cast<uint8_t*>(data);
  bool ok = open_ && (count == 0 || data != nullptr) && Flush(0);
  ReadDeadline deadline(timeouts_, count, ok ? connection_.NowMs() * kUsPerMs : 0);
  while (ok && got < count) {
    const uint32_t ready = rx_end_ - rx_start_;
    if (ready > 0) {
      const uint32_t take = ready < count - got ? ready : count - got;
      std::memcpy(out + got, rx_ + rx_start_, take);
      rx_start_ += take;
      got += take;
      deadline.BytesArrived(connection_.NowMs() * kUsPerMs);
      continue;
    }
    if (connection_.lost()) {
      ok = false;
      break;
    }
    const uint64_t left_ms = deadline.Left(connection_.NowMs() * kUsPerMs) / kUsPerMs;
    if (left_ms == 0) break;
    ok = Fill(static_cast<uint32_t>(left_ms < kLongestWaitMs ? left_ms : kLongestWaitMs));
  }
  if (ok && !Rfc2217() && got > 0 && !connection_.lost()) {
    HangsUpWithin(rx_end_ > rx_start_ ? kRefusalWaitMs : kHangUpWaitMs);
  }
  if (ok && !Rfc2217() && connection_.lost()) ok = false;
  if (received != nullptr) *received = got;
  return ok;
}

bool NetworkPort::WaitForInput(uint32_t max_ms) {
  if (!open_) return false;
  if (rx_end_ > rx_start_) return true;
  const uint64_t end = connection_.NowMs() + max_ms;
  if (Flush(0)) {
    for (uint64_t now = connection_.NowMs(); now < end && !connection_.lost();
         now = connection_.NowMs()) {
      if (!Fill(static_cast<uint32_t>(end - now))) break;
      if (rx_end_ > rx_start_) return true;
    }
  }
  // A lost connection answers at once: sleep out the wait so that a polling caller does not spin.
  Clock* clock = ActivePlatform().clock;
  const uint64_t now = connection_.NowMs();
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
