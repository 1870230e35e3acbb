// The Telnet and COM port option codec, against the byte sequences of RFC 854 (commands, IAC
// doubled in data), RFC 855 (subnegotiation), RFC 856 (binary) and RFC 2217 (the COM port
// messages and the server's answers). Every stream is also fed in two pieces, split at every byte,
// as it may arrive from a socket.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/telnet_codec.h"

namespace {

namespace telnet = tamrisk::telnet;
namespace comport = tamrisk::telnet::comport;
using Bytes = std::vector<uint8_t>;

// What the decoder reported, one word per event: D41 (data 0x41), C241 (command), O253,44
// (verb, option), S[2C 01 ...] (a subnegotiation, cut marked with a trailing '+').
std::string Events(telnet::Decoder* decoder, const Bytes& stream, size_t split) {
  std::string out;
  char word[16];
  auto take = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      switch (decoder->Take(stream[i])) {
        case telnet::Event::kNone: break;
        case telnet::Event::kData:
          std::snprintf(word, sizeof word, "D%02X ", decoder->data());
          out += word;
          break;
        case telnet::Event::kCommand:
          std::snprintf(word, sizeof word, "C%u ", decoder->command());
          out += word;
          break;
        case telnet::Event::kOption:
          std::snprintf(word, sizeof word, "O%u,%u ", decoder->command(), decoder->option());
          out += word;
          break;
        case telnet::Event::kSubnegotiation:
          out += "S[";
          for (size_t k = 0; k < decoder->subnegotiation_size(); ++k) {
            std::snprintf(word, sizeof word, k == 0 ? "%02X" : " %02X",
                          decoder->subnegotiation()[k]);
            out += word;
          }
          out += decoder->cut() ? "]+ " : "] ";
          break;
      }
    }
  };
  // The two pieces go through one decoder, as the receives of one connection do.
  take(0, split);
  take(split, stream.size());
  return out;
}

struct DecodeCase {
  const char* name;
  Bytes stream;
  const char* events;
};

Bytes LongSubnegotiation() {
  Bytes b = {255, 250, 44, 0};
  for (int i = 0; i < 70; ++i) b.push_back('x');
  b.push_back(255);
  b.push_back(240);
  b.push_back('A');
  return b;
}

const std::string kSixtyFourKept = "S[2C 00" + [] {
  std::string x;
  for (int i = 0; i < 62; ++i) x += " 78";
  return x;
}() + "]+ D41 ";

TEST(TelnetDecoder, TakesEveryCommandOutOfTheStreamWhereverItIsSplit) {
  const DecodeCase cases[] = {
      {"plain data", {'A', 'B', 0, 13, 10}, "D41 D42 D00 D0D D0A "},
      // RFC 854: the data byte 255 is sent as IAC IAC.
      {"IAC doubled is the data byte 255", {'A', 255, 255, 'B'}, "D41 DFF D42 "},
      // RFC 856 and RFC 2217: what a client offers at once on connecting.
      {"option negotiation", {255, 251, 0, 255, 253, 0, 255, 251, 44}, "O251,0 O253,0 O251,44 "},
      {"refusals", {255, 252, 1, 255, 254, 3}, "O252,1 O254,3 "},
      {"commands without an option", {255, 241, 'A', 255, 249}, "C241 D41 C249 "},
      {"IAC SE outside a subnegotiation is a command alone", {255, 240, 'A'}, "C240 D41 "},
      // RFC 2217: SET-BAUDRATE 9600, the value most significant byte first.
      {"SET-BAUDRATE 9600",
       {255, 250, 44, 1, 0x00, 0x00, 0x25, 0x80, 255, 240},
       "S[2C 01 00 00 25 80] "},
      // The server's answer to SET-BAUDRATE (1 + 100), a value with 255 in it doubled.
      {"server answer with 255 doubled in its value",
       {255, 250, 44, 101, 0x00, 0x00, 0x00, 255, 255, 255, 240},
       "S[2C 65 00 00 00 FF] "},
      {"PURGE-DATA both", {255, 250, 44, 12, 3, 255, 240}, "S[2C 0C 03] "},
      {"SIGNATURE with text", {255, 250, 44, 0, 'e', 'c', 255, 240}, "S[2C 00 65 63] "},
      {"IAC and another byte inside a subnegotiation drops that byte",
       {255, 250, 44, 5, 255, 7, 3, 255, 240},
       "S[2C 05 03] "},
      {"data, negotiation and a subnegotiation interleaved",
       {'A', 255, 251, 1, 'B', 255, 250, 44, 102, 8, 255, 240, 255, 255, 'C'},
       "D41 O251,1 D42 S[2C 66 08] DFF D43 "},
      {"a subnegotiation longer than the room is cut and the data after it kept",
       LongSubnegotiation(), kSixtyFourKept.c_str()},
  };
  for (const DecodeCase& c : cases) {
    for (size_t split = 0; split <= c.stream.size(); ++split) {
      telnet::Decoder decoder;
      EXPECT_EQ(Events(&decoder, c.stream, split), c.events) << c.name << ", split at " << split;
    }
  }
}

TEST(TelnetDecoder, ResetDropsACommandHalfRead) {
  telnet::Decoder decoder;
  EXPECT_EQ(Events(&decoder, {'A', 255, 250, 44, 1, 0}, 0), "D41 ");
  decoder.Reset();
  EXPECT_EQ(Events(&decoder, {'B', 255, 255}, 0), "D42 DFF ");
}

TEST(TelnetDecoder, ReadsComPortMessagesAndNothingElse) {
  struct Case {
    Bytes stream;
    bool com_port;
    uint8_t code;
    Bytes value;
  };
  const Case cases[] = {
      {{255, 250, 44, 1, 0, 0, 0x25, 0x80, 255, 240}, true, 1, {0, 0, 0x25, 0x80}},
      {{255, 250, 44, 112, 2, 255, 240}, true, 112, {2}},
      {{255, 250, 44, 105, 255, 240}, true, 105, {}},
      {{255, 250, 24, 1, 255, 240}, false, 0, {}},  // another option (terminal type)
      {{255, 250, 44, 255, 240}, false, 0, {}},     // no code
  };
  for (const Case& c : cases) {
    telnet::Decoder decoder;
    telnet::Event last = telnet::Event::kNone;
    for (uint8_t b : c.stream) last = decoder.Take(b);
    ASSERT_EQ(last, telnet::Event::kSubnegotiation);
    telnet::ComPortMessage message;
    ASSERT_EQ(telnet::ReadComPort(decoder, &message), c.com_port) << int(c.stream[2]);
    if (!c.com_port) continue;
    EXPECT_EQ(message.code, c.code);
    EXPECT_EQ(Bytes(message.value, message.value + message.size), c.value);
  }
}

TEST(TelnetEncoder, WritesTheRfcByteSequences) {
  uint8_t out[64];
  const Bytes data = {'A', 255, 0, 255, 255};
  EXPECT_EQ(Bytes(out, out + telnet::Escape(data.data(), data.size(), out)),
            (Bytes{'A', 255, 255, 0, 255, 255, 255, 255}));
  EXPECT_EQ(telnet::Escape(nullptr, 0, out), 0u);

  EXPECT_EQ(Bytes(out, out + telnet::WriteOption(telnet::kWill, telnet::kComPort, out)),
            (Bytes{255, 251, 44}));

  uint8_t baud[telnet::kBaudSize];
  telnet::PutBaud(9600, baud);
  EXPECT_EQ(Bytes(baud, baud + 4), (Bytes{0x00, 0x00, 0x25, 0x80}));
  EXPECT_EQ(telnet::GetBaud(baud), 9600u);
  EXPECT_EQ(Bytes(out, out + telnet::WriteComPort(comport::kSetBaudRate, baud, 4, out)),
            (Bytes{255, 250, 44, 1, 0x00, 0x00, 0x25, 0x80, 255, 240}));

  // The server's answer to SET-PARITY NONE, and a value with 255 in it (baud 255 and 65535).
  const uint8_t none = comport::kParityNone;
  EXPECT_EQ(Bytes(out, out + telnet::WriteComPort(comport::ServerCode(comport::kSetParity), &none,
                                                  1, out)),
            (Bytes{255, 250, 44, 103, 1, 255, 240}));
  telnet::PutBaud(65535, baud);
  const size_t n = telnet::WriteComPort(comport::kSetBaudRate, baud, 4, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{255, 250, 44, 1, 0, 0, 255, 255, 255, 255, 255, 240}));
  EXPECT_LE(n, telnet::ComPortRoom(4));
  EXPECT_TRUE(comport::IsServerCode(comport::ServerCode(comport::kSignature)));
  EXPECT_FALSE(comport::IsServerCode(comport::kPurgeData));
}

// Whatever an end writes, the other end reads back: every value of one byte, and runs of 255.
TEST(TelnetEncoder, WhatIsWrittenDecodesToTheSameMessage) {
  for (int value = 0; value < 256; ++value) {
    const Bytes payload = {static_cast<uint8_t>(value), 255, 255, static_cast<uint8_t>(value)};
    uint8_t out[telnet::ComPortRoom(4)];
    const size_t n =
        telnet::WriteComPort(comport::kSetControl, payload.data(), payload.size(), out);
    telnet::Decoder decoder;
    telnet::Event last = telnet::Event::kNone;
    for (size_t i = 0; i < n; ++i) last = decoder.Take(out[i]);
    ASSERT_EQ(last, telnet::Event::kSubnegotiation) << value;
    telnet::ComPortMessage message;
    ASSERT_TRUE(telnet::ReadComPort(decoder, &message));
    EXPECT_EQ(message.code, comport::kSetControl);
    EXPECT_EQ(Bytes(message.value, message.value + message.size), payload) << value;

    uint8_t escaped[8];
    const size_t m = telnet::Escape(payload.data(), payload.size(), escaped);
    Bytes data;
    for (size_t i = 0; i < m; ++i) {
      if (decoder.Take(escaped[i]) == telnet::Event::kData) data.push_back(decoder.data());
    }
    EXPECT_EQ(data, payload) << value;
  }
}

// A code of 255 is doubled as a value byte is: a server answers whatever code it is sent with
// code + 100, and an undoubled 255 would end nothing and swallow the IAC SE after it.
TEST(TelnetEncoder, ACodeOf255IsDoubledAndReadsBack) {
  const uint8_t value = 7;
  uint8_t out[telnet::ComPortRoom(1)];
  const size_t n = telnet::WriteComPort(comport::ServerCode(155), &value, 1, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{255, 250, 44, 255, 255, 7, 255, 240}));
  telnet::Decoder decoder;
  telnet::Event last = telnet::Event::kNone;
  for (size_t i = 0; i < n; ++i) last = decoder.Take(out[i]);
  ASSERT_EQ(last, telnet::Event::kSubnegotiation);
  telnet::ComPortMessage message;
  ASSERT_TRUE(telnet::ReadComPort(decoder, &message));
  EXPECT_EQ(message.code, 255);
  EXPECT_EQ(Bytes(message.value, message.value + message.size), Bytes{7});
}

}  // namespace
