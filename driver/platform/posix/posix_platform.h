// File system, module loader and clock of the POSIX platform. The serial port is in posix_serial.h.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "platform/platform.h"

namespace tamrisk {

// Opens path with the open() flags and mode, and keeps the descriptor only when it names a regular
// file: a FIFO, a device or a directory in its place fails at once (-1, errno EACCES or EISDIR)
// instead of blocking or being written. O_TRUNC empties only a regular file. Every file of the
// state directory is opened this way.
int OpenRegularFile(const char* path, int flags, mode_t mode);

// The descriptors the driver holds open (the port, a connection, a lock, a file), so that a child
// process that fork() makes while a call is under way can close them: a child that kept the port
// or a lock file would keep its lock for its whole life. HoldDescriptor comes right after the open
// (owner: the variable that keeps the descriptor, which the child sets to -1), ReleaseDescriptor
// right before the close, both inside a DescriptorWindow, so that no fork() comes between an open
// and its entry in the table or between the entry's removal and the close. Neither takes a lock
// nor allocates.
void HoldDescriptor(int fd, int* owner = nullptr);
void ReleaseDescriptor(int fd);

// Held around an open and its HoldDescriptor, and around a ReleaseDescriptor and its close: a
// fork() in another thread waits until the window is over (a prepare handler takes the same lock).
// Windows do not nest, and nothing inside one waits for anything but the system call itself.
class DescriptorWindow {
 public:
  DescriptorWindow();
  ~DescriptorWindow();
  DescriptorWindow(const DescriptorWindow&) = delete;
  DescriptorWindow& operator=(const DescriptorWindow&) = delete;
};

// OpenRegularFile and HoldDescriptor in one window: -1 when it could not be opened.
int OpenHeldFile(const char* path, int flags, mode_t mode);
// ReleaseDescriptor and close in one window; nothing for a negative descriptor.
void CloseHeld(int fd);

// State files live in $TAMRISK_HOME, or else in ${XDG_STATE_HOME:-$HOME/.local/state}/tamrisk.
// File handles are the descriptor plus one, so that descriptor 0 is still a positive handle.
class PosixFileSystem : public FileSystem {
 public:
  bool StatePath(const char* name, char* out, size_t size) override;
  FileHandle OpenExistingForAppend(const char* path) override;
  FileHandle OpenOrCreateForAppend(const char* path) override;
  bool LastWriteDayOfMonth(FileHandle file, int* day) override;
  bool Append(FileHandle file, const void* data, size_t count) override;
  void CloseFile(FileHandle file) override;
  bool Delete(const char* path) override;
  bool LayoutCopyPath(char* out, size_t size) override;
  FileHandle LockLayoutCopy() override;
  void UnlockLayoutCopy(FileHandle lock) override;
  FileHandle CreateOwnLayoutCopy(char* out, size_t size) override;
  FileHandle OpenForReading(const char* path) override;
  FileHandle CreateEmpty(const char* path) override;
  FileHandle CreateCallerFile(const char* path) override;
  bool Read(FileHandle file, void* data, size_t size, size_t* got) override;

 private:
  int OpenCreating(const char* path, int flags);
  void RememberDirectoryOf(const char* path, bool opened);

  // The state directory in which a file was last opened: every trace event asks for its path,
  // and the directory is nearly always there, so it is made only when it is not known to exist.
  // A failed open forgets it; a create that fails for a missing directory makes it and retries.
  char known_directory_[1024] = "";
};

class PosixModuleLoader : public ModuleLoader {
 public:
  void* Load(const char* name) override;
  void* Symbol(void* module, const char* name) override;
  void Free(void* module) override;
};

class PosixClock : public Clock {
 public:
  std::time_t Now() override;
  void LocalNow(LocalStamp* stamp) override;
  void SleepMs(uint32_t ms) override;
  uint32_t TickMs() override;
};

// The settings store and the profile reader of this platform (posix_settings.cpp,
// posix_profile.cpp): objects that live as long as the process.
SettingsStore* PosixSettingsStore();
ProfileReader* PosixProfileReader();

// The reader's rules over an open stream (null: a missing file), for readers of files kept
// elsewhere than on disk.
uint32_t ReadProfileStream(std::FILE* file, const char* section, const char* key,
                           const char* default_text, char* out, uint32_t size);

}  // namespace tamrisk
