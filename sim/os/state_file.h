// The operating system's part of the state file: the file open and locked, read whole, replaced
// whole, and the temporary files a killed run left beside it. POSIX in posix/state_file_posix.cpp,
// Win32 in win32/state_file_win32.cpp, chosen by the build.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ecfsim {

// The infix of the temporary files beside a state file: path + this + six characters.
constexpr char kTempInfix[] = ".tmp-";

// The file a state path names: the target of a symbolic link (followed to the end), so that
// the memory is written over the file and not over the link, and the lock is the file's own
// whatever name reached it. A path with no file behind it is a new memory there, unless it is a
// link to nothing (a share not mounted, a moved file): that is refused, as the memory it should
// reach exists elsewhere. False with a reason.
bool ResolveStatePath(const std::string& path, std::string* resolved, std::string* error);

// Removes the temporary files of path that a run killed while writing left behind. Called with
// the file locked, so no other printer is writing one.
void RemoveStaleTemporaries(const std::string& path);

// Writes text to path through a temporary file in the same directory (path + ".tmp-XXXXXX"), a
// sync and a rename, then syncs the directory, so the file holds either the old text or the new,
// never a part, and the rename outlives a crash. False with a reason. Takes no lock: a printer's
// own file is replaced through LockedFile::Replace.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

// The state file of one printer, open and locked for as long as this object holds it. The lock is
// on the file itself (on the open file, not on a name), so a second printer is refused whatever
// name reaches the file, and the system lets it go when the process ends, however it ends. The
// content is replaced whole, as WriteFileAtomically does, and the lock moves to the new file.
class LockedFile {
 public:
  enum class Result {
    kLocked,   // the file is open and locked
    kMissing,  // Lock: there is no file
    kExists,   // Create: a file appeared meanwhile (another printer made it): Lock it
    kInUse,    // another printer holds the file
    kFailed,   // with a reason
  };

  LockedFile() = default;
  ~LockedFile() { Release(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  LockedFile(LockedFile&& other) noexcept { Swap(other); }
  LockedFile& operator=(LockedFile&& other) noexcept {
    if (this != &other) {
      Release();
      Swap(other);
    }
    return *this;
  }

  // Opens the file path names and locks it.
  Result Lock(const std::string& path, std::string* error);
  // Creates path holding text, as WriteFileAtomically writes, and locks it; kExists, leaving the
  // file that is there as it is, when path names a file by then.
  Result Create(const std::string& path, const std::string& text, std::string* error);
  // The file's whole content. False with a reason.
  bool Read(std::string* text, std::string* error) const;
  // The number of names (hard links) the file has; 0 when it cannot be told.
  int Names() const;
  // Replaces the file's content with text and locks the new file. False with a reason, the file
  // then as it was. The file replaced stays locked while another name still reaches it (POSIX:
  // a hard link made while the printer runs), so no printer takes that name meanwhile.
  bool Replace(const std::string& text, std::string* error);
  void Release();

 private:
  void Swap(LockedFile& other) noexcept {
    path_.swap(other.path_);
    std::swap(handle_, other.handle_);
    kept_.swap(other.kept_);
  }

  static constexpr intptr_t kNone = -1;
  std::string path_;
  intptr_t handle_ = kNone;
  std::vector<intptr_t> kept_;  // files replaced that other names still reach
};

}  // namespace ecfsim
