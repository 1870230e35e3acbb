// The POSIX profile reader against the table of cases that the Windows reader is checked on under
// Wine, and against what a table cannot hold: lines far longer than any buffer, rewritten files.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../wine/profile/profile_cases.h"
#include "platform/posix/posix_platform.h"
#include "test_support.h"

namespace tamrisk {
namespace profile_cases {
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }
}  // namespace profile_cases

namespace {

using profile_cases::kCases;
using profile_cases::kFill;
using profile_cases::kGuard;
using profile_cases::ProfileCase;

bool WriteFile(const std::string& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  return std::fclose(f) == 0 && ok;
}

// Bytes shown so that zeros and the fill byte can be told apart in a failure message.
std::string Shown(const char* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; i++) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == 0) {
      out += "\\0";
    } else if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// One read into a buffer filled with kFill and followed by a guard of kFill.
struct Read {
  uint32_t returned = 0;
  std::vector<char> buffer;
};

Read ReadProfile(const char* section, const char* key, const char* default_text, uint32_t size,
                 const std::string& path) {
  Read r;
  r.buffer.assign(size + kGuard, kFill);
  r.returned = PosixProfileReader()->GetString(section, key, default_text, r.buffer.data(), size,
                                               path.c_str());
  return r;
}

class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTable, GivesWhatTheWindowsReaderGives) {
  const ProfileCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.path() + "/layout.ini";
  if (c.content != nullptr) {
    ASSERT_TRUE(WriteFile(path, c.content));
  }

  Read r = ReadProfile(c.section, c.key, c.default_text, c.size, path);
  EXPECT_EQ(r.returned, c.returned);
  // The whole buffer and its guard: the expected bytes, then nothing touched.
  std::vector<char> expected(r.buffer.size(), kFill);
  std::memcpy(expected.data(), c.stored, c.stored_size);
  EXPECT_EQ(Shown(r.buffer.data(), r.buffer.size()), Shown(expected.data(), expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PosixProfile, ReadsLinesOfAnyLength) {
  TempDir dir;
  const std::string path = dir.path() + "/long.ini";
  const std::string huge(200000, 'x');
  // A huge line before the section, one holding a bracket pair far out, a huge value and key.
  ASSERT_TRUE(WriteFile(
      path, huge + "\n[s]\nfiller=" + huge + "[t]\r\nbig=" + huge + "\n" + huge + "=far\nk=v\n"));
  Read r = ReadProfile("s", "k", "ERR", 80, path);
  EXPECT_EQ(r.returned, 1u);
  EXPECT_STREQ(r.buffer.data(), "v");

  r = ReadProfile("s", "big", "ERR", 80, path);
  EXPECT_EQ(r.returned, 79u);
  EXPECT_EQ(std::string(r.buffer.data()), std::string(79, 'x'));

  r = ReadProfile("s", huge.c_str(), "ERR", 80, path);
  EXPECT_STREQ(r.buffer.data(), "far");

  // The huge name is cut to what is left of the 79 bytes, and still ends in a zero.
  r = ReadProfile("s", nullptr, "", 80, path);
  EXPECT_EQ(r.returned, 78u);
  EXPECT_EQ(std::string(r.buffer.data(), 80),
            std::string("filler\0big\0", 11) + std::string(67, 'x') + '\0' + kFill);
}

TEST(PosixProfile, ReadsTheFileAfreshOnEveryCall) {
  TempDir dir;
  const std::string path = dir.path() + "/layout.ini";
  ASSERT_TRUE(WriteFile(path, "[s]\nk=first\n"));
  EXPECT_STREQ(ReadProfile("s", "k", "ERR", 80, path).buffer.data(), "first");
  // Same size and, within the file system's time resolution, maybe the same time.
  ASSERT_TRUE(WriteFile(path, "[s]\nk=other\n"));
  EXPECT_STREQ(ReadProfile("s", "k", "ERR", 80, path).buffer.data(), "other");
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_STREQ(ReadProfile("s", "k", "ERR", 80, path).buffer.data(), "ERR");
}

TEST(PosixProfile, PathsThatAreNoReadableFileReadAsEmpty) {
  TempDir dir;
  const std::string unreadable = dir.path() + "/unreadable.ini";
  ASSERT_TRUE(WriteFile(unreadable, "[s]\nk=v\n"));
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  const bool root_reads_anyway = access(unreadable.c_str(), R_OK) == 0;
  for (const std::string& path : {dir.path(), dir.path() + "/missing/x.ini", unreadable}) {
    if (path == unreadable && root_reads_anyway) continue;
    Read r = ReadProfile("s", "k", "ERR", 80, path);
    EXPECT_EQ(r.returned, 3u) << path;
    EXPECT_STREQ(r.buffer.data(), "ERR") << path;
    r = ReadProfile("s", nullptr, "", 80, path);
    EXPECT_EQ(r.returned, 0u) << path;
    EXPECT_EQ(r.buffer[0], '\0') << path;
  }
  char out[8];
  EXPECT_EQ(PosixProfileReader()->GetString("s", "k", "ERR", out, sizeof out, nullptr), 3u);
  EXPECT_STREQ(out, "ERR");
}

TEST(PosixProfile, IsOneObjectForTheProcess) {
  EXPECT_NE(PosixProfileReader(), nullptr);
  EXPECT_EQ(PosixProfileReader(), PosixProfileReader());
}

}  // namespace
}  // namespace tamrisk
