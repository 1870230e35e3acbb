// State directory, append files and the clock/module services of the POSIX platform.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix/posix_platform.h"
#include "test_support.h"

namespace tamrisk {
namespace {

// Returns the permission bits with the setuid, setgid and sticky bits, or 0 when stat fails, so a
// path that was never made cannot match an expected mode such as 0700.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Reads in binary mode, so bytes such as CR, NUL and 0x1A come back unchanged; a file that cannot
// be opened gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The cases expect this order of choice: TAMRISK_HOME names the directory itself, otherwise
// XDG_STATE_HOME gets a tamrisk subdirectory, otherwise HOME gets .local/state/tamrisk.
TEST(PosixStatePath, FollowsTheEnvironmentAndCreatesOwnerOnlyDirectories) {
  TempDir tmp;
  const std::string root = tmp.path();
  struct Case {
    const char* tamrisk_home;  // relative to root; null: unset
    const char* xdg_state;
    const char* home;
    const char* directory;  // expected, relative to root
  } cases[] = {
      {"a/b", "x", "h", "a/b"},
      {nullptr, "x/state", "h", "x/state/tamrisk"},
      {"", "y", "h", "y/tamrisk"},  // empty counts as unset
      {nullptr, nullptr, "home1", "home1/.local/state/tamrisk"},
  };
  PosixFileSystem files;
  for (const Case& c : cases) {
    auto under_root = [&](const char* rel) {
      return rel == nullptr ? std::string() : (*rel ? root + "/" + rel : std::string());
    };
    const std::string th = under_root(c.tamrisk_home), xdg = under_root(c.xdg_state),
                      home = under_root(c.home);
    EnvVar v1("TAMRISK_HOME", c.tamrisk_home ? th.c_str() : nullptr);
    EnvVar v2("XDG_STATE_HOME", c.xdg_state ? xdg.c_str() : nullptr);
    EnvVar v3("HOME", home.c_str());

    char out[512];
    ASSERT_TRUE(files.StatePath("Mon.log", out, sizeof(out))) << c.directory;
    const std::string dir = root + "/" + c.directory;
    EXPECT_EQ(std::string(out), dir + "/Mon.log");
    // Each expected directory is nested at least two levels below root, so StatePath has to create
    // it and its missing parents.
    EXPECT_EQ(ModeOf(dir), 0700u) << dir;
    // Missing parents are created owner-only as well.
    const std::string parent = dir.substr(0, dir.rfind('/'));
    // The temporary root is made by TempDir, not by StatePath, so its mode is not checked.
    if (parent != root) {
      EXPECT_EQ(ModeOf(parent), 0700u) << parent;
    }
  }
}

// The directory is not made again for every file while it is known to exist; one removed since
// the last event is made again by the create, so no event is lost.
TEST(PosixStatePath, DirectoryRemovedBetweenEventsIsMadeAgain) {
  TempDir tmp;
  const std::string dir = tmp.path() + "/state/tamrisk";
  EnvVar home("TAMRISK_HOME", dir.c_str());
  PosixFileSystem files;
  // Trace events and the check layout's working copy, taking turns.
  for (int event = 0; event < 4; ++event) {
    char path[512];
    // These tests treat any handle that is not greater than zero as a failure.
    FileHandle file = -1;
    if (event % 2 == 0) {
      ASSERT_TRUE(files.StatePath("Mon.log", path, sizeof(path)));
      file = files.OpenExistingForAppend(path);
      // A trace writer first tries the existing file, then creates it. After a removal both steps
      // run with the directory gone.
      if (file <= 0) file = files.OpenOrCreateForAppend(path);
    } else {
      ASSERT_TRUE(files.LayoutCopyPath(path, sizeof(path)));
      // The layout copy is created afresh and never appended to, so it takes the CreateEmpty path.
      file = files.CreateEmpty(path);
    }
    ASSERT_GT(file, 0) << "event " << event;
    ASSERT_TRUE(files.Append(file, "x", 1));
    files.CloseFile(file);
    EXPECT_EQ(Contents(path), "x") << "event " << event;
    // Removing the whole tree after each write means every later event finds the directory
    // missing, even though this PosixFileSystem already made it once.
    std::filesystem::remove_all(tmp.path() + "/state");  // gone before the next event
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/state"));
  // Only the state directory is made again: a missing folder of any other file stays an error.
  const std::string elsewhere = tmp.path() + "/missing/capture.txt";
  EXPECT_LE(files.CreateEmpty(elsewhere.c_str()), 0);
  EXPECT_LE(files.OpenOrCreateForAppend(elsewhere.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/missing"));
}

TEST(PosixStatePath, KeepsAnExistingDirectoryAndRefusesASmallBuffer) {
  TempDir tmp;
  // With the directory set to 0755 beforehand, the check below shows StatePath leaves an existing
  // directory's mode alone.
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  EnvVar home("TAMRISK_HOME", tmp.path().c_str());
  PosixFileSystem files;
  char out[512];
  ASSERT_TRUE(files.StatePath("quorst.ini", out, sizeof(out)));
  EXPECT_EQ(ModeOf(tmp.path()), 0755u);
  char tiny[16];
  // Sixteen bytes cannot hold the temporary path plus the file name. StatePath must report failure
  // rather than hand back a cut-off path.
  EXPECT_FALSE(files.StatePath("quorst.ini", tiny, sizeof(tiny)));
}

TEST(PosixFiles, AppendCreatesOwnerOnlyAndKeepsBytesAsTheyAre) {
  TempDir tmp;
  const std::string path = tmp.path() + "/Tue.log";
  PosixFileSystem files;
  // The failed open must not leave a file behind, which the access check confirms.
  EXPECT_LE(files.OpenExistingForAppend(path.c_str()), 0);  // no file yet, and none created
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  const FileHandle created = files.OpenOrCreateForAppend(path.c_str());
  ASSERT_GT(created, 0);
  EXPECT_EQ(ModeOf(path), 0600u);
  // Newline, NUL, carriage return and a 0x1A byte must be stored as given, with no translation of
  // line ends or stop at NUL.
  const char first[] = {'a', '\n', '\0', '\r', '\x1a'};
  EXPECT_TRUE(files.Append(created, first, sizeof(first)));

  // A second handle on the same file writes at the current end, not at its own position.
  const FileHandle other = files.OpenExistingForAppend(path.c_str());
  ASSERT_GT(other, 0);
  EXPECT_TRUE(files.Append(other, "B", 1));
  // The expected "a\n\0\r\x1a" + "Bc" only holds if both handles append at the end. If created
  // wrote at its own offset of 5, "c" would overwrite "B".
  EXPECT_TRUE(files.Append(created, "c", 1));
  files.CloseFile(other);
  files.CloseFile(created);
  EXPECT_EQ(Contents(path), std::string("a\n\0\r\x1a", 5) + "Bc");

  EXPECT_TRUE(files.Delete(path.c_str()));
  // A second Delete of the same path fails because the file is already gone.
  EXPECT_FALSE(files.Delete(path.c_str()));
  EXPECT_LE(files.OpenExistingForAppend(path.c_str()), 0);
}

TEST(PosixFiles, DescriptorZeroIsAValidHandle) {
  TempDir tmp;
  const std::string path = tmp.path() + "/zero.log";
  PosixFileSystem files;
  // With fd 0 closed, the next open gets the lowest free descriptor, 0. The results are kept in
  // plain variables and checked only after stdin is restored, so no early return leaves stdin
  // closed.
  const int saved_stdin = dup(0);
  ASSERT_GE(saved_stdin, 0);
  close(0);
  const FileHandle file = files.OpenOrCreateForAppend(path.c_str());
  const bool appended = files.Append(file, "ok", 2);
  files.CloseFile(file);
  dup2(saved_stdin, 0);
  close(saved_stdin);
  EXPECT_GT(file, 0);
  EXPECT_TRUE(appended);
  EXPECT_EQ(Contents(path), "ok");
}

TEST(PosixFiles, LastWriteDayIsTheLocalDayOfTheModificationTime) {
  TempDir tmp;
  const std::string path = tmp.path() + "/Wed.log";
  PosixFileSystem files;
  const FileHandle file = files.OpenOrCreateForAppend(path.c_str());
  ASSERT_GT(file, 0);
  struct Case {
    int year, month, day, hour;
  } cases[] = {{2002, 12, 2, 9}, {2024, 1, 31, 23}, {2023, 3, 1, 0}};
  for (const Case& c : cases) {
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = 30;
    // With -1, mktime decides whether daylight saving applies, so the stored time is the stated
    // local hour.
    local.tm_isdst = -1;
    const std::time_t when = mktime(&local);
    utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    int day = 0;
    ASSERT_TRUE(files.LastWriteDayOfMonth(file, &day));
    EXPECT_EQ(day, c.day);
  }
  files.CloseFile(file);
  int day = 0;
  // After the close, 0 is passed as an invalid handle, and the call must fail rather than report a
  // day.
  EXPECT_FALSE(files.LastWriteDayOfMonth(0, &day));
}

TEST(PosixClock, LocalNowIsOneReadingOfTheCalendarClock) {
  PosixClock clock;
  // Two Now readings bracket LocalNow. Converting the stamp's local fields back with mktime must
  // land between them, and millis is the sub-second part, 0 to 999.
  const std::time_t before = clock.Now();
  LocalStamp stamp;
  clock.LocalNow(&stamp);
  const std::time_t after = clock.Now();
  std::tm copy = stamp.local;
  const std::time_t stamped = mktime(&copy);
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  EXPECT_GE(stamp.millis, 0);
  EXPECT_LE(stamp.millis, 999);
}

TEST(PosixClock, SleepWaitsAtLeastItsTime) {
  PosixClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.SleepMs(120);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  EXPECT_GE(elapsed, 120);
  // The 3000 ms upper bound allows for a loaded machine but still fails a sleep that runs far past
  // its time.
  EXPECT_LT(elapsed, 3000);
}

TEST(PosixModules, LoadsLooksUpAndRefuses) {
  PosixModuleLoader modules;
  // libm.so.6 is the C math library on glibc systems. Calling cos(0.0) and getting 1.0 shows the
  // symbol resolves to a callable function, not just a non-null address.
  void* libm = modules.Load("libm.so.6");
  ASSERT_NE(libm, nullptr);
  auto* cosine = reinterpret_cast<double (*)(double)>(modules.Symbol(libm, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(modules.Symbol(libm, "no_such_symbol_here"), nullptr);
  modules.Free(libm);
  EXPECT_EQ(modules.Load("libno-such-library-here.so"), nullptr);
}

TEST(PosixSystemPlatform, HasEveryServiceAndTheLibraryName) {
  const Platform a = SystemPlatform();
  const Platform b = SystemPlatform();
  EXPECT_NE(a.serial, nullptr);
  EXPECT_NE(a.modules, nullptr);
  EXPECT_NE(a.files, nullptr);
  EXPECT_NE(a.clock, nullptr);
  EXPECT_STREQ(a.fiscal_library, "libnorrivel.so");
  EXPECT_EQ(a.serial, b.serial);  // one port object for the process
  EXPECT_EQ(a.files, b.files);
}

}  // namespace
}  // namespace tamrisk

namespace tamrisk {
namespace {

// Reads pieces of at most min(chunk, 64) bytes until Read fails or gives 0 bytes. With chunk 3,
// "[S]\r\nk=v\r\n" arrives as "[S]", "\r\nk", "=v\r", "\n".
std::string ReadAll(FileSystem& files, FileHandle file, size_t chunk) {
  std::string out;
  char buffer[64];
  size_t got = 0;
  while (files.Read(file, buffer, chunk < sizeof(buffer) ? chunk : sizeof(buffer), &got) &&
         got > 0) {
    out.append(buffer, got);
  }
  return out;
}

TEST(PosixLayoutFiles, WorkingCopyLivesInTheStateDirectory) {
  TempDir tmp;
  EnvVar home("TAMRISK_HOME", (tmp.path() + "/state").c_str());
  PosixFileSystem files;
  char path[512];
  ASSERT_TRUE(files.LayoutCopyPath(path, sizeof(path)));
  // TAMRISK_HOME names the state directory itself, so the copy sits directly in it with no tamrisk
  // subdirectory.
  EXPECT_EQ(std::string(path), tmp.path() + "/state/quorst.ini");
  char small[8];
  EXPECT_FALSE(files.LayoutCopyPath(small, sizeof(small)));
}

TEST(PosixLayoutFiles, ReadOnlyFileIsReadAndCopyIsCreatedOrEmptied) {
  TempDir tmp;
  PosixFileSystem files;
  const std::string layout = tmp.path() + "/layout.ini";
  const std::string copy = tmp.path() + "/copy.ini";
  std::ofstream(layout, std::ios::binary) << "[S]\r\nk=v\r\n";
  // A read-only file shows that OpenForReading asks for read access only; a read-write open would
  // be refused for a normal user.
  ASSERT_EQ(chmod(layout.c_str(), 0444), 0);
  FileHandle in = files.OpenForReading(layout.c_str());
  ASSERT_GT(in, 0);
  EXPECT_EQ(ReadAll(files, in, 3), "[S]\r\nk=v\r\n");
  files.CloseFile(in);
  EXPECT_LE(files.OpenForReading((tmp.path() + "/missing.ini").c_str()), 0);

  // The old contents are longer than what is written next. Any left-over bytes would show up after
  // "[S]\n" if CreateEmpty did not truncate.
  std::ofstream(copy, std::ios::binary) << "an older and longer copy";
  FileHandle out = files.CreateEmpty(copy.c_str());
  ASSERT_GT(out, 0);
  ASSERT_TRUE(files.Append(out, "[S]\n", 4));
  files.CloseFile(out);
  EXPECT_EQ(Contents(copy), "[S]\n");
  ASSERT_TRUE(files.Delete(copy.c_str()));
  // Deleting first makes CreateEmpty take its create path, whose mode is checked below.
  out = files.CreateEmpty(copy.c_str());
  ASSERT_GT(out, 0);
  files.CloseFile(out);
  EXPECT_EQ(ModeOf(copy), 0600u);  // a new one is the owner's alone
}

// Someone who can write the state directory plants a link where the copy goes: the file it
// points to is neither emptied nor written.
TEST(PosixLayoutFiles, CopyIsNotCreatedThroughASymbolicLink) {
  TempDir tmp;
  PosixFileSystem files;
  const std::string target = tmp.path() + "/precious.txt";
  const std::string copy = tmp.path() + "/quorst.ini";
  std::ofstream(target, std::ios::binary) << "keep me";
  ASSERT_EQ(symlink(target.c_str(), copy.c_str()), 0);
  EXPECT_LE(files.CreateEmpty(copy.c_str()), 0);
  EXPECT_EQ(Contents(target), "keep me");
  const std::string dangling = tmp.path() + "/dangling.ini";
  ASSERT_EQ(symlink((tmp.path() + "/nowhere").c_str(), dangling.c_str()), 0);
  // A dangling link must not let CreateEmpty create the file it points to.
  EXPECT_LE(files.CreateEmpty(dangling.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/nowhere"));
}

// The same for the trace files: a link planted in place of a weekday file is neither appended to
// nor, when it leads nowhere, followed to create its target.
TEST(PosixFiles, TraceFileIsNotOpenedThroughASymbolicLink) {
  TempDir tmp;
  PosixFileSystem files;
  const std::string target = tmp.path() + "/precious.txt";
  const std::string trace = tmp.path() + "/Mon.log";
  const std::string dangling = tmp.path() + "/Tue.log";
  std::ofstream(target, std::ios::binary) << "keep me";
  ASSERT_EQ(symlink(target.c_str(), trace.c_str()), 0);
  ASSERT_EQ(symlink((tmp.path() + "/nowhere").c_str(), dangling.c_str()), 0);
  // Each of the two opening calls is tried on both the link to an existing file and the dangling
  // link.
  for (const std::string& link : {trace, dangling}) {
    EXPECT_LE(files.OpenExistingForAppend(link.c_str()), 0) << link;
    EXPECT_LE(files.OpenOrCreateForAppend(link.c_str()), 0) << link;
  }
  EXPECT_EQ(Contents(target), "keep me");
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/nowhere"));
}

// A capture file is the caller's: a path that the caller made a link is written where it points,
// and an existing file is emptied first.
TEST(PosixCallerFiles, CaptureFileFollowsTheCallersLinkAndIsEmptied) {
  TempDir tmp;
  PosixFileSystem files;
  const std::string target = tmp.path() + "/reading.txt";
  const std::string link = tmp.path() + "/latest.txt";
  std::ofstream(target, std::ios::binary) << "old reading";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Unlike CreateEmpty, a caller's link is followed. The target's longer old text is replaced,
  // leaving exactly "new".
  FileHandle out = files.CreateCallerFile(link.c_str());
  ASSERT_GT(out, 0);
  ASSERT_TRUE(files.Append(out, "new", 3));
  files.CloseFile(out);
  EXPECT_EQ(Contents(target), "new");
  // For a caller's file, missing folders are not created; the call simply fails.
  EXPECT_LE(files.CreateCallerFile((tmp.path() + "/no/such/folder/x.txt").c_str()), 0);
}

TEST(PosixLayoutFiles, ReadingADirectoryFails) {
  TempDir tmp;
  PosixFileSystem files;
  FileHandle dir = files.OpenForReading(tmp.path().c_str());
  // got starts at 1 so the check below shows that a failed Read sets it to 0. Whether a directory
  // can be opened at all varies, so Read is only tested when the open succeeded.
  size_t got = 1;
  char buffer[8];
  if (dir > 0) {
    EXPECT_FALSE(files.Read(dir, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u);
    files.CloseFile(dir);
  }
}

}  // namespace
}  // namespace tamrisk
