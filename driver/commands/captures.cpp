// The captured replies: a reading (ecf_LeECF), one raw command (ecf_Velmora) and the CMC-7 line of
// a check (ecf_LeCMC7). Their answers are longer than a status byte and of no fixed length. The
// first byte comes through Transact like any status; the rest is read in chunks into the
// ReplyBuffer and appended to the caller's file as it arrives, so nothing is allocated for an
// answer of any length.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "commands/commands.h"
#include "core/driver_state.h"
#include "core/fiscal_library.h"
#include "core/frame.h"
#include "core/serial.h"
#include "core/text_file.h"
#include "core/trace_log.h"
#include "core/transact.h"
#include "platform/platform.h"
#include "tamrisk.h"

namespace tamrisk {

namespace {

// A chunk leaves one byte of the ReplyBuffer for the zero stored behind it.
constexpr int kChunkSize = static_cast<int>(kReplyBufferSize) - 1;
constexpr int kChunkReadSeconds = 10;
// Longest wait for input between two looks at the clock. The idle limit is counted on the
// whole-second clock, so a capture ends at most this long after the second that ends it.
constexpr uint32_t kIdleWaitMs = 20;
// Shortest time between the starts of two library polls that bring nothing.
constexpr uint32_t kEmptyPollPauseMs = 20;
constexpr uint8_t kEtx = 3;
constexpr uint8_t kDataFollows = 2;  // the CMC-7 status that announces the data
constexpr int kReadingIdleDefaultS = 600;
constexpr int kCmc7LibraryTimeoutS = 3;
constexpr int kHeaderAndLength = 8;  // the raw command's header and its four length digits
constexpr size_t kMaxCommandText = kReplyBufferSize - kHeaderAndLength;

struct CaptureSettings {
  double idle_limit_s;     // the capture ends after more than this without data
  int library_timeout_s;   // read time-out of each poll of the fiscal connection library
  bool stop_at_etx;        // a chunk holding byte 3 ends the capture
};

constexpr CaptureSettings kVelmoraCapture{1, 1, false};
constexpr CaptureSettings kCmc7Capture{2, 0, false};  // serial link only: no library polls
constexpr int kReadingLibraryTimeoutS = 20;

// The first exchange leaves the port open (close_after false); every path closes it.
void CloseSerialPort() {
  SERIAL& serial = DriverSerial();
  if (serial.is_open()) serial.Close();
}

bool IsReadingMode(const char* mode) { return mode != nullptr && mode[0] >= '4' && mode[0] <= '7'; }

// The end-of-text test: byte 3 in the chunk, searched up to the chunk's first zero byte.
bool HoldsEtx(const uint8_t* chunk, size_t count) {
  for (size_t i = 0; i < count && chunk[i] != 0; ++i) {
    if (chunk[i] == kEtx) return true;
  }
  return false;
}

// A library may report more bytes than it may deliver; no more than one chunk is trusted.
size_t Delivered(int reply_len) {
  if (reply_len <= 0) return 0;
  return reply_len > kChunkSize ? static_cast<size_t>(kChunkSize) : static_cast<size_t>(reply_len);
}

enum class Step { kGoOn, kEnded };

// Where the answer goes. Once the file could not be made or has refused a write, the rest of the
// answer is still read to its end by the same rules and thrown away: the printer's bytes must not
// stay on the line, where the next command would take one of them for its status.
struct CaptureSink {
  FileHandle file = 0;  // not positive: no file, every chunk is thrown away
  bool failed = false;  // the file could not be made or a write failed
};

// Stores the zero behind a chunk that sits in the ReplyBuffer, appends the chunk to the file
// unless it has failed, and applies the end-of-text test.
Step TakeChunk(CaptureSink* sink, size_t count, const CaptureSettings& settings) {
  g_reply_buffer[count] = 0;
  if (!sink->failed && !WriteTextMode(sink->file, g_reply_buffer, count)) sink->failed = true;
  return settings.stop_at_etx && HoldsEtx(g_reply_buffer, count) ? Step::kEnded : Step::kGoOn;
}

// The rest of the answer from the serial port's receive queue. The loop waits on the port instead
// of polling it, and counts the idle time from the last chunk: the end of a read as well as its
// start, because a read of a whole chunk lasts over four seconds at 9600 baud.
int CaptureFromSerial(CaptureSink* sink, const CaptureSettings& settings) {
  Clock& clock = *ActivePlatform().clock;
  SERIAL& serial = DriverSerial();
  std::time_t mark = clock.Now();
  std::time_t now = mark;
  Step step = Step::kGoOn;
  while (step == Step::kGoOn && std::difftime(now, mark) <= settings.idle_limit_s) {
    if (serial.QueueNotEmpty(1) != 1) {
      serial.WaitForInput(kIdleWaitMs);
      now = clock.Now();
      continue;
    }
    mark = now = clock.Now();
    uint32_t got = 0;
    // Only the bytes count: a short read (the usual case) reports a failure.
    serial.Read(g_reply_buffer, kChunkSize, &got, kChunkReadSeconds);
    if (got == 0) continue;
    mark = now = clock.Now();
    step = TakeChunk(sink, got, settings);
  }
  return ECF_OK;
}

// One poll's RX entry: the bytes when the library delivered them normally, else a line saying
// what it answered.
void TracePoll(const char* nothing_format, int answer, int reply_len, size_t got, bool normal) {
  if (normal && got > 0) {
    TraceStamped("\nRX [%.8s %03dms] - ", g_reply_buffer, static_cast<int>(got));
    return;
  }
  char text[96];
  std::snprintf(text, sizeof(text), nothing_format, answer, reply_len);
  TraceStamped("\nRX [%.8s %03dms] - ", text, 0);
}

// The rest of the answer from the fiscal connection library, collected with requests of nothing.
// -100 and -102 end the capture with 9; -101 (nothing within the read time-out) lets the idle
// time grow. A poll that brings nothing is meant to last its read time-out; one that comes back
// sooner (a line that has hung up answers every poll at once) is followed by a wait for the rest
// of it, so that the idle time grows by the time-out per poll and the trace gets one entry per
// time-out, not one every few milliseconds.
int CaptureFromLibrary(CaptureSink* sink, const CaptureSettings& settings) {
  ProcessFiscalCmdFn process = FindProcessFiscalCmd(State().library);
  if (process == nullptr) return ECF_FILE_ERROR;
  Clock& clock = *ActivePlatform().clock;
  char* buffer = reinterpret_cast<char*>(g_reply_buffer);
  const uint32_t poll_ms = settings.library_timeout_s > 0
                               ? static_cast<uint32_t>(settings.library_timeout_s) * 1000u
                               : kEmptyPollPauseMs;
  std::time_t mark = clock.Now();
  std::time_t now = mark;
  Step step = Step::kGoOn;
  while (step == Step::kGoOn && std::difftime(now, mark) <= settings.idle_limit_s) {
    int reply_len = kChunkSize;
    const uint32_t poll_start = clock.TickMs();
    int answer = process(nullptr, 0, buffer, &reply_len, settings.library_timeout_s, 1);
    size_t got = Delivered(reply_len);
    TracePoll("Nada recebido em 1 segundo: ProcessFiscalCmd = %d, bytes lidos = %d", answer,
              reply_len, got, answer == 0);
    if (answer == kFiscalFailure || answer == kFiscalFailure2) return MapChannelError(kChanTxError);
    if (answer != kFiscalNoReply && got > 0) {
      mark = clock.Now();
      step = TakeChunk(sink, got, settings);
    } else {
      const uint32_t took = clock.TickMs() - poll_start;
      if (took < poll_ms) clock.SleepMs(poll_ms - took);
    }
    now = clock.Now();
  }
  return ECF_OK;
}

// After a first exchange whose reply came: the file, its first byte and the capture loop.
// A first exchange that failed on the link sent nothing worth keeping: its result is returned
// and no file is made (the ReplyBuffer still holds the frame's ESC, not an answer).
// A file that cannot be made or written gives 20, but only after the answer has been read to its
// end; the loop's own failure (9 on the library link) comes first when the file was sound.
int Capture(const char* path, int first_result, bool replied, const CaptureSettings& settings) {
  if (!replied) {
    CloseSerialPort();
    return first_result;
  }
  FileSystem& files = *ActivePlatform().files;
  CaptureSink sink;
  sink.file = files.CreateCallerFile(path);
  sink.failed = sink.file <= 0 || !WriteTextMode(sink.file, g_reply_buffer, 1);
  int result = State().link == LinkMode::kSerial ? CaptureFromSerial(&sink, settings)
                                                 : CaptureFromLibrary(&sink, settings);
  CloseSerialPort();
  if (sink.file > 0) files.CloseFile(sink.file);
  return sink.failed ? ECF_FILE_ERROR : result;
}

// The first exchange of a capture, with its layout row's arguments and the port left open.
int FirstExchange(const CommandLayout& row, int send_len, bool* replied) {
  return Transact(send_len, row.reply_len, row.timeout_s, row.cts_flow, row.close_after, replied);
}

// ecf_LeCMC7 on the library link: one exchange of its own, the whole reply written at once.
int Cmc7OverLibrary(const char* path) {
  DriverState& s = State();
  ProcessFiscalCmdFn process = s.library != nullptr ? FindProcessFiscalCmd(s.library) : nullptr;
  if (process == nullptr) return ECF_FILE_ERROR;
  char* buffer = reinterpret_cast<char*>(g_reply_buffer);
  std::memcpy(buffer, g_command_frame, kHeaderLength);
  TraceStamped("\nTX [%.8s %03dms] - ", buffer, kHeaderLength);
  int32_t pending = TakeNextTimeout();
  int timeout = pending != 0 ? pending : kCmc7LibraryTimeoutS;

  int reply_len = kChunkSize;
  int answer = process(buffer, kHeaderLength, buffer, &reply_len, timeout, 1);
  size_t got = Delivered(reply_len);
  TracePoll("Nada recebido de ProcessFiscalCmd = %d, bytes lidos = %d", answer, reply_len, got,
            true);
  if (answer == kFiscalFailure || answer == kFiscalFailure2) return MapChannelError(kChanTxError);
  if (answer == kFiscalNoReply || got == 0) return MapChannelError(kChanIncomplete);
  // Any status but "data follows" is returned as the signed byte the library's char holds.
  if (g_reply_buffer[0] != kDataFollows) return static_cast<signed char>(g_reply_buffer[0]);

  FileSystem& files = *ActivePlatform().files;
  FileHandle file = files.CreateCallerFile(path);
  if (file <= 0) return ECF_FILE_ERROR;
  bool written = WriteTextMode(file, g_reply_buffer, got);
  files.CloseFile(file);
  return written ? ECF_OK : ECF_FILE_ERROR;
}

}  // namespace

}  // namespace tamrisk

using namespace tamrisk;

extern "C" {

// A reading. Modes '4' to '7' stream the reading's data, ended by byte 3; any other mode is an
// ordinary command with a status reply and no file.
int TAMRISK_CALL ecf_LeECF(const char* mode, const char* field8a, const char* field8b,
                           const char* option, const char* path) {
  ExclusiveCall exclusive;
  DriverState& s = State();
  if (!s.initialised) return ECF_NOT_OPEN;
  const CommandLayout& row = Layout("16");
  WriteFrame(row, std::initializer_list<const char*>{mode, field8a, field8b, option}.begin());
  // The idle limit is the one-shot timeout as it stood before the first exchange took it.
  const int32_t pending = s.next_timeout;
  const CaptureSettings settings{
      static_cast<double>(pending > 0 ? pending : kReadingIdleDefaultS),
      kReadingLibraryTimeoutS, true};
  bool replied = false;
  int result = FirstExchange(row, row.send_len(), &replied);
  if (!IsReadingMode(mode)) {
    CloseSerialPort();
    return result;
  }
  return Capture(path, result, replied, settings);
}

// One command of the printer's command language, and whatever the printer answers until it has
// been quiet for more than a second. The frame is the header, the text's length in four digits
// and the text itself; a text that would not fit the ReplyBuffer is refused before anything is
// sent.
int TAMRISK_CALL ecf_Velmora(const char* command, const char* path) {
  ExclusiveCall exclusive;
  if (!State().initialised) return ECF_NOT_OPEN;
  if (command == nullptr) command = "";
  size_t len = 0;
  while (len <= kMaxCommandText && command[len] != '\0') ++len;
  if (len > kMaxCommandText) return MapChannelError(kChanBufferTooSmall);

  const CommandLayout& row = Layout("60");
  StartFrame(row.code);
  WriteNumber(row.offset(0), row.fields[0].width, static_cast<long>(len));
  WriteBytes(row.offset(1), command, len);
  bool replied = false;
  int result = FirstExchange(row, row.send_len() + static_cast<int>(len), &replied);
  return Capture(path, result, replied, kVelmoraCapture);
}

// The CMC-7 line of a check: status 2 announces the data, which goes to the file after it.
int TAMRISK_CALL ecf_LeCMC7(const char* path) {
  ExclusiveCall exclusive;
  DriverState& s = State();
  if (!s.initialised) return ECF_NOT_OPEN;
  const CommandLayout& row = Layout("53");
  WriteFrame(row, nullptr);
  if (s.link == LinkMode::kLibrary) return Cmc7OverLibrary(path);
  bool replied = false;
  int result = FirstExchange(row, row.send_len(), &replied);
  if (!replied || result != kDataFollows) {
    CloseSerialPort();
    return result;
  }
  return Capture(path, result, replied, kCmc7Capture);
}

}  // extern "C"
