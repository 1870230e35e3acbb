#include "norrivel.h"

#include <cstdio>
#include <cstdlib>

#include "port.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailure = -100;
constexpr int kNoReply = -101;
constexpr int kQuietGapMs = 100;  // silence after a byte that ends a reply

// An integer from the environment; false when the variable is unset or not a number.
bool EnvInt(const char* name, int* value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

// Reads up to max bytes: the first within first_ms, the rest while they keep coming.
int Collect(char* reply, int max, int first_ms) {
  int got = norrivel::PortRead(reply, max, first_ms);
  if (got <= 0) return 0;
  while (got < max) {
    int n = norrivel::PortRead(reply + got, max - got, kQuietGapMs);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

// One line per ProcessFiscalCmd call in the file that NORRIVEL_LOG names, for tests that check
// what the caller asked for: the request's length ("null" for none), the most bytes that may be
// delivered, the timeout, the flag, the answer and the bytes delivered.
void LogCall(const char* request, int request_len, int max, int timeout_s, int flag, int answer,
             int delivered) {
  const char* path = std::getenv("NORRIVEL_LOG");
  if (path == nullptr || *path == '\0') return;
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) return;
  if (request == nullptr) {
    std::fprintf(log, "request=null");
  } else {
    std::fprintf(log, "request=%d", request_len);
  }
  std::fprintf(log, " max=%d timeout=%d flag=%d answer=%d delivered=%d\n", max, timeout_s, flag,
               answer, delivered);
  std::fclose(log);
}

int Exchange(const char* request, int request_len, char* reply, int max, int timeout_s,
             int* delivered) {
  *delivered = 0;
  if (!norrivel::PortIsOpen()) return kFailure;
  // The request may live in the reply buffer: it is written out whole before anything is read.
  if (request != nullptr && request_len > 0) {
    norrivel::PortDiscardInput();
    if (!norrivel::PortWrite(request, request_len)) return kFailure;
  }
  if (max <= 0) return kOk;
  int first_ms = timeout_s > 0 ? timeout_s * 1000 : kQuietGapMs;
  // A library may give up on a poll long before its time-out.
  int poll_wait_ms = 0;
  if (request == nullptr && EnvInt("NORRIVEL_POLL_WAIT_MS", &poll_wait_ms) && poll_wait_ms >= 0 &&
      poll_wait_ms < first_ms) {
    first_ms = poll_wait_ms;
  }
  *delivered = Collect(reply, max, first_ms);
  return *delivered > 0 ? kOk : kNoReply;
}

}  // namespace

extern "C" {

int NORRIVEL_CALL FiscalConnection(char* device) {
  norrivel::PortClose();
  int forced = 0;
  const bool has_forced = EnvInt("NORRIVEL_CONNECT", &forced);
  // Only the answers that make the caller use this library need a connection behind them.
  if (has_forced && forced != 1 && forced != 3) return forced;
  const bool opened = device != nullptr && norrivel::PortOpen(device);
  if (has_forced) return forced;
  return opened ? 1 : 0;
}

int NORRIVEL_CALL ProcessFiscalCmd(const char* request, int request_len, char* reply,
                                   int* reply_len, int timeout_s, int flag) {
  // CTS flow (flag) is not followed: the test lines are pseudo-terminals without modem lines.
  int max = (reply_len != nullptr && reply != nullptr && *reply_len > 0) ? *reply_len : 0;
  const int asked = max;
  int limit = 0;
  if (EnvInt("NORRIVEL_SHORT", &limit) && limit >= 0 && limit < max) max = limit;
  int delivered = 0;
  int result = Exchange(request, request_len, reply, max, timeout_s, &delivered);
  if (reply_len != nullptr) *reply_len = delivered;
  int forced = 0;
  if (EnvInt("NORRIVEL_PROCESS", &forced)) result = forced;
  if (request == nullptr && EnvInt("NORRIVEL_POLL", &forced)) result = forced;
  LogCall(request, request_len, asked, timeout_s, flag, result, delivered);
  return result;
}

int NORRIVEL_CALL FechaPorta(void) {
  norrivel::PortClose();
  int forced = 0;
  return EnvInt("NORRIVEL_CLOSE", &forced) ? forced : 0;
}

}  // extern "C"
