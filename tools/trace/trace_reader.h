// The driver's weekday trace file read back as events, and each event as one readable line.
//
// The file is a stream of events, each begun by a line feed (stored as CR LF) and one of the
// driver's fixed prefixes ("TX [", "RX [", "Erro DLL [", ...); the new file's header "Inicio LOG: "
// alone stands at the very start. Frame and reply bytes are raw, so an event runs until the next
// line break that is followed by a known prefix.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace tamrisk_trace {

enum class EventKind {
  kHeader,       // Inicio LOG: <date>
  kSent,         // TX: a frame
  kReceived,     // RX: reply bytes, or a note that nothing usable came
  kDriverError,  // Erro DLL: a result code
  kOpened,       // ecf_InicializaDLL: Dispositivo <device>
  kClosed,       // ecf_FinalizaDLL: Dispositivo <device>
  kLibrary,      // FiscalConnection: Retorno = N, FechaPorta = N
  kRegistry,     // stored-settings lines
  kNotice,       // Aviso: something the driver did otherwise than usual (a lock it went on without)
  kText,         // anything else (a file not written by the driver, a torn write)
};

struct Event {
  EventKind kind = EventKind::kText;
  std::string label;  // the prefix as written: "TX", "Erro DLL", "FiscalConnection", ...
  std::string time;   // "14:03:27.041" for stamped events, else empty
  std::string body;   // the bytes after the stamp's " - " (or after the prefix), as stored
};

// Splits trace bytes into events as they arrive. Feed() takes any piece of the file; Take()
// returns the events that are known to be complete (the next event has begun); Flush() ends the
// pending one as well (at the end of the file, or when a followed file has been quiet).
class TraceParser {
 public:
  void Feed(const std::string& bytes);
  std::vector<Event> Take();
  std::vector<Event> Flush();
  void Reset() { pending_.clear(); }

 private:
  std::string pending_;
};

// Undoes the text-mode translation: every stored CR LF was one line feed.
std::string StoredToBytes(const std::string& stored);

// Formats an event as one line: time (12 columns, blank when the event has none), a tag (TX, RX,
// ERR, OPEN, CLOSE, LIB, REG, LOG, TEXT), then the decoded text: a frame as its export and its
// fields, a reply as its status byte, control bytes escaped as <ESC> or <0A>, Windows-1252 letters
// as UTF-8. With raw, the event follows the tag byte for byte as stored, its text included
// ("Leitura Entrada Registry: ..." and "Atualizada Entrada Registry: ..." stay apart); only a
// time stamp moves to the time column.
std::string FormatEvent(const Event& event, bool raw);

// The name of the weekday trace file the driver writes at the local time when: "Sun.log" ..
// "Sat.log", the English weekday whatever the locale.
std::string WeekdayFileName(std::time_t when);

// Follows a trace file as it grows. Given a fixed file, that file; given only the state
// directory, the weekday file of the moment of each look, so that after midnight it moves on to
// the new day's file (the last event of the old one is shown first). A file that shrinks was
// replaced, and is read again from its start.
class TraceFollower {
 public:
  TraceFollower(std::string fixed_path, std::string directory);
  // One look at the clock's time now: the events known to be complete. An event still pending
  // after two quiet looks is complete too (the driver writes each event whole).
  std::vector<Event> Poll(std::time_t now);
  const std::string& path() const { return path_; }

 private:
  std::string fixed_path_;
  std::string directory_;
  std::string path_;
  long long offset_ = 0;
  int quiet_ = 0;
  TraceParser parser_;
};

// What a printer status byte means, for the reply lines: acceptance, and the refusals of the
// simulated printer's fiscal mode; null when there is nothing to say.
const char* StatusMeaning(unsigned char status);

}  // namespace tamrisk_trace
