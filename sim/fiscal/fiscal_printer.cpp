#include "fiscal/fiscal_printer.h"

#include "decode/frame_fields.h"
#include "fiscal/fiscal_rules.h"
#include "fiscal/fiscal_status.h"
#include "fiscal/memory_checks.h"
#include "fiscal/registers.h"
#include "os/console.h"

namespace ecfsim {

FiscalPrinter::FiscalPrinter(Clock clock) : clock_(clock ? clock : Clock(HostLocalSeconds)) {}

// The lock goes with the printer: the next printer may have the file.
FiscalPrinter::~FiscalPrinter() = default;

namespace {

// The state file open and locked in *file, created with a new memory when there is none (*created
// then set). False with a reason.
bool LockStateFile(const std::string& given, const std::string& path, LockedFile* file,
                   bool* created, std::string* error) {
  // A file that another printer creates between the two calls is locked at the next turn.
  for (int attempt = 0; attempt < 3; ++attempt) {
    LockedFile::Result result = file->Lock(path, error);
    if (result == LockedFile::Result::kMissing) {
      result = file->Create(path, SaveMemory(FiscalMemory()), error);
      *created = result == LockedFile::Result::kLocked;
    }
    if (result == LockedFile::Result::kLocked) return true;
    if (result == LockedFile::Result::kInUse) {
      *error = given + " is in use by another ecfsim";
      return false;
    }
    if (result == LockedFile::Result::kFailed) return false;
  }
  *error = given + " is in use by another ecfsim";
  return false;
}

}  // namespace

bool FiscalPrinter::UseStateFile(const std::string& given, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string path;
  if (!ResolveStatePath(given, &path, error)) return false;
  LockedFile file;
  bool created = false;
  if (!LockStateFile(given, path, &file, &created, error)) return false;
  const int names = file.Names();
  if (names > 1) {
    *error = given + " has " + std::to_string(names) +
             " names (hard links): every write replaces the file, and the other names would keep "
             "an old memory; a fiscal memory has one name (a symbolic link may point to it)";
    return false;
  }
  RemoveStaleTemporaries(path);
  FiscalMemory memory;
  if (!created) {
    std::string text;
    bool old_format = false;
    if (!file.Read(&text, error)) return false;
    if (!LoadMemory(text, &memory, error, &old_format)) {
      *error = given + ": " + *error;
      return false;
    }
    // Written by an earlier version: from now on in the current format.
    if (old_format && !file.Replace(SaveMemory(memory), error)) return false;
  }
  file_ = std::move(file);
  stored_ = true;
  memory_ = memory;
  return true;
}

bool FiscalPrinter::Take(const std::string& frame, std::string* reply, std::string* roll) {
  const std::string code = FrameCode(frame);
  if (!IsFiscalCode(code)) return false;
  if (code == "04") {
    *reply = Register(FrameFields(frame).Raw(0));
    return true;
  }
  if (code == kRawCommandCode) {
    const uint8_t status = Commit(
        frame,
        [&frame](FiscalMemory* memory, int64_t now, std::string* printed) {
          return ApplyRawCommand(memory, frame, now, printed);
        },
        roll);
    *reply = RawCommandReply(frame, status);
    return true;
  }
  *reply = std::string(1, static_cast<char>(Apply(frame, roll)));
  return true;
}

uint8_t FiscalPrinter::Apply(const std::string& frame, std::string* roll) {
  return Commit(
      frame,
      [&frame](FiscalMemory* memory, int64_t now, std::string* printed) {
        return ApplyFiscalFrame(memory, frame, now, printed);
      },
      roll);
}

uint8_t FiscalPrinter::Commit(
    const std::string& frame,
    const std::function<uint8_t(FiscalMemory*, int64_t, std::string*)>& change, std::string* roll) {
  std::lock_guard<std::mutex> lock(mutex_);
  FiscalMemory next = memory_;
  std::string printed;
  const uint8_t status = change(&next, clock_(), &printed);
  if (status != kFiscalAccepted) return status;
  // A memory the next start would refuse is never kept: the frame is refused instead.
  std::string error;
  if (!CheckMemory(next, &error) || (stored_ && !file_.Replace(SaveMemory(next), &error))) {
    // The terminal sees only the status byte; the console says why (a memory that would fail
    // its checks, another program holding the file, a full disk, the folder gone), in the
    // system's words.
    const tamrisk::CommandLayout* layout = FrameFields(frame).layout();
    Notice(std::string(layout != nullptr ? layout->name : "a command") + " refused with " +
           std::to_string(kMemoryNotStored) + " '" + static_cast<char>(kMemoryNotStored) + "', " +
           FiscalStatusMeaning(kMemoryNotStored) + ": " + error);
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
