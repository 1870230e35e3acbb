// The settings store of the POSIX platform: the keys below "Software" and their text values, kept
// in the file settings.ini of the state directory (the same directory as the trace files).
//
//   [Corvantis]
//   [Corvantis\Ferrolux 32 bits]
//   [Corvantis\Ferrolux 32 bits\V4.00]
//   Gerar Log=0
//
// One section per key, named by the key's path below "Software" joined with '\'; a key without
// values still has its section line, so a key exists from its creation on. "[]" holds the values
// of "Software" itself. One "name=text" line per value. Key and value names match without regard
// to the case of ASCII letters and keep the case of their first use, as in the registry.
//
// Error codes are those of Windows, so that the caller reports them with the same message texts:
//   2    ERROR_FILE_NOT_FOUND     no such value
//   3    ERROR_PATH_NOT_FOUND     a directory on the way to the settings file is missing
//   5    ERROR_ACCESS_DENIED      the state directory or the settings file cannot be used
//   6    ERROR_INVALID_HANDLE     a key that is not open
//   33   ERROR_LOCK_VIOLATION     another process held settings.ini.lock for two seconds
//   87   ERROR_INVALID_PARAMETER  a name or text the file cannot hold: a key name with '\' or a
//                                line end, a value name with '=' or a line end or beginning with
//                                '[', a text with a line end; a null size or pointer
//   112  ERROR_DISK_FULL          no room to write the file
//   234  ERROR_MORE_DATA          the value does not fit the buffer
//   681  ERROR_STOPPED_ON_SYMLINK the settings file is a link, or leads to a file, that belongs to
//                                another user than the process's and root
//   1117 ERROR_IO_DEVICE          any other failure to read or write the file
//
// Every change is a read-modify-write of the whole file under an exclusive flock on
// settings.ini.lock, so that two processes never lose each other's changes; the new contents go
// to a temporary file in the same directory, synced and renamed over the old file, so that a crash
// leaves the old file or the new one, never a mix (and a temporary file, which the next change
// removes). Readers take no lock: they see one of the two. The lock is waited for two seconds at
// most (a hung program may hold it): then nothing is changed (33), and a key that exists already
// is opened without it, since that changes nothing. A settings file that is a symbolic link is
// followed, and its target replaced keeping its mode, only when every link on the way and the
// target belong to the process's user or to root: in a directory that others may write to, a
// link planted by another user gives 681 and is neither read nor written. A read-only settings
// file is not replaced (5). Only a regular file is read: a FIFO or device in its place gives 5
// without waiting, a directory 1117.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"

namespace tamrisk {

namespace {

constexpr long kPathNotFound = 3;
constexpr long kInvalidHandle = 6;
constexpr long kLockViolation = 33;
constexpr long kStoppedOnSymlink = 681;
constexpr long kInvalidParameter = 87;
constexpr long kDiskFull = 112;
constexpr long kIoDevice = 1117;

constexpr char kFileName[] = "settings.ini";
constexpr char kLockSuffix[] = ".lock";
// The temporary file of a change is the settings file's name, a dot and six random characters.
constexpr char kTemporarySuffix[] = "XXXXXX";
// The lock of a change is waited for this long at most, looking again every kLockPollMs: the
// driver's exports wait meanwhile, and a hung holder must not stop them for good.
constexpr int64_t kLockWaitMs = 2000;
constexpr int64_t kLockPollMs = 20;
// Links followed on the way to the settings file, at most.
constexpr int kMaxLinks = 8;

int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int64_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

long CodeOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return kSettingsAccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return kIoDevice;
  }
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool HasLineEnd(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The contents of the settings file, in file order.
struct Entry {
  std::string name;
  std::string text;
  bool raw = false;  // a line that is no "name=text", kept as it was
};

struct Section {
  std::string path;
  std::vector<Entry> entries;
};

struct Contents {
  std::string preamble;  // lines before the first section, kept as they were
  std::vector<Section> sections;

  Section* Find(const std::string& path) {
    for (Section& section : sections) {
      if (SameName(section.path, path)) return &section;
    }
    return nullptr;
  }

  Section* FindOrAdd(const std::string& path, bool* added) {
    Section* section = Find(path);
    *added = section == nullptr;
    if (section != nullptr) return section;
    sections.push_back(Section{path, {}});
    return &sections.back();
  }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A name or text that the file could not give back as it is: blanks at either end would be taken
// for blanks around '=', and a leading quote for a quoted text. Such a one is written in double
// quotes, which reading takes off again.
bool NeedsQuotes(const std::string& text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"');
}

std::string Quoted(const std::string& text) { return NeedsQuotes(text) ? '"' + text + '"' : text; }

std::string Unquoted(const std::string& text) {
  const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
  return quoted ? text.substr(1, text.size() - 2) : text;
}

// Every rule of reading the file is here. Besides what the store writes, it takes what people
// write by hand and every INI reader accepts: a UTF-8 byte-order mark before the first line, lines
// ending in LF, CR LF or a lone CR, blanks before a section line, and blanks around a name and its
// text ("Gerar Log = 1"). A name or text in double quotes loses them.
Contents Parse(const std::string& data) {
  Contents contents;
  size_t start = data.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
  while (start < data.size()) {
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, end - start);
    start = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    const std::string trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      contents.sections.push_back(Section{trimmed.substr(1, trimmed.size() - 2), {}});
    } else if (contents.sections.empty()) {
      contents.preamble += line;
      contents.preamble += '\n';
    } else if (!trimmed.empty()) {
      Entry entry;
      const size_t equals = trimmed.find('=');
      if (equals == std::string::npos) {
        entry.text = line;
        entry.raw = true;
      } else {
        entry.name = Unquoted(Trim(trimmed.substr(0, equals)));
        entry.text = Unquoted(Trim(trimmed.substr(equals + 1)));
      }
      contents.sections.back().entries.push_back(entry);
    }
  }
  return contents;
}

std::string Format(const Contents& contents) {
  std::string data = contents.preamble;
  for (size_t i = 0; i < contents.sections.size(); ++i) {
    const Section& section = contents.sections[i];
    // A blank line before each key that has values keeps the file readable.
    if (!section.entries.empty() && !data.empty()) data += '\n';
    data += '[' + section.path + "]\n";
    for (const Entry& entry : section.entries) {
      data += entry.raw ? entry.text : Quoted(entry.name) + '=' + Quoted(entry.text);
      data += '\n';
    }
  }
  return data;
}

// A file of this owner may be read and replaced through a link: the process's user's or root's.
bool TrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

std::string DirectoryOf(const std::string& path);

// The settings file may be a link a user made on purpose, to keep the settings elsewhere. In a
// directory that others may write to (mode 1777), it may as well be one another user planted to
// have the driver read settings of their making or rewrite a file of the user's. So the links on
// the way, and the file they lead to, must each belong to the process's user or to root: 681 when
// one does not. A path that is no link, or a link that leads nowhere, is left to the caller.
long CheckLinks(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0) return 0;
    if (!S_ISLNK(info.st_mode))
      return hop == 0 || TrustedOwner(info.st_uid) ? 0 : kStoppedOnSymlink;
    if (!TrustedOwner(info.st_uid)) return kStoppedOnSymlink;
    char target[4096];
    const ssize_t n = readlink(at.c_str(), target, sizeof(target) - 1);
    if (n < 0) return CodeOfErrno(errno);
    target[n] = '\0';
    at = target[0] == '/' ? std::string(target) : DirectoryOf(at) + '/' + target;
  }
  return kPathNotFound;  // a loop of links, as the system would say (ELOOP)
}

// Reads the whole file; a missing file reads as empty.
long ReadFile(const std::string& path, std::string* data) {
  data->clear();
  if (const long code = CheckLinks(path)) return code;
  const int fd = OpenHeldFile(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno == ENOENT ? 0 : CodeOfErrno(errno);
  char chunk[4096];
  long code = 0;
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n > 0) {
      data->append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      code = CodeOfErrno(errno);
      break;
    }
  }
  CloseHeld(fd);
  return code;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      if (n == 0) errno = EIO;
      return false;
    }
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Closes a descriptor taken with HoldDescriptor; false when the close reports an error.
bool CloseHeldChecked(int fd) {
  DescriptorWindow window;
  ReleaseDescriptor(fd);
  return close(fd) == 0;
}

// Replaces the file by data: a temporary file beside it with the mode of the file it replaces
// (owner-only for a new one), synced, renamed over it, and the directory synced so that the
// rename itself survives a crash.
long ReplaceFile(const std::string& path, const std::string& data) {
  struct stat before;
  const mode_t mode = stat(path.c_str(), &before) == 0 ? (before.st_mode & 0777) : 0600;
  std::string temporary = path + '.' + kTemporarySuffix;
  int fd;
  {
    DescriptorWindow window;
    fd = mkostemp(&temporary[0], O_CLOEXEC);
    HoldDescriptor(fd);
  }
  if (fd < 0) return CodeOfErrno(errno);
  if (fchmod(fd, mode) != 0 || !WriteAll(fd, data) || fsync(fd) != 0) {
    const int error = errno;
    CloseHeld(fd);
    unlink(temporary.c_str());
    return CodeOfErrno(error);
  }
  if (!CloseHeldChecked(fd) || rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return CodeOfErrno(error);
  }
  const int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

// Holds the exclusive lock of the settings file for one read-modify-write. The lock belongs to
// the open file description, so it also keeps apart two threads of one process.
class FileLock {
 public:
  explicit FileLock(const std::string& settings_path) {
    const std::string path = settings_path + kLockSuffix;
    // O_NOFOLLOW: a link planted in its place is not followed to another file.
    fd_ = OpenHeldFile(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      code_ = CodeOfErrno(errno);
      return;
    }
    const int64_t give_up = MonotonicMs() + kLockWaitMs;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        code_ = CodeOfErrno(errno);
        return;
      }
      if (MonotonicMs() >= give_up) {
        code_ = kLockViolation;
        return;
      }
      SleepMs(kLockPollMs);
    }
  }
  ~FileLock() {
    CloseHeld(fd_);  // closing the last descriptor releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  long code() const { return code_; }

 private:
  int fd_ = -1;
  long code_ = 0;
};

// The file a change replaces: the settings file, or the file a symbolic link in its place names,
// so that the link and whatever else reads its target keep seeing the settings. A link that leads
// nowhere is an error, as the missing file it names would be; so is one that CheckLinks refuses.
long ChangeTarget(const std::string& path, std::string* target) {
  struct stat info;
  *target = path;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
  if (const long code = CheckLinks(path)) return code;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return CodeOfErrno(errno);
  *target = resolved;
  std::free(resolved);
  return 0;
}

// A settings file that may not be written is not replaced, as the registry refuses to change a
// key its caller may only read. The mode bits are looked at too: root may write any file, but a
// file made read-only is meant to stay as it is.
long RefuseReadOnly(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return 0;  // missing: created by the change
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0) {
    return kSettingsAccessDenied;
  }
  return 0;
}

// Removes the temporary files of changes that never ended (a process killed between making its
// temporary file and renaming it): under the lock no other change is under way, so every regular
// file named as ReplaceFile names them is left over.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const size_t slash = target.rfind('/');
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + '.';
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + sizeof(kTemporarySuffix) - 1 ||
        name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    const bool random = std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    struct stat info;
    if (random && fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      unlinkat(dirfd(listing), entry->d_name, 0);
    }
  }
  closedir(listing);
}

// A change of the contents, applied under the lock; returns an error code, and sets *changed
// when the file must be written.
template <typename Change>
long Modify(const std::string& path, Change change) {
  FileLock lock(path);
  if (lock.code() != 0) return lock.code();
  std::string target;
  if (const long code = ChangeTarget(path, &target)) return code;
  std::string data;
  if (const long code = ReadFile(target, &data)) return code;
  Contents contents = Parse(data);
  bool changed = false;
  if (const long code = change(&contents, &changed)) return code;
  if (!changed) return 0;
  if (const long code = RefuseReadOnly(target)) return code;
  RemoveStaleTemporaries(target);
  return ReplaceFile(target, Format(contents));
}

// The section of path when it and the sections of every key above it are there; null when not
// (and for the empty path of "Software" itself, which has no section to find).
const Section* FindWithAncestors(Contents* contents, const std::string& path) {
  if (path.empty()) return nullptr;
  for (size_t slash = path.find('\\'); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    if (contents->Find(path.substr(0, slash)) == nullptr) return nullptr;
  }
  return contents->Find(path);
}

// An open key: the settings file it was opened in (the state directory is read from the
// environment when "Software" is opened) and its path below "Software".
struct OpenKey {
  bool used = false;
  std::string file;
  std::string path;
};

struct MessageEntry {
  long code;
  const char* text;
};

constexpr MessageEntry kMessages[] = {
    {kSettingsNotFound, "The system cannot find the file specified.\r\n"},
    {kPathNotFound, "The system cannot find the path specified.\r\n"},
    {kSettingsAccessDenied, "Access is denied.\r\n"},
    {kInvalidHandle, "The handle is invalid.\r\n"},
    {kInvalidParameter, "The parameter is incorrect.\r\n"},
    {kDiskFull, "There is not enough space on the disk.\r\n"},
    {kLockViolation,
     "The process cannot access the file because another process has locked a portion of the "
     "file.\r\n"},
    {kSettingsMoreData, "More data is available.\r\n"},
    {kStoppedOnSymlink, "The create operation stopped after reaching a symbolic link.\r\n"},
    {kIoDevice, "The request could not be performed because of an I/O device error.\r\n"},
};

class PosixSettings : public SettingsStore {
 public:
  long OpenSoftware(SettingsKey* key) override {
    if (key == nullptr) return kInvalidParameter;
    *key = 0;
    char path[1024];
    if (!files_.StatePath(kFileName, path, sizeof(path))) return kSettingsAccessDenied;
    // What the registry checks when "Software" is opened for writing: here, that the directory
    // takes new files and an existing settings file can be read and replaced.
    if (access(DirectoryOf(path).c_str(), R_OK | W_OK | X_OK) != 0) return kSettingsAccessDenied;
    if (const long code = CheckLinks(path)) return code;
    if (access(path, F_OK) == 0 && access(path, R_OK) != 0) return kSettingsAccessDenied;
    *key = AddKey(path, "");
    return 0;
  }

  long CreateKey(SettingsKey parent, const char* name, SettingsKey* key, bool* created) override {
    if (key == nullptr) return kInvalidParameter;
    *key = 0;
    if (created != nullptr) *created = false;
    OpenKey parent_key;
    if (!Lookup(parent, &parent_key)) return kInvalidHandle;
    if (name == nullptr || std::strchr(name, '\\') != nullptr || HasLineEnd(name)) {
      return kInvalidParameter;
    }
    // An empty name opens the parent key once more, as the registry does.
    std::string path = parent_key.path;
    if (name[0] != '\0') path = path.empty() ? std::string(name) : path + '\\' + name;
    // A key that is there already, with the keys above it, changes nothing: it is opened without
    // the lock, which a hung program may hold (the file is replaced whole, so a read is sound).
    std::string data;
    if (ReadFile(parent_key.file, &data) == 0) {
      Contents contents = Parse(data);
      if (const Section* existing = FindWithAncestors(&contents, path)) {
        *key = AddKey(parent_key.file, existing->path);
        return 0;
      }
    }
    bool added = false;
    const long code = Modify(parent_key.file, [&](Contents* contents, bool* changed) -> long {
      if (path.empty()) return 0;
      // The parent sections too, should the file have lost them since the parent was opened.
      for (size_t slash = path.find('\\'); slash != std::string::npos;
           slash = path.find('\\', slash + 1)) {
        bool ancestor_added;
        contents->FindOrAdd(path.substr(0, slash), &ancestor_added);
        *changed = *changed || ancestor_added;
      }
      const Section* section = contents->FindOrAdd(path, &added);
      path = section->path;  // the stored spelling of an existing key
      *changed = *changed || added;
      return 0;
    });
    if (code != 0) return code;
    *key = AddKey(parent_key.file, path);
    if (created != nullptr) *created = added;
    return 0;
  }

  long QueryValue(SettingsKey key, const char* name, char* buffer, uint32_t* size) override {
    OpenKey open_key;
    if (!Lookup(key, &open_key)) return kInvalidHandle;
    if (size == nullptr) return kInvalidParameter;
    std::string data;
    if (const long code = ReadFile(open_key.file, &data)) return code;
    Contents contents = Parse(data);
    const Section* section = contents.Find(open_key.path);
    if (section == nullptr) return kSettingsNotFound;
    const std::string wanted = name != nullptr ? name : "";
    for (const Entry& entry : section->entries) {
      if (entry.raw || !SameName(entry.name, wanted)) continue;
      const size_t needed = entry.text.size() + 1;
      // As the registry: with no buffer, or one too small (then left as it was), *size tells the
      // size needed.
      const bool fits = buffer != nullptr && needed <= *size;
      if (fits) std::memcpy(buffer, entry.text.c_str(), needed);
      *size = static_cast<uint32_t>(needed);
      return (fits || buffer == nullptr) ? 0 : kSettingsMoreData;
    }
    return kSettingsNotFound;
  }

  // Reads the file once to see that the key's section is there; writes nothing.
  long OpenKeyForReading(const char* path, SettingsKey* key) override {
    if (key == nullptr || path == nullptr) return kInvalidParameter;
    *key = 0;
    char file[1024];
    if (!files_.StatePath(kFileName, file, sizeof(file))) return kSettingsAccessDenied;
    std::string data;
    if (const long code = ReadFile(file, &data)) return code;
    Contents contents = Parse(data);
    const Section* section = contents.Find(path);
    if (section == nullptr) return kSettingsNotFound;
    *key = AddKey(file, section->path);
    return 0;
  }

  long SetValue(SettingsKey key, const char* name, const char* text) override {
    OpenKey open_key;
    if (!Lookup(key, &open_key)) return kInvalidHandle;
    const std::string value_name = name != nullptr ? name : "";
    // A name with '=' or beginning with '[' would read back as another name or as a section.
    if (text == nullptr || HasLineEnd(text) || HasLineEnd(value_name.c_str()) ||
        value_name.find('=') != std::string::npos || value_name.compare(0, 1, "[") == 0) {
      return kInvalidParameter;
    }
    return Modify(open_key.file, [&](Contents* contents, bool* changed) -> long {
      bool added;
      Section* section = contents->FindOrAdd(open_key.path, &added);
      *changed = true;
      for (Entry& entry : section->entries) {
        if (!entry.raw && SameName(entry.name, value_name)) {
          entry.text = text;
          return 0;
        }
      }
      section->entries.push_back(Entry{value_name, text, false});
      return 0;
    });
  }

  long CloseKey(SettingsKey key) override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (key <= 0 || static_cast<size_t>(key) > keys_.size() || !keys_[key - 1].used) {
      return kInvalidHandle;
    }
    keys_[key - 1] = OpenKey{};
    // With every key closed the table gives its memory back, so that the store holds nothing on
    // the heap between accesses (a caller may unload the driver at any time after its close).
    bool any_open = false;
    for (const OpenKey& open_key : keys_) any_open = any_open || open_key.used;
    if (!any_open) std::vector<OpenKey>().swap(keys_);
    return 0;
  }

  // The root is no open key of this store: there is nothing to close.
  long CloseRoot() override { return 0; }

  bool MessageText(long code, char* out, size_t size) override {
    if (out == nullptr || size == 0) return false;
    for (const MessageEntry& message : kMessages) {
      if (message.code != code) continue;
      const size_t length = std::min(std::strlen(message.text), size - 1);
      std::memcpy(out, message.text, length);
      out[length] = '\0';
      return true;
    }
    return false;
  }

 private:
  // Keys are numbered from 1 in the order of a table of open keys; closed entries are reused.
  SettingsKey AddKey(const std::string& file, const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    size_t slot = 0;
    while (slot < keys_.size() && keys_[slot].used) ++slot;
    if (slot == keys_.size()) keys_.emplace_back();
    keys_[slot] = OpenKey{true, file, path};
    return static_cast<SettingsKey>(slot + 1);
  }

  bool Lookup(SettingsKey key, OpenKey* open_key) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (key <= 0 || static_cast<size_t>(key) > keys_.size() || !keys_[key - 1].used) return false;
    *open_key = keys_[key - 1];
    return true;
  }

  PosixFileSystem files_;
  std::mutex mutex_;
  std::vector<OpenKey> keys_;
};

}  // namespace

// Never destroyed, like the other platform objects: the driver may still close its keys during
// static destruction.
SettingsStore* PosixSettingsStore() {
  alignas(PosixSettings) static unsigned char storage[sizeof(PosixSettings)];
  static PosixSettings* store = new (storage) PosixSettings;  // static storage, never destroyed
  return store;
}

}  // namespace tamrisk
