#include "form.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tamrisk.h"
#include "texts.h"

namespace velmora {

namespace {

// The four exports the console calls, typed from the public header's declarations so that the
// calling convention and the arguments cannot drift from the library's.
using FinalizaFn = decltype(&ecf_FinalizaDLL);
using InicializaFn = decltype(&ecf_InicializaDLL);
using ProximoTimeoutFn = decltype(&ecf_ProximoTimeout);
using VelmoraFn = decltype(&ecf_Velmora);

constexpr char kFinaliza[] = "ecf_FinalizaDLL";
constexpr char kInicializa[] = "ecf_InicializaDLL";
constexpr char kProximoTimeout[] = "ecf_ProximoTimeout";
constexpr char kVelmora[] = "ecf_Velmora";

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  const size_t size = text.size();
  while (pos < size) {
    size_t end = pos;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text, pos, end - pos);
    pos = end;
    if (pos < size && text[pos] == '\r') ++pos;
    if (pos < size && text[pos] == '\n') ++pos;
  }
  return lines;
}

TfrmVelmora::TfrmVelmora(View* view, tamrisk::ModuleLoader* modules, const char* library_name)
    : view_(view), modules_(modules), library_name_(library_name) {}

void TfrmVelmora::Unload() {
  if (DriverHandle == nullptr) return;
  modules_->Free(DriverHandle);
  DriverHandle = nullptr;
}

void* TfrmVelmora::Lookup(const char* name) {
  void* function = modules_->Symbol(DriverHandle, name);
  if (function != nullptr) return function;
  // Leave the driver closed and the library unloaded before the box appears: the box runs its
  // own message loop, and a click on Send meanwhile must find a consistent state.
  if (std::strcmp(name, kFinaliza) != 0) {
    auto finaliza = reinterpret_cast<FinalizaFn>(modules_->Symbol(DriverHandle, kFinaliza));
    if (finaliza != nullptr) finaliza();
  }
  Unload();
  char text[160];
  std::snprintf(text, sizeof text, kFunctionMissingFormat, name);
  view_->ShowError(text, kErrorTitle);
  return nullptr;
}

bool TfrmVelmora::FechaDriver(bool unload) {
  if (DriverHandle == nullptr) return true;
  auto finaliza = reinterpret_cast<FinalizaFn>(Lookup(kFinaliza));
  if (finaliza == nullptr) return false;
  finaliza();
  if (unload) Unload();
  return true;
}

bool TfrmVelmora::AbreDriver() {
  if (DriverHandle == nullptr) {
    DriverHandle = modules_->Load(library_name_);
    if (DriverHandle == nullptr) {
      view_->ShowError(kLibraryLoadFailed, kErrorTitle);
      return false;
    }
  }
  // A driver left open by the previous Send is closed first, so that every Send opens the port
  // now shown.
  if (!FechaDriver(false)) return false;
  auto inicializa = reinterpret_cast<InicializaFn>(Lookup(kInicializa));
  if (inicializa == nullptr) return false;
  const std::string device = view_->DeviceText();
  if (inicializa(device.c_str()) == ECF_OK) return true;
  if (!FechaDriver(true)) return false;
  view_->ShowError(kPortFailed, kErrorTitle);
  return false;
}

bool TfrmVelmora::ReadReply(std::vector<std::string>* lines) {
  // Binary: the line ends are split here, as the list loads a file, and a byte 26 in a reply
  // must not end the text as the C library's text mode on Windows would.
  std::FILE* file = std::fopen(kReplyFile, "rb");
  if (file == nullptr) {
    view_->ShowReadError(kReplyFile, errno);
    return false;
  }
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  const int error_number = errno;
  std::fclose(file);
  if (failed) {
    view_->ShowReadError(kReplyFile, error_number != 0 ? error_number : EIO);
    return false;
  }
  *lines = SplitLines(text);
  return true;
}

void TfrmVelmora::btEnviarClick() {
  if (!AbreDriver()) return;
  // Shown before the exchange blocks the window's thread.
  view_->SetStatus(kSending);
  view_->RepaintStatus();
  view_->ClearEntries();
  view_->RepaintEntries();

  auto proximo_timeout = reinterpret_cast<ProximoTimeoutFn>(Lookup(kProximoTimeout));
  if (proximo_timeout == nullptr) return;
  proximo_timeout(view_->TimeoutText().c_str());

  auto velmora = reinterpret_cast<VelmoraFn>(Lookup(kVelmora));
  if (velmora == nullptr) return;
  const std::string command = view_->CommandText();
  const int result = velmora(command.c_str(), kReplyFile);
  if (result != ECF_OK) {
    char text[64];
    std::snprintf(text, sizeof text, kCommandFailedFormat, result);
    view_->ShowError(text, kErrorTitle);
    return;
  }

  std::vector<std::string> lines;
  if (!ReadReply(&lines)) return;
  view_->SetEntries(lines);
  view_->SetStatus("");
}

void TfrmVelmora::btSairClick() {
  FechaDriver(true);
  view_->CloseForm();
}

}  // namespace velmora
