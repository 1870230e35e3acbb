/*
 * Telnet coding at the byte level: Decoder is a state machine fed one received byte at a time
 * through Take, reporting data, plain commands, option verbs and finished subnegotiations, whose
 * bytes it keeps for ReadComPort. The free functions write options, COM port subnegotiations and
 * escaped data, and turn the baud rate into bytes and back.
 */
#include "net/telnet_codec.h"

namespace tamrisk::telnet {

void Decoder::Reset() {
  state_ = State::kData;
  sub_size_ = 0;
  cut_ = false;
}

void Decoder::Keep(uint8_t byte) {
  // Bytes past kSubnegotiationRoom are dropped and cut_ is set; the subnegotiation still ends
  // normally at IAC SE.
  if (sub_size_ < kSubnegotiationRoom) {
    sub_[sub_size_++] = byte;
  } else {
    cut_ = true;
  }
}

Event Decoder::Take(uint8_t byte) {
  switch (state_) {
    case State::kData:
      if (byte == kIac) {
        state_ = State::kIac;
        return Event::kNone;
      }
      data_ = byte;
      return Event::kData;
    case State::kIac:
      // IAC IAC is one data byte of value 255.
      if (byte == kIac) {
        state_ = State::kData;
        data_ = byte;
        return Event::kData;
      }
      command_ = byte;
      if (byte == kSb) {
        sub_size_ = 0;
        cut_ = false;
        state_ = State::kSub;
        return Event::kNone;
      }
      // WILL, WONT, DO and DONT, from kWill upward, wait for one more byte, the option; lower
      // commands such as NOP are complete at once.
      if (byte >= kWill) {
        state_ = State::kOption;
        return Event::kNone;
      }
      state_ = State::kData;
      return Event::kCommand;
    case State::kOption:
      option_ = byte;
      state_ = State::kData;
      return Event::kOption;
    case State::kSub:
      if (byte == kIac) {
        state_ = State::kSubIac;
      } else {
        Keep(byte);
      }
      return Event::kNone;
    case State::kSubIac:
      if (byte == kSe) {
        state_ = State::kData;
        return Event::kSubnegotiation;
      }
      // A doubled 255 is a byte of the subnegotiation; IAC and anything else is no command a
      // subnegotiation may hold: the byte is dropped and the subnegotiation goes on.
      if (byte == kIac) Keep(byte);
      state_ = State::kSub;
      return Event::kNone;
  }
  return Event::kNone;
}

bool ReadComPort(const Decoder& decoder, ComPortMessage* message) {
  const uint8_t* sub = decoder.subnegotiation();
  const size_t size = decoder.subnegotiation_size();
  if (size < 2 || sub[0] != kComPort) return false;
  message->code = sub[1];
  // value points into the decoder's buffer and holds only until the next subnegotiation begins.
  message->value = sub + 2;
  message->size = size - 2;
  return true;
}

size_t Escape(const uint8_t* data, size_t count, uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    out[n++] = data[i];
    if (data[i] == kIac) out[n++] = kIac;
  }
  return n;
}

size_t WriteOption(uint8_t verb, uint8_t option, uint8_t* out) {
  out[0] = kIac;
  out[1] = verb;
  out[2] = option;
  return kOptionSize;
}

size_t WriteComPort(uint8_t code, const uint8_t* value, size_t count, uint8_t* out) {
  size_t n = 0;
  out[n++] = kIac;
  out[n++] = kSb;
  out[n++] = kComPort;
  // The code is escaped like the value, so a 255 in either is doubled inside the subnegotiation.
  n += Escape(&code, 1, out + n);
  n += Escape(value, count, out + n);
  out[n++] = kIac;
  out[n++] = kSe;
  return n;
}

void PutBaud(uint32_t baud, uint8_t out[kBaudSize]) {
  for (size_t i = 0; i < kBaudSize; ++i) {
    // Most significant byte first: with kBaudSize 4, 9600 (0x2580) gives 00 00 25 80.
    out[i] = static_cast<uint8_t>(baud >> (8 * (kBaudSize - 1 - i)));
  }
}

uint32_t GetBaud(const uint8_t value[kBaudSize]) {
  uint32_t baud = 0;
  for (size_t i = 0; i < kBaudSize; ++i) baud = (baud << 8) | value[i];
  return baud;
}

}  // namespace tamrisk::telnet
