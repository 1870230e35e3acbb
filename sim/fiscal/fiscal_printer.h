// The fiscal mode of the simulated printer: the fiscal memory, its rules, and the state file that
// keeps the memory between runs. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "fiscal/fiscal_memory.h"
#include "fiscal/memory_file.h"
#include "os/state_file.h"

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
  // it does not. The file itself is locked for as long as this printer lives, so a second printer
  // on it is refused whatever name it is given; temporary files a killed run left beside it are
  // removed. False with a reason when the file is in use, has more than one name (hard links:
  // each replacement of the file would leave the other names an old memory), cannot be opened or
  // read (only a missing file starts a new memory), does not read as a memory, or cannot be
  // written; every file but a new one is then left as it is.
  bool UseStateFile(const std::string& path, std::string* error);

  // Answers one whole frame when its code is a fiscal one: *reply the bytes to send (the status
  // byte, the 30 bytes of a register read, or the text answering a raw command), *roll what is
  // printed. False for the other codes.
  bool Take(const std::string& frame, std::string* reply, std::string* roll);

  // The status byte alone: the frame applied, the roll appended to *roll. A frame is refused with
  // kMemoryNotStored when the memory it leaves would fail the checks of a memory read from its
  // file, or cannot be written to it.
  uint8_t Apply(const std::string& frame, std::string* roll = nullptr);

  FiscalMemory Memory() const;
  // The memory and the printer's clock (YYYYMMDDHHMMSS) at one moment.
  FiscalMemory Memory(int64_t* printer_time) const;
  // The 30-byte answer to a register read of this field.
  std::string Register(const std::string& field) const;

 private:
  // Applies the change a frame makes to a copy of the memory and keeps it when it is accepted,
  // checked and stored; the roll appended to *roll.
  uint8_t Commit(const std::string& frame,
                 const std::function<uint8_t(FiscalMemory*, int64_t, std::string*)>& change,
                 std::string* roll);

  Clock clock_;
  mutable std::mutex mutex_;
  FiscalMemory memory_;
  LockedFile file_;  // the state file, when there is one
  bool stored_ = false;
};

}  // namespace ecfsim
