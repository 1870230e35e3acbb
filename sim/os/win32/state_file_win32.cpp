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

ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ReadResult::kMissing;
    *error = "cannot read " + path + ": " + ErrorText(code);
    return ReadResult::kFailed;
  }
  char buffer[65536];
  DWORD got = 0;
  DWORD failure = 0;
  for (;;) {
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      failure = GetLastError();
      break;
    }
    if (got == 0) break;
    text->append(buffer, got);
  }
  CloseHandle(file);
  if (failure == 0) return ReadResult::kRead;
  *error = "cannot read " + path + ": " + ErrorText(failure);
  return ReadResult::kFailed;
}

bool FileLock::Acquire(const std::string& lock_path, bool* in_use, std::string* error) {
  Release();
  *in_use = false;
  const HANDLE file = CreateFileW(Wide(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot open " + lock_path + ": " + ErrorText(GetLastError());
    return false;
  }
  OVERLAPPED at{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    *in_use = code == ERROR_LOCK_VIOLATION;
    *error = "cannot lock " + lock_path + ": " + ErrorText(code);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

void FileLock::Release() {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));  // the lock goes with it
  handle_ = kNone;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  // A name no other writer uses: the process, a counter and the tick count, six characters.
  static LONG counter = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temp;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    const unsigned long seed = GetCurrentProcessId() * 7919UL + InterlockedIncrement(&counter) +
                               GetTickCount() * 31UL;
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (unsigned long v = seed, i = 0; i < 6; ++i, v /= 36) suffix.push_back(kDigits[v % 36]);
    temp = path + kTempInfix + suffix;
    file = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot create a file beside " + path + ": " + ErrorText(GetLastError());
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(text.size() - done > (1u << 20) ? (1u << 20)
                                                                         : text.size() - done);
    if (!WriteFile(file, text.data() + done, want, &wrote, nullptr) || wrote == 0) break;
    done += wrote;
  }
  // Flushed before the replacement, so a crash leaves the old file or the whole new one; the
  // replacement itself is written through before it returns.
  const bool written = done == text.size() && FlushFileBuffers(file);
  DWORD failure = written ? 0 : GetLastError();
  CloseHandle(file);
  if (written && !MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = GetLastError();
  }
  if (failure != 0 || !written) {
    *error = "cannot write " + path + ": " + ErrorText(failure);
    DeleteFileW(Wide(temp).c_str());
    return false;
  }
  return true;
}

}  // namespace ecfsim
