// A file the printer appends to for as long as it runs: the paper roll and the recording of
// frames. Each Write goes to the end of the file at once, whole or not at all as far as the system
// allows, so that a person or a test reading the file meanwhile finds every line written so far.
// The path is UTF-8 (opened with the wide calls on Windows). POSIX in posix/append_file_posix.cpp,
// Win32 in win32/append_file_win32.cpp, chosen by the build.
#pragma once

#include <cstdint>
#include <string>

namespace ecfsim {

class AppendFile {
 public:
  enum class Kind {
    kBytes,  // written as given
    kText,   // a text file of the system: each '\n' written as CR LF on Windows
  };

  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens path for appending, creating it when missing. False with the system's reason.
  bool Open(const std::string& path, Kind kind, std::string* error);
  void Close();
  bool is_open() const { return handle_ != kNone; }
  // False when the file is not open or the system did not take every byte (a full disk).
  bool Write(const std::string& bytes);

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
  Kind kind_ = Kind::kBytes;
};

}  // namespace ecfsim
