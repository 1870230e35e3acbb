#include <windows.h>

#include <string>

#include "os/state_file.h"
#include "os/win32/win32_text.h"

namespace ecfsim {

namespace {

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrorText(DWORD code) { return SystemErrorText(code); }

// The final path of a file comes as \\?\C:\...; a path short enough for every call is kept in
// the form people write, as it shows in the printer's messages.
std::string WithoutLongPathPrefix(const std::string& path) {
  const bool drive = path.size() > 6 && path.compare(0, 4, "\\\\?\\") == 0 && path[5] == ':';
  return drive && path.size() - 4 < MAX_PATH ? path.substr(4) : path;
}

// Every process and thread that opens a file here lets the others read, replace and delete it,
// as POSIX files allow.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
  const std::string prefix = BaseOf(path) + kTempInfix;
  const std::string directory = DirectoryOf(path);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(directory + "\\" + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8(found.cFileName);
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      DeleteFileW(Wide(directory + "\\" + name).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool ResolveStatePath(const std::string& path, std::string* resolved, std::string* error) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    wchar_t real[MAX_PATH * 4];
    const DWORD n = GetFinalPathNameByHandleW(file, real, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    CloseHandle(file);
    *resolved = n > 0 && n < MAX_PATH * 4 ? WithoutLongPathPrefix(Utf8(real, n)) : path;
    return true;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    // The link itself is there (its own attributes are read, not its target's): a link to nothing.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      *error = path + " is a symbolic link to a file that does not exist";
      return false;
    }
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(Wide(path).c_str(), MAX_PATH * 4, full, nullptr);
    *resolved = n > 0 && n < MAX_PATH * 4 ? Utf8(full, n) : path;  // a new memory there
    return true;
  }
  *error = "cannot read " + path + ": " + ErrorText(code);
  return false;
}

namespace {

// The byte a printer locks, far past the end of any state file: the lock keeps a second printer
// off the file, and lets anyone read it (a lock on its bytes would stop every reader).
constexpr DWORD kLockOffsetHigh = 0x40000000;

bool LockHandle(HANDLE file, DWORD* code) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return true;
  }
  *code = GetLastError();
  return false;
}

// A new file beside path holding text, flushed to the disk and locked: its handle, or
// INVALID_HANDLE_VALUE with a reason. *temp is its name. Every handle shares deletion, so the file
// may be renamed while it is open.
HANDLE WriteTemporary(const std::string& path, const std::string& text, std::string* temp,
                      std::string* error) {
  // A name no other writer uses: the process, a counter and the tick count, six characters.
  static LONG counter = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    const unsigned long seed =
        GetCurrentProcessId() * 7919UL + InterlockedIncrement(&counter) + GetTickCount() * 31UL;
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (unsigned long v = seed, i = 0; i < 6; ++i, v /= 36) suffix.push_back(kDigits[v % 36]);
    *temp = path + kTempInfix + suffix;
    file = CreateFileW(Wide(*temp).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot create a file beside " + path + ": " + ErrorText(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    const DWORD want =
        static_cast<DWORD>(text.size() - done > (1u << 20) ? (1u << 20) : text.size() - done);
    if (!WriteFile(file, text.data() + done, want, &wrote, nullptr) || wrote == 0) break;
    done += wrote;
  }
  // Flushed before it takes the file's name, so a crash leaves the old file or the whole new one.
  // A file no one else has seen yet locks at once.
  DWORD code = 0;
  if (done != text.size() || !FlushFileBuffers(file) || !LockHandle(file, &code)) {
    *error = "cannot write " + path + ": " + ErrorText(code != 0 ? code : GetLastError());
    CloseHandle(file);
    DeleteFileW(Wide(*temp).c_str());
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool Identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(file, info) != 0;
}

// True when path names the file open as file.
bool SameFile(HANDLE file, const std::string& path) {
  const HANDLE named = CreateFileW(Wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = Identity(file, &a) && Identity(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string temp;
  const HANDLE file = WriteTemporary(path, text, &temp, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  // The replacement is written through before it returns.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (!MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), flags)) {
    *error = "cannot write " + path + ": " + ErrorText(GetLastError());
    DeleteFileW(Wide(temp).c_str());
    return false;
  }
  return true;
}

LockedFile::Result LockedFile::Lock(const std::string& path, std::string* error) {
  Release();
  // A file replaced between its opening and its lock is no longer the one the name gives: the
  // file there now is tried again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Result::kMissing;
      *error = "cannot read " + path + ": " + ErrorText(code);
      return Result::kFailed;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
      CloseHandle(file);
      *error = "cannot read " + path + ": not a file";
      return Result::kFailed;
    }
    DWORD code = 0;
    if (!LockHandle(file, &code)) {
      CloseHandle(file);
      *error = "cannot lock " + path + ": " + ErrorText(code);
      return code == ERROR_LOCK_VIOLATION ? Result::kInUse : Result::kFailed;
    }
    if (SameFile(file, path)) {
      path_ = path;
      handle_ = reinterpret_cast<intptr_t>(file);
      return Result::kLocked;
    }
    CloseHandle(file);  // the lock goes with it
  }
  *error = "cannot lock " + path + ": it keeps being replaced";
  return Result::kFailed;
}

LockedFile::Result LockedFile::Create(const std::string& path, const std::string& text,
                                      std::string* error) {
  Release();
  std::string temp;
  const HANDLE file = WriteTemporary(path, text, &temp, error);
  if (file == INVALID_HANDLE_VALUE) return Result::kFailed;
  // Without replacing: a file that has the name by then stays, and is the one to lock.
  if (!MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    *error = "cannot write " + path + ": " + ErrorText(code);
    CloseHandle(file);
    DeleteFileW(Wide(temp).c_str());
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? Result::kExists
                                                                     : Result::kFailed;
  }
  path_ = path;
  handle_ = reinterpret_cast<intptr_t>(file);
  return Result::kLocked;
}

bool LockedFile::Read(std::string* text, std::string* error) const {
  const HANDLE file = AsHandle(handle_);
  text->clear();
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    *error = "cannot read " + path_ + ": " + ErrorText(GetLastError());
    return false;
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      *error = "cannot read " + path_ + ": " + ErrorText(GetLastError());
      return false;
    }
    if (got == 0) return true;
    text->append(buffer, got);
  }
}

int LockedFile::Names() const {
  BY_HANDLE_FILE_INFORMATION info{};
  return handle_ != kNone && Identity(AsHandle(handle_), &info)
             ? static_cast<int>(info.nNumberOfLinks)
             : 0;
}

bool LockedFile::Replace(const std::string& text, std::string* error) {
  if (handle_ == kNone) {
    // The file was let go by a replacement that failed (below): it is this printer's only while
    // it can be locked again.
    const std::string path = path_;
    const Result locked = Lock(path, error);
    if (locked != Result::kLocked) {
      if (locked == Result::kInUse) *error = "cannot write " + path + ": another ecfsim took it";
      if (locked == Result::kMissing) *error = "cannot write " + path + ": the file is gone";
      return false;
    }
  }
  std::string temp;
  const HANDLE file = WriteTemporary(path_, text, &temp, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  bool moved = MoveFileExW(Wide(temp).c_str(), Wide(path_).c_str(), flags) != 0;
  if (!moved) {
    // Windows that will not replace a file open here: the old file is let go first. A printer
    // starting at that moment may take it, and the move then fails again.
    CloseHandle(AsHandle(handle_));
    handle_ = kNone;
    moved = MoveFileExW(Wide(temp).c_str(), Wide(path_).c_str(), flags) != 0;
  }
  if (!moved) {
    *error = "cannot write " + path_ + ": " + ErrorText(GetLastError());
    CloseHandle(file);
    DeleteFileW(Wide(temp).c_str());
    if (handle_ == kNone) {
      // The old file again, so that this printer keeps it when no other took it.
      const std::string path = path_;
      std::string ignored;
      Lock(path, &ignored);
    }
    return false;
  }
  if (handle_ != kNone) CloseHandle(AsHandle(handle_));
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

void LockedFile::Release() {
  if (handle_ != kNone) CloseHandle(AsHandle(handle_));  // the lock goes with it
  for (intptr_t old : kept_) CloseHandle(AsHandle(old));
  handle_ = kNone;
  kept_.clear();
}

}  // namespace ecfsim
