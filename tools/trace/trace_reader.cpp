/*
 * Turns the driver's trace file into events and each event into one line. Bytes go into
 * TraceParser through Feed; Take cuts them where a CR LF is followed by one of the kPrefixes texts
 * and hands each piece to ParseEvent, which reads the prefix and its time stamp. FormatEvent then
 * prints an event either as stored or decoded by DescribeBody, which uses the simulator's frame
 * and text helpers and its fiscal status table. TraceFollower keeps the file, offset and parser
 * between polls, choosing the weekday file and flushing when that file changes or goes quiet.
 */
#include "trace_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "fiscal_status.h"
#include "frame_describe.h"

namespace tamrisk_trace {

namespace {

// One known event opening: text is matched byte for byte at the start of an event, label is what
// Event::label gets, and stamped says a time stamp follows the text.
struct Prefix {
  const char* text;
  EventKind kind;
  const char* label;
  bool stamped;  // followed by "[HH:MM:SS mmmms] - "
};

// Every event the driver writes, by the text that begins it.
constexpr Prefix kPrefixes[] = {
    {"Inicio LOG: ", EventKind::kHeader, "Inicio LOG", false},
    {"TX [", EventKind::kSent, "TX", true},
    {"RX [", EventKind::kReceived, "RX", true},
    {"Erro DLL [", EventKind::kDriverError, "Erro DLL", true},
    {"ecf_InicializaDLL [", EventKind::kOpened, "ecf_InicializaDLL", true},
    {"Aviso [", EventKind::kNotice, "Aviso", true},
    {"ecf_FinalizaDLL [", EventKind::kClosed, "ecf_FinalizaDLL", true},
    {"FiscalConnection: ", EventKind::kLibrary, "FiscalConnection", false},
    {"FechaPorta = ", EventKind::kLibrary, "FechaPorta", false},
    {"Erro de Acesso ao Registry [", EventKind::kRegistry, "Erro de Acesso ao Registry", false},
    {"Criada Chave Registry: ", EventKind::kRegistry, "Criada Chave Registry", false},
    {"Leitura Entrada Registry: ", EventKind::kRegistry, "Leitura Entrada Registry", false},
    {"Atualizada Entrada Registry: ", EventKind::kRegistry, "Atualizada Entrada Registry", false},
};

// The names of the driver's result codes, as in the public header.
const char* ResultName(long code) {
  // Indexed by the result code itself: slot 0 has no name and code 33 is handled apart, so codes 1
  // to 29 name an entry and anything else gives null.
  static const char* const kNames[] = {nullptr,
                                       "ECF_ALREADY_OPEN",
                                       "ECF_NOT_OPEN",
                                       "ECF_PORT_OPEN_FAILED",
                                       "ECF_PORT_CONFIG_FAILED",
                                       "ECF_PORT_NOT_OPEN",
                                       "ECF_TX_PENDING",
                                       "ECF_BUFFER_LIMIT",
                                       "ECF_CTS_TIMEOUT",
                                       "ECF_TX_ERROR",
                                       "ECF_REPLY_INCOMPLETE",
                                       "ECF_RX_ERROR",
                                       "ECF_PURGE_FAILED",
                                       "ECF_FRAMING_ERROR",
                                       "ECF_OVERRUN_ERROR",
                                       "ECF_BREAK_DETECTED",
                                       "ECF_DEVICE_ERROR",
                                       "ECF_RX_OVERFLOW",
                                       "ECF_PARITY_ERROR",
                                       "ECF_TX_FULL",
                                       "ECF_FILE_ERROR",
                                       "ECF_LAYOUT_SECTION",
                                       "ECF_LAYOUT_VALOR",
                                       "ECF_LAYOUT_EXTENSO",
                                       "ECF_LAYOUT_FAVORECIDO",
                                       "ECF_LAYOUT_CIDADE",
                                       "ECF_LAYOUT_MENSAGEM",
                                       "ECF_LAYOUT_DATA",
                                       "ECF_LAYOUT_SPACING",
                                       "ECF_CHANNEL_FAILURE"};
  if (code == 33) return "ECF_OK";
  if (code > 0 && code < static_cast<long>(sizeof(kNames) / sizeof(kNames[0]))) {
    return kNames[code];
  }
  return nullptr;
}

// 1: a prefix starts at text[at]; 0: none does; -1: the bytes end before it can be told.
int PrefixAt(const std::string& text, size_t at, const Prefix** found) {
  bool undecided = false;
  for (const Prefix& prefix : kPrefixes) {
    size_t n = std::strlen(prefix.text);
    size_t have = text.size() - at;
    // Only the bytes present are compared, so "\r\nTX" at the end of the buffer still matches "TX
    // [" in part; at the very end (have is 0) every prefix matches in part and the answer is -1.
    if (text.compare(at, std::min(n, have), prefix.text, std::min(n, have)) != 0) continue;
    // A partial match does not end the search: a later prefix may match in full, and only when
    // none does is the answer undecided.
    if (have < n) {
      undecided = true;
      continue;
    }
    if (found) *found = &prefix;
    return 1;
  }
  return undecided ? -1 : 0;
}

bool IsDigits(const std::string& text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

Event ParseEvent(std::string segment) {
  // Every event after the first begins with the CR LF that Take cut before, which is dropped here
  // so the prefix stands at position 0.
  if (segment.compare(0, 2, "\r\n") == 0) segment.erase(0, 2);
  Event event;
  const Prefix* prefix = nullptr;
  if (PrefixAt(segment, 0, &prefix) != 1) {
    event.body = segment;
    return event;
  }
  event.kind = prefix->kind;
  event.label = prefix->label;
  // For a stamped prefix, at is just past its "["; the stamp takes 18 bytes. Example: "TX
  // [14:03:27 041ms] - " gives time "14:03:27.041" and the body starts after the dash and space.
  // The HH:MM:SS part is copied without a digit check.
  size_t at = std::strlen(prefix->text);
  // "HH:MM:SS mmmms] - " after the opening bracket.
  if (prefix->stamped && segment.size() >= at + 18 && segment[at + 8] == ' ' &&
      IsDigits(segment, at + 9, 3) && segment.compare(at + 12, 6, "ms] - ") == 0) {
    event.time = segment.substr(at, 8) + "." + segment.substr(at + 9, 3);
    at += 18;
  } else if (prefix->stamped) {
    // Not the driver's stamp: not decoded, shown as the text it is.
    event.kind = EventKind::kText;
    event.label.clear();
    event.body = segment;
    return event;
  }
  event.body = segment.substr(at);
  return event;
}

std::string TrimLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

const char* Tag(EventKind kind) {
  switch (kind) {
    case EventKind::kHeader: return "LOG";
    case EventKind::kSent: return "TX";
    case EventKind::kReceived: return "RX";
    case EventKind::kDriverError: return "ERR";
    case EventKind::kOpened: return "OPEN";
    case EventKind::kClosed: return "CLOSE";
    case EventKind::kLibrary: return "LIB";
    case EventKind::kRegistry: return "REG";
    case EventKind::kNotice: return "NOTE";
    case EventKind::kText: break;
  }
  return "TEXT";
}

// Control bytes escaped and Windows-1252 shown as UTF-8, by the simulator's text helper.
std::string Text(const std::string& bytes) {
  return ecfsim::VisibleText(bytes, ecfsim::TextStyle::kUtf8);
}

std::string DescribeReply(const std::string& bytes) {
  // A "Nada recebido" note is text, not reply bytes; a single byte is read as a status, so "!"
  // gives "status 33 '!': accepted".
  if (bytes.compare(0, 13, "Nada recebido") == 0) return Text(bytes);
  if (bytes.size() == 1) {
    unsigned char status = static_cast<unsigned char>(bytes[0]);
    std::string out = "status " + std::to_string(status) + " '" + Text(bytes) + "'";
    if (const char* meaning = StatusMeaning(status)) out += std::string(": ") + meaning;
    return out;
  }
  return "(" + std::to_string(bytes.size()) + " bytes): " + Text(bytes);
}

std::string DescribeBody(const Event& event) {
  // The stored CR LF pairs become the single line feeds the driver meant, before any decoding.
  std::string bytes = StoredToBytes(event.body);
  switch (event.kind) {
    case EventKind::kSent: return ecfsim::DescribeFrame(bytes, ecfsim::TextStyle::kUtf8);
    case EventKind::kReceived: return DescribeReply(bytes);
    case EventKind::kDriverError: {
      char* end = nullptr;
      long code = std::strtol(bytes.c_str(), &end, 10);
      // A name is added only when the whole body is a number: "33" gives "Erro DLL 33 ECF_OK",
      // while "33 x" or an empty body gives no name.
      const char* name = end != bytes.c_str() && *end == '\0' ? ResultName(code) : nullptr;
      return "Erro DLL " + Text(bytes) + (name ? std::string(" ") + name : std::string());
    }
    case EventKind::kOpened:
    case EventKind::kClosed: return event.label + " " + Text(bytes);
    case EventKind::kNotice: return Text(TrimLineEnds(bytes));
    case EventKind::kHeader: return "Inicio LOG: " + Text(TrimLineEnds(bytes));
    case EventKind::kLibrary:
    case EventKind::kRegistry: {
      const Prefix* prefix = nullptr;
      // Several prefixes share one kind, so the prefix text is found again by its label, which is
      // unique per prefix, and put back before the body.
      for (const Prefix& p : kPrefixes) {
        if (event.label == p.label) prefix = &p;
      }
      return Text(TrimLineEnds((prefix ? prefix->text : "") + bytes));
    }
    case EventKind::kText: break;
  }
  return Text(TrimLineEnds(bytes));
}

}  // namespace

void TraceParser::Feed(const std::string& bytes) { pending_ += bytes; }

std::vector<Event> TraceParser::Take() {
  std::vector<Event> events;
  size_t start = 0;
  size_t from = 0;
  for (;;) {
    // start marks where the next unreturned event begins; from moves past each CR LF so that line
    // breaks inside raw frame bytes that are not followed by a prefix are skipped.
    size_t at = pending_.find("\r\n", from);
    if (at == std::string::npos) break;
    // A CR LF at the end of the buffer, or followed by only part of a prefix, stops the scan until
    // more bytes arrive.
    int prefix = PrefixAt(pending_, at + 2, nullptr);
    if (prefix < 0) break;  // wait for more bytes to tell
    // at > start skips a cut at the very beginning of the buffer, where the pending event has no
    // bytes yet.
    if (prefix == 1 && at > start) {
      events.push_back(ParseEvent(pending_.substr(start, at - start)));
      start = at;
    }
    from = at + 2;
  }
  // Only the bytes of returned events are dropped; the pending event, with its leading CR LF,
  // stays for the next call.
  pending_.erase(0, start);
  return events;
}

std::vector<Event> TraceParser::Flush() {
  std::vector<Event> events = Take();
  // A pending part of only line ends is dropped without an event.
  if (!TrimLineEnds(pending_).empty()) events.push_back(ParseEvent(pending_));
  pending_.clear();
  return events;
}

std::string StoredToBytes(const std::string& stored) {
  std::string bytes;
  bytes.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    // Only a CR directly before a line feed is dropped: "A\r\nB" becomes "A\nB", while a lone CR
    // stays.
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
    bytes.push_back(stored[i]);
  }
  return bytes;
}

std::string FormatEvent(const Event& event, bool raw) {
  char head[32];
  // Time padded to 12 columns and the tag to 5, each followed by a space, so events with and
  // without a stamp line up.
  std::snprintf(head, sizeof(head), "%-12s %-5s ", event.time.c_str(), Tag(event.kind));
  if (raw) {
    // The event's own text tells a read from a write; a stamp already stands in the time column.
    for (const Prefix& p : kPrefixes) {
      // An unstamped prefix is put back before its body, since ParseEvent removed it; a stamped
      // event shows only its tag and its time.
      if (event.label == p.label && !p.stamped) return std::string(head) + p.text + event.body;
    }
    return head + event.body;
  }
  return head + DescribeBody(event);
}

std::string WeekdayFileName(std::time_t when) {
  // Indexed by tm_wday, which the C library counts from 0 for Sunday, so the name does not depend
  // on the locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  return std::string(kDays[local.tm_wday]) + ".log";
}

TraceFollower::TraceFollower(std::string fixed_path, std::string directory)
    : fixed_path_(std::move(fixed_path)), directory_(std::move(directory)) {}

std::vector<Event> TraceFollower::Poll(std::time_t now) {
  std::vector<Event> events;
  auto add = [&events](std::vector<Event> more) {
    events.insert(events.end(), more.begin(), more.end());
  };
  // Without a fixed file the name is worked out again on each poll, so the first poll after local
  // midnight picks the new day's file.
  const std::string path =
      fixed_path_.empty() ? directory_ + "/" + WeekdayFileName(now) : fixed_path_;
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  // Also true on the first poll, since path_ starts empty; the flush then finds nothing. A file
  // smaller than what was read counts as replaced and is read from offset 0.
  if (path != path_ || (exists && st.st_size < offset_)) {
    // A new day's file, or this one replaced: the old one's last event is complete.
    add(parser_.Flush());
    path_ = path;
    offset_ = 0;
  }
  std::ifstream in(path_, std::ios::binary);
  std::string bytes;
  if (in) {
    in.seekg(offset_);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    offset_ += static_cast<long long>(bytes.size());
  }
  if (bytes.empty()) {
    // Only the second empty poll in a row flushes, once; further quiet polls do not, until bytes
    // arrive and reset the count.
    if (++quiet_ == 2) add(parser_.Flush());
  } else {
    quiet_ = 0;
    parser_.Feed(bytes);
  }
  add(parser_.Take());
  return events;
}

const char* StatusMeaning(unsigned char status) {
  // Acceptance is the driver's own rule; other status bytes are the printer's to define. The
  // simulated printer's fiscal mode gives each refusal a byte of its own, named here so that a
  // trace of a session with it reads plainly.
  if (status == 33) return "accepted";
  const ecfsim::FiscalStatusRow* known = ecfsim::FindFiscalStatus(status);
  return known != nullptr ? known->meaning : nullptr;
}

}  // namespace tamrisk_trace
