#include "fiscal/fiscal_printer.h"

#include "decode/frame_fields.h"
#include "fiscal/fiscal_rules.h"
#include "fiscal/fiscal_status.h"
#include "fiscal/registers.h"
#include "os/console.h"

namespace ecfsim {

FiscalPrinter::FiscalPrinter(Clock clock) : clock_(clock ? clock : Clock(HostLocalSeconds)) {}

// The lock goes with the printer: the next printer may have the file.
FiscalPrinter::~FiscalPrinter() = default;

bool FiscalPrinter::UseStateFile(const std::string& given, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string path;
  if (!ResolveStatePath(given, &path, error)) return false;
  // The lock is on a file of its own beside the resolved file: the state file itself is
  // replaced at every write.
  const std::string lock_path = path + ".lock";
  FileLock file_lock;
  bool in_use = false;
  if (!file_lock.Acquire(lock_path, &in_use, error)) {
    if (in_use) *error = given + " is in use by another ecfsim";
    return false;
  }
  RemoveStaleTemporaries(path);
  FiscalMemory memory;
  std::string text;
  const ReadResult read = ReadWholeFile(path, &text, error);
  bool ok = true, old_format = false;
  if (read == ReadResult::kMissing) {
    ok = WriteFileAtomically(path, SaveMemory(memory), error);
  } else if (read == ReadResult::kFailed) {
    ok = false;
  } else if (!LoadMemory(text, &memory, error, &old_format)) {
    *error = given + ": " + *error;
    ok = false;
  } else if (old_format) {
    // Written by the previous version: from now on with its checksum and operation counter.
    ok = WriteFileAtomically(path, SaveMemory(memory), error);
  }
  if (!ok) return false;
  lock_ = std::move(file_lock);
  memory_ = memory;
  state_file_ = path;
  return true;
}

bool FiscalPrinter::Take(const std::string& frame, std::string* reply, std::string* roll) {
  const std::string code = FrameCode(frame);
  if (!IsFiscalCode(code)) return false;
  if (code == "04") {
    *reply = Register(FrameFields(frame).Raw(0));
    return true;
  }
  *reply = std::string(1, static_cast<char>(Apply(frame, roll)));
  return true;
}

uint8_t FiscalPrinter::Apply(const std::string& frame, std::string* roll) {
  std::lock_guard<std::mutex> lock(mutex_);
  FiscalMemory next = memory_;
  std::string printed;
  uint8_t status = ApplyFiscalFrame(&next, frame, clock_(), &printed);
  if (status != kFiscalAccepted) return status;
  std::string error;
  if (!state_file_.empty() && !WriteFileAtomically(state_file_, SaveMemory(next), &error)) {
    // The terminal sees only the status byte; the console says why (another program holding
    // the file, a full disk, the folder gone), in the system's words.
    const tamrisk::CommandLayout* layout = FrameFields(frame).layout();
    Notice(std::string(layout != nullptr ? layout->name : "a command") + " refused with " +
           std::to_string(kMemoryNotStored) + " '" + static_cast<char>(kMemoryNotStored) +
           "', " + FiscalStatusMeaning(kMemoryNotStored) + ": " + error);
    return kMemoryNotStored;
  }
  memory_ = next;
  if (roll != nullptr) *roll += printed;
  return status;
}

FiscalMemory FiscalPrinter::Memory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

FiscalMemory FiscalPrinter::Memory(int64_t* printer_time) const {
  std::lock_guard<std::mutex> lock(mutex_);
  *printer_time = PrinterTime(memory_, clock_());
  return memory_;
}

std::string FiscalPrinter::Register(const std::string& field) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ReadRegister(memory_, field, PrinterTime(memory_, clock_()));
}

}  // namespace ecfsim
