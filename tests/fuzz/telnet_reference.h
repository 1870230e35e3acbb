// A small reader of a whole Telnet stream, written apart from the codec so that the fuzz targets
// may hold the codec, and the ends built on it, to what the stream says: the data bytes, the option
// verbs and the subnegotiations, in order. It reads the bytes at once (no state carried across
// pieces) and stops before a command the stream has not finished.
//
// Rules: IAC IAC is the data byte 255; IAC SB ... IAC SE a subnegotiation, in which IAC IAC is 255
// and IAC followed by anything else but SE is dropped, both bytes; IAC and a byte from 251 up an
// option verb and its option; IAC and any other byte a command of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzref {

constexpr uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kWont = 252, kDo = 253,
                  kDont = 254;

struct Event {
  enum Kind { kData, kCommand, kOption, kSub };
  Event(Kind k, uint8_t first = 0, uint8_t second = 0) : kind(k), a(first), b(second) {}
  Kind kind;
  uint8_t a;        // the data byte, the command or the verb
  uint8_t b;        // the option
  std::string sub;  // the whole subnegotiation, however long
};

struct Stream {
  std::vector<Event> events;
  std::string data;  // the data bytes alone
  size_t used = 0;   // bytes read into whole events
};

// with_data: data bytes are events too (else only in data).
inline Stream Read(const uint8_t* in, size_t n, bool with_data = true) {
  Stream s;
  size_t i = 0;
  while (i < n) {
    if (in[i] != kIac) {
      if (with_data) s.events.push_back({Event::kData, in[i]});
      s.data.push_back(static_cast<char>(in[i]));
      s.used = ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const uint8_t c = in[i + 1];
    if (c == kIac) {
      if (with_data) s.events.push_back({Event::kData, kIac});
      s.data.push_back(static_cast<char>(kIac));
      s.used = i += 2;
    } else if (c == kSb) {
      std::string body;
      size_t j = i + 2;
      bool done = false;
      while (j < n && !done) {
        if (in[j] != kIac) {
          body.push_back(static_cast<char>(in[j++]));
        } else if (j + 1 < n) {
          if (in[j + 1] == kSe) done = true;
          if (in[j + 1] == kIac) body.push_back(static_cast<char>(kIac));
          j += 2;
        } else {
          break;
        }
      }
      if (!done) break;
      Event e{Event::kSub};
      e.sub = body;
      s.events.push_back(e);
      s.used = i = j;
    } else if (c >= kWill) {
      if (i + 2 >= n) break;
      s.events.push_back({Event::kOption, c, in[i + 2]});
      s.used = i += 3;
    } else {
      s.events.push_back({Event::kCommand, c});
      s.used = i += 2;
    }
  }
  return s;
}

inline Stream Read(const std::string& bytes, bool with_data = true) {
  return Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), with_data);
}

}  // namespace fuzzref
