// The Telnet and COM port codec on its own, both directions.
//
// Reading: the input after its first byte, fed to the decoder one byte at a time, gives the events
// that a reader of the whole stream (telnet_reference.h) finds, in order: each data byte, command,
// option verb and subnegotiation (kept up to the decoder's room, cut() beyond it).
// Writing: the input read as messages to send (escaped data, option verbs, COM port messages,
// bare commands) is written with the codec's writers into buffers of exactly the room they state,
// and decodes to those messages again: escaping then decoding any bytes gives them back.
//
// Input: a byte of switches (bit 0: the rest is a stream to read; else messages to write), then
// the stream, or the messages: each a kind byte (kind % 4: data, option, COM port, command) and
// its bytes (data and COM port values: a length byte, then the bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/telnet_codec.h"
#include "telnet_reference.h"

namespace {

namespace telnet = tamrisk::telnet;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_telnet: %s\n", what);
    std::abort();
  }
}

// Decodes bytes one at a time and checks every event against the reference's, in order.
void DecodeAgainstReference(const uint8_t* bytes, size_t n) {
  const fuzzref::Stream want = fuzzref::Read(bytes, n);
  telnet::Decoder decoder;
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    const telnet::Event event = decoder.Take(bytes[i]);
    if (event == telnet::Event::kNone) continue;
    Check(next < want.events.size(), "an event the stream does not hold");
    const fuzzref::Event& w = want.events[next++];
    switch (event) {
      case telnet::Event::kData:
        Check(w.kind == fuzzref::Event::kData && decoder.data() == w.a, "a data byte differs");
        break;
      case telnet::Event::kCommand:
        Check(w.kind == fuzzref::Event::kCommand && decoder.command() == w.a, "a command differs");
        break;
      case telnet::Event::kOption:
        Check(w.kind == fuzzref::Event::kOption && decoder.command() == w.a &&
                  decoder.option() == w.b,
              "an option verb differs");
        break;
      case telnet::Event::kSubnegotiation: {
        Check(w.kind == fuzzref::Event::kSub, "a subnegotiation where the stream has none");
        const size_t kept = w.sub.size() < telnet::Decoder::kSubnegotiationRoom
                                ? w.sub.size()
                                : telnet::Decoder::kSubnegotiationRoom;
        Check(decoder.subnegotiation_size() == kept &&
                  std::memcmp(decoder.subnegotiation(), w.sub.data(), kept) == 0,
              "a subnegotiation's bytes differ");
        Check(decoder.cut() == (w.sub.size() > kept), "a subnegotiation's cut differs");
        telnet::ComPortMessage message;
        const bool com_port = telnet::ReadComPort(decoder, &message);
        Check(com_port == (kept >= 2 && w.sub[0] == static_cast<char>(telnet::kComPort)),
              "a COM port message is not told as one");
        if (com_port) {
          Check(message.code == static_cast<uint8_t>(w.sub[1]) && message.size == kept - 2 &&
                    message.value == decoder.subnegotiation() + 2,
                "a COM port message reads wrong");
        }
        break;
      }
      case telnet::Event::kNone: break;
    }
  }
  Check(next == want.events.size(), "an event of the stream was not told");
}

// Copies what a writer wrote into a buffer of exactly its stated room (AddressSanitizer watches
// the end) onto the stream.
template <typename Write>
void Append(std::vector<uint8_t>* stream, size_t room, Write write) {
  std::vector<uint8_t> out(room > 0 ? room : 1);
  const size_t n = write(out.data());
  Check(n <= room, "a writer wrote past its stated room");
  stream->insert(stream->end(), out.begin(), out.begin() + static_cast<long>(n));
}

void WriteThenRead(const uint8_t* in, size_t size) {
  std::vector<uint8_t> stream;
  std::vector<fuzzref::Event> sent;
  size_t at = 0;
  auto take = [&](size_t count) {
    const size_t n = count < size - at ? count : size - at;
    std::string bytes(reinterpret_cast<const char*>(in + at), n);
    at += n;
    return bytes;
  };
  while (at < size) {
    const uint8_t kind = in[at++];
    switch (kind % 4) {
      case 0: {  // data, every 255 doubled
        const std::string data = at < size ? take(in[at++]) : std::string();
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        Append(&stream, 2 * data.size(),
               [&](uint8_t* out) { return telnet::Escape(bytes, data.size(), out); });
        for (char c : data) sent.push_back({fuzzref::Event::kData, static_cast<uint8_t>(c)});
        break;
      }
      case 1: {  // an option verb
        const std::string two = take(2);
        if (two.size() < 2) break;
        const uint8_t verb = static_cast<uint8_t>(telnet::kWill + static_cast<uint8_t>(two[0]) % 4);
        const uint8_t option = static_cast<uint8_t>(two[1]);
        Append(&stream, telnet::kOptionSize,
               [&](uint8_t* out) { return telnet::WriteOption(verb, option, out); });
        sent.push_back({fuzzref::Event::kOption, verb, option});
        break;
      }
      case 2: {  // a COM port message
        const std::string head = take(2);
        if (head.size() < 2) break;
        const std::string value = take(static_cast<uint8_t>(head[1]));
        const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
        Append(&stream, telnet::ComPortRoom(value.size()), [&](uint8_t* out) {
          return telnet::WriteComPort(static_cast<uint8_t>(head[0]), bytes, value.size(), out);
        });
        fuzzref::Event e{fuzzref::Event::kSub};
        e.sub = std::string(1, static_cast<char>(telnet::kComPort)) + head[0] + value;
        sent.push_back(e);
        break;
      }
      case 3: {  // a command of its own: NOP (241) to GA (249)
        const std::string one = take(1);
        if (one.empty()) break;
        const uint8_t command =
            static_cast<uint8_t>(telnet::kNop + static_cast<uint8_t>(one[0]) % 9);
        stream.push_back(telnet::kIac);
        stream.push_back(command);
        sent.push_back({fuzzref::Event::kCommand, command});
        break;
      }
    }
  }
  // What was written reads as what was sent, by the reference and by the codec.
  const fuzzref::Stream read = fuzzref::Read(stream.data(), stream.size());
  Check(read.used == stream.size() && read.events.size() == sent.size(),
        "the stream written does not read as the messages sent");
  for (size_t i = 0; i < sent.size(); ++i) {
    const fuzzref::Event &a = sent[i], &b = read.events[i];
    Check(a.kind == b.kind && a.a == b.a && a.b == b.b && a.sub == b.sub,
          "a message reads back otherwise");
  }
  DecodeAgainstReference(stream.data(), stream.size());

  // Escaping the whole input: it decodes to the input, byte for byte, in 2 * size bytes at most.
  std::vector<uint8_t> escaped(2 * size > 0 ? 2 * size : 1);
  const size_t n = telnet::Escape(in, size, escaped.data());
  Check(n <= 2 * size, "escaping wrote past its room");
  telnet::Decoder decoder;
  size_t back = 0;
  for (size_t i = 0; i < n; ++i) {
    const telnet::Event event = decoder.Take(escaped[i]);
    if (event == telnet::Event::kNone) continue;
    Check(event == telnet::Event::kData && back < size && decoder.data() == in[back],
          "escaped bytes do not decode to themselves");
    ++back;
  }
  Check(back == size, "escaped bytes were lost");

  if (size >= telnet::kBaudSize) {
    const uint32_t baud = telnet::GetBaud(in);
    uint8_t out[telnet::kBaudSize];
    telnet::PutBaud(baud, out);
    Check(std::memcmp(out, in, telnet::kBaudSize) == 0, "a baud rate does not go round");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    DecodeAgainstReference(data + 1, size - 1);
  } else {
    WriteThenRead(data + 1, size - 1);
  }
  return 0;
}
