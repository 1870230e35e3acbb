// The fiscal mode of the simulated printer: the fiscal memory, its rules, and the state file that
// keeps the memory between runs. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "fiscal_memory.h"
#include "replies.h"
#include "state_file_os.h"

namespace ecfsim {

class FiscalPrinter {
 public:
  // The host's local time, in seconds since 1970 read as UTC; tests pass a clock of their own.
  using Clock = std::function<int64_t()>;

  explicit FiscalPrinter(Clock clock = Clock());
  ~FiscalPrinter();
  FiscalPrinter(const FiscalPrinter&) = delete;
  FiscalPrinter& operator=(const FiscalPrinter&) = delete;

  // Keeps the memory in path from now on: loads it when the file exists, writes it at once when
  // it does not. The file is locked (through path + ".lock") for as long as this printer lives,
  // so a second printer on it is refused; temporary files a killed run left beside it are
  // removed. False with a reason when the file is in use, cannot be opened or read (only a
  // missing file starts a new memory), does not read as a memory, or cannot be written; every
  // file but a new one is then left as it is.
  bool UseStateFile(const std::string& path, std::string* error);

  // Answers one whole frame when its code is a fiscal one: *reply the bytes to send, *roll what
  // is printed. False for the other codes, and for frames the settings answer instead (a status
  // set for the code other than 33, fixed register data), which change nothing.
  bool Take(const std::string& frame, const ReplySettings& settings, std::string* reply,
            std::string* roll);

  // The status byte alone, for tests: Take without settings, the roll appended to *roll.
  uint8_t Apply(const std::string& frame, std::string* roll = nullptr);

  FiscalMemory Memory() const;
  // The 30-byte answer to a register read of this field.
  std::string Register(const std::string& field) const;

 private:
  bool Store(const FiscalMemory& memory, std::string* error);

  Clock clock_;
  mutable std::mutex mutex_;
  FiscalMemory memory_;
  std::string state_file_;
  FileLock lock_;
};

// Writes text to path through a temporary file in the same directory (path + ".tmp-XXXXXX"), a
// sync and a rename, then syncs the directory, so the file holds either the old text or the new,
// never a part, and the rename outlives a crash. False with a reason.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace ecfsim
