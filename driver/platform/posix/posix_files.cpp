#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/posix/posix_platform.h"

namespace tamrisk {

namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

const char* HomeDirectory() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr ? user->pw_dir : nullptr;
}

// The state directory, read from the environment at every call.
bool StateDirectory(char* out, size_t size) {
  int written;
  if (const char* home = NonEmptyEnv("TAMRISK_HOME")) {
    written = std::snprintf(out, size, "%s", home);
  } else if (const char* state = NonEmptyEnv("XDG_STATE_HOME")) {
    written = std::snprintf(out, size, "%s/tamrisk", state);
  } else if (const char* user_home = HomeDirectory()) {
    written = std::snprintf(out, size, "%s/.local/state/tamrisk", user_home);
  } else {
    return false;
  }
  return written > 0 && static_cast<size_t>(written) < size;
}

// mkdir -p with owner-only access for every directory it creates; directories that already exist
// keep their modes. The whole path is tried first: every trace entry comes here, and the
// directory is nearly always there already, so one call settles it.
void MakeDirectories(char* path) {
  if (mkdir(path, 0700) == 0 || errno != ENOENT) return;
  for (char* slash = std::strchr(path + 1, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    *slash = '\0';
    mkdir(path, 0700);
    *slash = '/';
  }
  mkdir(path, 0700);
}

// How a file is created when it is missing: owner-only.
constexpr mode_t kOwnerOnly = 0600;

int Descriptor(FileHandle file) { return static_cast<int>(file - 1); }

FileHandle HandleOf(int fd) { return fd < 0 ? -1 : static_cast<FileHandle>(fd) + 1; }

}  // namespace

// O_NONBLOCK keeps open() from waiting for the other end of a FIFO (or for a device); once the
// descriptor is known to be a regular file, where the flag means nothing, it is cleared again so
// that later calls behave as usual. O_TRUNC waits for the check: opening a FIFO or a device with
// it may change what stands behind them. O_CLOEXEC always: no program the caller starts inherits a
// file of the driver's.
int OpenRegularFile(const char* path, int flags, mode_t mode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const int fd = open(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
  } else {
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        ((flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0)) {
      error = errno;
    }
  }
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

// A directory that cannot be created is not reported here: opening the file then fails, and the
// caller loses that event as it would with an unwritable drive.
bool PosixFileSystem::StatePath(const char* name, char* out, size_t size) {
  char dir[1024];
  if (name == nullptr || !StateDirectory(dir, sizeof(dir))) return false;
  if (std::strcmp(dir, known_directory_) != 0) MakeDirectories(dir);
  const int written = std::snprintf(out, size, "%s/%s", dir, name);
  return written > 0 && static_cast<size_t>(written) < size;
}

// O_APPEND puts every write at the current end of the file, also when other processes append to
// the same file; POSIX files are shared for reading and writing without asking. O_NOFOLLOW: a
// symbolic link planted in the state directory in place of a trace file would otherwise have the
// driver append its frames to whatever file the link points to.
FileHandle PosixFileSystem::OpenExistingForAppend(const char* path) {
  const int fd = OpenHeldFile(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  RememberDirectoryOf(path, fd >= 0);
  return HandleOf(fd);
}

FileHandle PosixFileSystem::OpenOrCreateForAppend(const char* path) {
  return HandleOf(OpenCreating(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC));
}

// OpenHeldFile with O_CREAT. When the file belongs in the state directory and that went away since it
// was last seen, the directory is made again, as StatePath would have made it, and the open tried
// once more. Any other missing folder (a capture file's, named by the caller) stays an error.
int PosixFileSystem::OpenCreating(const char* path, int flags) {
  if (path == nullptr) return -1;
  int fd = OpenHeldFile(path, flags, kOwnerOnly);
  char dir[1024];
  if (fd < 0 && errno == ENOENT && StateDirectory(dir, sizeof(dir))) {
    const char* slash = std::strrchr(path, '/');
    const size_t len = slash != nullptr ? static_cast<size_t>(slash - path) : 0;
    if (len == std::strlen(dir) && std::strncmp(path, dir, len) == 0) {
      MakeDirectories(dir);
      fd = OpenHeldFile(path, flags, kOwnerOnly);
    }
  }
  RememberDirectoryOf(path, fd >= 0);
  return fd;
}

void PosixFileSystem::RememberDirectoryOf(const char* path, bool opened) {
  known_directory_[0] = '\0';
  if (!opened) return;
  const char* slash = std::strrchr(path, '/');
  const size_t len = slash != nullptr ? static_cast<size_t>(slash - path) : 0;
  if (len == 0 || len >= sizeof(known_directory_)) return;
  std::memcpy(known_directory_, path, len);
  known_directory_[len] = '\0';
}

bool PosixFileSystem::LastWriteDayOfMonth(FileHandle file, int* day) {
  struct stat info;
  if (file <= 0 || day == nullptr || fstat(Descriptor(file), &info) != 0) return false;
  std::tm local;
  if (localtime_r(&info.st_mtime, &local) == nullptr) return false;
  *day = local.tm_mday;
  return true;
}

bool PosixFileSystem::Append(FileHandle file, const void* data, size_t count) {
  if (file <= 0 || (data == nullptr && count > 0)) return false;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(Descriptor(file), bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

void PosixFileSystem::CloseFile(FileHandle file) {
  if (file > 0) CloseHeld(Descriptor(file));
}

bool PosixFileSystem::Delete(const char* path) { return path != nullptr && unlink(path) == 0; }

bool PosixFileSystem::LayoutCopyPath(char* out, size_t size) {
  return StatePath("quorst.ini", out, size);
}

// flock on a lock file of its own beside the copy, never deleted: a lock on the copy itself would
// be lost whenever a check deletes the copy and the next one makes a new file. Each call opens
// the lock file anew, so the lock also keeps apart two threads of one process.
FileHandle PosixFileSystem::LockLayoutCopy() {
  char path[1024];
  if (!StatePath("quorst.ini.lock", path, sizeof(path))) return -1;
  const int fd = OpenCreating(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool held = errno == EWOULDBLOCK;
    CloseHeld(fd);
    return held ? 0 : -1;
  }
  return HandleOf(fd);
}

// quorst.XXXXXX.ini beside the shared copy: mkostemps creates it with O_EXCL (a link in its place
// fails), owner-only.
FileHandle PosixFileSystem::CreateOwnLayoutCopy(char* out, size_t size) {
  constexpr char kSuffix[] = ".ini";
  if (!StatePath("quorst.XXXXXX.ini", out, size)) return -1;
  DescriptorWindow window;
  const int fd = mkostemps(out, static_cast<int>(sizeof(kSuffix) - 1), O_CLOEXEC);
  HoldDescriptor(fd);
  return HandleOf(fd);
}

void PosixFileSystem::UnlockLayoutCopy(FileHandle lock) {
  CloseFile(lock);  // closing the descriptor lets the lock go
}

// Only a regular file: a directory would open here and fail only at its first read, and a FIFO
// would wait for a writer for good.
FileHandle PosixFileSystem::OpenForReading(const char* path) {
  return HandleOf(OpenHeldFile(path, O_RDONLY | O_CLOEXEC, 0));
}

// O_NOFOLLOW: a symbolic link planted where the working copy goes would otherwise make the driver
// empty and overwrite whatever file the link points to.
FileHandle PosixFileSystem::CreateEmpty(const char* path) {
  return HandleOf(OpenCreating(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
}

FileHandle PosixFileSystem::CreateCallerFile(const char* path) {
  if (path == nullptr) return -1;
  DescriptorWindow window;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  HoldDescriptor(fd);
  return HandleOf(fd);
}

bool PosixFileSystem::Read(FileHandle file, void* data, size_t size, size_t* got) {
  *got = 0;
  if (file <= 0) return false;
  for (;;) {
    const ssize_t n = read(Descriptor(file), data, size);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace tamrisk
