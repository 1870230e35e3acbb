#include <windows.h>

#include "os/append_file.h"
#include "os/win32/win32_text.h"

namespace ecfsim {

// Opened for appending only (FILE_APPEND_DATA): every write lands at the end, even with another
// program writing to the same file. Others may read, write, rename and delete it meanwhile, as
// on POSIX, so the roll can be opened in an editor while the printer runs.
bool AppendFile::Open(const std::string& path, Kind kind, std::string* error) {
  Close();
  const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = "cannot open " + path + ": " + SystemErrorText(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  kind_ = kind;
  return true;
}

void AppendFile::Close() {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

bool AppendFile::Write(const std::string& bytes) {
  if (handle_ == kNone) return false;
  std::string text;
  if (kind_ == Kind::kText) {
    for (char c : bytes) {
      if (c == '\n') text.push_back('\r');
      text.push_back(c);
    }
  }
  const std::string& out = kind_ == Kind::kText ? text : bytes;
  size_t done = 0;
  while (done < out.size()) {
    DWORD wrote = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), out.data() + done,
                   static_cast<DWORD>(out.size() - done), &wrote, nullptr) ||
        wrote == 0) {
      return false;
    }
    done += wrote;
  }
  return true;
}

}  // namespace ecfsim
