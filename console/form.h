// The console's form logic: the two button handlers and the driver's loading, opening and
// closing, with no window code. The Win32 window and the command line each supply a View; the
// driver library is reached through a ModuleLoader, by name, as any caller of the driver would.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace velmora {

// What the form needs from its controls.
class View {
 public:
  virtual ~View() = default;
  virtual std::string CommandText() = 0;            // ebComando
  virtual std::string DeviceText() = 0;             // cbSerial
  virtual std::string TimeoutText() = 0;            // ebTimeout
  virtual void SetStatus(const char* caption) = 0;  // lbStatus
  virtual void RepaintStatus() = 0;
  virtual void ClearEntries() = 0;  // lbResposta
  virtual void RepaintEntries() = 0;
  // Replaces the list's entries.
  virtual void SetEntries(const std::vector<std::string>& entries) = 0;
  // A message box with the error icon and an OK button, owned by no window.
  virtual void ShowError(const char* text, const char* title) = 0;
  // The reply file could not be read; error_number is the C library's errno.
  virtual void ShowReadError(const char* path, int error_number) = 0;
  virtual void CloseForm() = 0;
};

// Splits a text into lines as the list loads a file: a line ends at CR, LF or CR LF, and a line
// end at the very end adds no empty entry.
std::vector<std::string> SplitLines(const std::string& text);

class TfrmVelmora {
 public:
  // library_name: the driver library as the platform names it ("Tamrisk.dll" on Windows).
  TfrmVelmora(View* view, tamrisk::ModuleLoader* modules, const char* library_name);

  void btEnviarClick();
  void btSairClick();

  // Loads the library when needed, closes the driver and opens it on the device shown.
  bool AbreDriver();
  // Calls ecf_FinalizaDLL when the library is loaded, and unloads it when asked.
  // False when ecf_FinalizaDLL is missing (reported to the user).
  bool FechaDriver(bool unload);

  // The loaded driver library; null whenever it is not loaded.
  void* DriverHandle = nullptr;

 private:
  // The function's address in the loaded library, looked up for this call only. A missing one is
  // reported by name; the driver is then closed as far as it can be and the library unloaded,
  // so the next Send starts from a fresh load.
  void* Lookup(const char* name);
  void Unload();
  bool ReadReply(std::vector<std::string>* lines);

  View* view_;
  tamrisk::ModuleLoader* modules_;
  const char* library_name_;
};

}  // namespace velmora
