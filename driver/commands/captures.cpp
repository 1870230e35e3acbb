// The captured replies: a reading (ecf_LeECF), one raw command (ecf_Velmora) and the CMC-7 line of
// a check (ecf_LeCMC7). Their answers are longer than a status byte and of no fixed length. The
// first byte comes through Transact like any status; the rest is read in chunks into the
// ReplyBuffer and appended to the caller's file as it arrives, so nothing is allocated for an
// answer of any length.
#include <cmath>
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
// The pause after a library poll that came back early with nothing: it starts at this, doubles
// with every such poll up to the rest of the poll's read time-out, and starts again after data.
constexpr uint32_t kFirstEmptyPollPauseMs = 20;
constexpr uint8_t kEtx = 3;
constexpr uint8_t kDataFollows = 2;  // the CMC-7 status that announces the data
constexpr int kReadingIdleDefaultS = 600;
constexpr int kCmc7LibraryTimeoutS = 3;
constexpr int kHeaderAndLength = 8;  // the raw command's header and its four length digits
constexpr size_t kMaxCommandText = kReplyBufferSize - kHeaderAndLength;

struct CaptureSettings {
  double idle_limit_s;    // the capture ends after more than this without data
  int library_timeout_s;  // read time-out of each poll of the fiscal connection library
  bool stop_at_etx;       // a chunk holding byte 3 ends the capture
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
  const void* zero = std::memchr(chunk, 0, count);
  const size_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - chunk : count;
  return std::memchr(chunk, kEtx, length) != nullptr;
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
// When the first exchange got no answer in time, the file is made only once the first byte of a
// late answer comes: an answer that never came leaves no file.
struct CaptureSink {
  FileHandle file = 0;                 // not positive: no file, every chunk is thrown away
  bool failed = false;                 // the file could not be made or a write failed
  const char* path_to_make = nullptr;  // the file is still to be made, at the first chunk
  bool took_data = false;              // a chunk came during the loop
};

// Stores the zero behind a chunk that sits in the ReplyBuffer, appends the chunk to the file
// unless it has failed, and applies the end-of-text test.
Step TakeChunk(CaptureSink* sink, size_t count, const CaptureSettings& settings) {
  g_reply_buffer[count] = 0;
  sink->took_data = true;
  if (sink->path_to_make != nullptr) {
    sink->file = ActivePlatform().files->CreateCallerFile(sink->path_to_make);
    sink->failed = sink->file <= 0;
    sink->path_to_make = nullptr;
  }
  if (!sink->failed && !WriteTextMode(sink->file, g_reply_buffer, count)) sink->failed = true;
  return settings.stop_at_etx && HoldsEtx(g_reply_buffer, count) ? Step::kEnded : Step::kGoOn;
}

// The rest of the answer from the serial port's receive queue. The loop waits on the port instead
// of polling it, and counts the idle time from the last chunk: the end of a read as well as its
// start, because a read of a whole chunk lasts over four seconds at 9600 baud.
// The idle limit means that no data came for that long, so the queue is looked at before the
// clock: a caller stopped for a while (a suspended laptop, a debugger, a paging storm) finds its
// clock past the limit with the bytes of that while in the queue, and reads on while it holds any.
int CaptureFromSerial(CaptureSink* sink, const CaptureSettings& settings) {
  Clock& clock = *ActivePlatform().clock;
  SERIAL& serial = DriverSerial();
  std::time_t mark = clock.Now();
  std::time_t now = mark;
  Step step = Step::kGoOn;
  bool queued = false;  // a wait that ended with bytes queued: no need to look again
  while (step == Step::kGoOn) {
    if (!queued && serial.QueueNotEmpty(1) != 1) {
      if (std::difftime(now, mark) > settings.idle_limit_s) break;
      queued = serial.WaitForInput(kIdleWaitMs) == 1;
      now = clock.Now();
      continue;
    }
    queued = false;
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

// Sleeps up to ms, but never into the clock second in which the idle limit ends the capture: it
// sleeps in steps that end before that second can begin, and looks at the clock every kIdleWaitMs
// once it may.
void PauseWithinIdleLimit(Clock& clock, uint32_t ms, std::time_t mark, double idle_limit_s) {
  const uint32_t start = clock.TickMs();
  std::time_t now = clock.Now();
  for (;;) {
    const uint32_t spent = clock.TickMs() - start;
    const double idle_s = std::difftime(now, mark);
    if (spent >= ms || idle_s > idle_limit_s) return;
    // The clock must pass this many whole seconds more before it can show an idle time over the
    // limit; sleeping that long cannot overshoot the end.
    const double safe_s = std::floor(idle_limit_s) - idle_s;
    uint32_t step = safe_s >= 1 ? static_cast<uint32_t>(safe_s * 1000) : kIdleWaitMs;
    if (step > ms - spent) step = ms - spent;
    clock.SleepMs(step);
    now = clock.Now();
  }
}

// The rest of the answer from the fiscal connection library, collected with requests of nothing.
// -100 and -102 end the capture with 9; -101 (nothing within the read time-out) lets the idle
// time grow. A poll that brings nothing is meant to last its read time-out, but a library may come
// back sooner (a line that has hung up answers every poll at once). Such a poll is followed by a
// pause, so that the loop neither spins nor fills the trace: 20 ms at first, twice as long after
// each early empty poll, never more than the rest of the poll's read time-out, 20 ms again after
// data, and never past the moment the idle limit ends the capture. So data that comes between
// quick empty polls is still taken, and the capture ends at its idle limit as on the serial link.
int CaptureFromLibrary(CaptureSink* sink, const CaptureSettings& settings) {
  ProcessFiscalCmdFn process = FindProcessFiscalCmd(State().library);
  if (process == nullptr) return ECF_FILE_ERROR;
  Clock& clock = *ActivePlatform().clock;
  char* buffer = reinterpret_cast<char*>(g_reply_buffer);
  const uint32_t poll_ms = settings.library_timeout_s > 0
                               ? static_cast<uint32_t>(settings.library_timeout_s) * 1000u
                               : kFirstEmptyPollPauseMs;
  uint32_t pause_ms = kFirstEmptyPollPauseMs;
  std::time_t mark = clock.Now();
  for (;;) {
    int reply_len = kChunkSize;
    const uint32_t poll_start = clock.TickMs();
    int answer = process(nullptr, 0, buffer, &reply_len, settings.library_timeout_s, 1);
    size_t got = Delivered(reply_len);
    TracePoll("Nada recebido em 1 segundo: ProcessFiscalCmd = %d, bytes lidos = %d", answer,
              reply_len, got, answer == 0);
    if (answer == kFiscalFailure || answer == kFiscalFailure2) return MapChannelError(kChanTxError);
    if (answer != kFiscalNoReply && got > 0) {
      mark = clock.Now();
      pause_ms = kFirstEmptyPollPauseMs;
      if (TakeChunk(sink, got, settings) == Step::kEnded) return ECF_OK;
      continue;
    }
    const uint32_t took = clock.TickMs() - poll_start;
    if (std::difftime(clock.Now(), mark) > settings.idle_limit_s) return ECF_OK;
    // A pause that reaches the end of the idle limit is followed by one more poll, which takes
    // what came during the pause.
    if (took < poll_ms) {
      const uint32_t rest = poll_ms - took;
      PauseWithinIdleLimit(clock, pause_ms < rest ? pause_ms : rest, mark, settings.idle_limit_s);
      pause_ms = pause_ms < poll_ms / 2 ? pause_ms * 2 : poll_ms;
    }
  }
}

// After the first exchange: the file, its first byte and the capture loop.
// When the first exchange got no answer in time (10: the serial read timed out; the library
// answered -101 or delivered nothing), the printer may still answer late, and what it sends must
// not stay on the line for the next command: the loop runs all the same, the file is made with
// the first byte that comes, and the result is 33; when nothing came until the idle limit, the
// result stays 10 and no file is made. Any other failure of the first exchange (the port, the
// write, the library's -100 and -102) returns its code at once, with no file: nothing was asked
// of the printer, or the line is gone.
// A file that cannot be made or written gives 20, but only after the answer has been read to its
// end; the loop's own failure (9 on the library link) comes first when the file was sound.
int Capture(const char* path, int first_result, bool replied, const CaptureSettings& settings) {
  const bool late = !replied && first_result == ECF_REPLY_INCOMPLETE;
  if (!replied && !late) {
    CloseSerialPort();
    return first_result;
  }
  FileSystem& files = *ActivePlatform().files;
  CaptureSink sink;
  if (late) {
    sink.path_to_make = path;
  } else {
    sink.file = files.CreateCallerFile(path);
    sink.failed = sink.file <= 0 || !WriteTextMode(sink.file, g_reply_buffer, 1);
  }
  int result = State().link == LinkMode::kSerial ? CaptureFromSerial(&sink, settings)
                                                 : CaptureFromLibrary(&sink, settings);
  CloseSerialPort();
  if (sink.file > 0) files.CloseFile(sink.file);
  if (late && !sink.took_data && result == ECF_OK) return first_result;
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
  const int32_t pending = ThreadTimeout();
  const CaptureSettings settings{static_cast<double>(pending > 0 ? pending : kReadingIdleDefaultS),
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
