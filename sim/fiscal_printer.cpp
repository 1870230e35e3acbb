#include "fiscal_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fiscal_rules.h"
#include "fiscal_status.h"

namespace ecfsim {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Synced before the rename, so a crash leaves the old file or the whole new one.
  const bool written = done == text.size() && fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

FiscalPrinter::FiscalPrinter(Clock clock) : clock_(clock ? clock : Clock(HostLocalSeconds)) {}

bool FiscalPrinter::UseStateFile(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::ifstream in(path, std::ios::binary);
  FiscalMemory memory;
  if (in.is_open()) {
    std::stringstream text;
    text << in.rdbuf();
    if (!LoadMemory(text.str(), &memory, error)) {
      *error = path + ": " + *error;
      return false;
    }
  } else if (!WriteFileAtomically(path, SaveMemory(memory), error)) {
    return false;
  }
  memory_ = memory;
  state_file_ = path;
  return true;
}

bool FiscalPrinter::Take(const std::string& frame, const ReplySettings& settings,
                         std::string* reply, std::string* roll) {
  const std::string code = frame.size() >= 4 ? frame.substr(2, 2) : std::string();
  if (!IsFiscalCode(code)) return false;
  if (code == "04") {
    if (!settings.register_data.empty()) return false;
    *reply = Register(frame.substr(4));
    if (settings.partial_register >= 0 &&
        settings.partial_register < static_cast<int>(reply->size())) {
      reply->resize(static_cast<size_t>(settings.partial_register));
    }
    return true;
  }
  auto scripted = settings.status.find(code);
  if (scripted != settings.status.end() && scripted->second != kFiscalAccepted) return false;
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

std::string FiscalPrinter::Register(const std::string& field) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ReadRegister(memory_, field, PrinterTime(memory_, clock_()));
}

}  // namespace ecfsim
