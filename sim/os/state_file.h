// The operating system's part of the state file: reading it whole, replacing it whole, the lock
// that keeps a second printer off it, and the temporary files a killed run left beside it. POSIX
// in posix/state_file_posix.cpp, Win32 in win32/state_file_win32.cpp, chosen by the build.
#pragma once

#include <cstdint>
#include <string>

namespace ecfsim {

// The infix of the temporary files beside a state file: path + this + six characters.
constexpr char kTempInfix[] = ".tmp-";

// The file a state path names: the target of a symbolic link (followed to the end), so that
// the memory is written over the file and not over the link, and the lock is the file's own
// whatever name reached it. A path with no file behind it is a new memory there, unless it is a
// link to nothing (a share not mounted, a moved file): that is refused, as the memory it should
// reach exists elsewhere. False with a reason.
bool ResolveStatePath(const std::string& path, std::string* resolved, std::string* error);

enum class ReadResult { kRead, kMissing, kFailed };

// The whole file in *text; kMissing when there is no such file; kFailed with a reason in *error.
ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error);

// Removes the temporary files of path that a run killed while writing left behind. Called with
// the lock held, so no other printer is writing one.
void RemoveStaleTemporaries(const std::string& path);

// An exclusive lock on a file of its own (created when missing), held until Release or the
// object's end, and let go by the system when the process dies.
// Writes text to path through a temporary file in the same directory (path + ".tmp-XXXXXX"), a
// sync and a rename, then syncs the directory, so the file holds either the old text or the new,
// never a part, and the rename outlives a crash. False with a reason.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = other.handle_;
      other.handle_ = kNone;
    }
    return *this;
  }

  // False with a reason in *error; *in_use tells a lock another process holds from a failure.
  bool Acquire(const std::string& lock_path, bool* in_use, std::string* error);
  void Release();

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
};

}  // namespace ecfsim
