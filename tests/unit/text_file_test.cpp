// Text-mode writes: every LF stored as CR LF, every other byte unchanged, whatever the length and
// wherever the line feeds fall against the pieces the translation writes in.
#include <gtest/gtest.h>

#include "core/text_file.h"
#include "fakes.h"

namespace tamrisk::testing {
namespace {

std::string CrLf(const std::string& in) {
  std::string out;
  for (char c : in) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Lines of varied lengths, so that line feeds fall on and around every piece boundary.
std::string Lines(size_t size) {
  std::string s;
  for (size_t n = 0; s.size() < size; ++n)
    s += std::string(n % 97, static_cast<char>('A' + n % 26)) + '\n';
  s.resize(size);
  return s;
}

TEST(TextFile, EveryLineFeedBecomesCrLfAndNothingElseChanges) {
  const std::string cases[] = {
      "",
      "abc",
      "\n",
      std::string("a\r\nb\0c\x1a\n\n", 9),
      std::string(4095, '\n'),
      std::string(8191, 'x') + "\n\n",
      std::string(8192, 'x') + "\n" + std::string(10, 'y'),
      std::string(20000, 'z'),
      Lines(50000),
  };
  for (const std::string& in : cases) {
    FakePlatform os;
    const FileHandle file = os.files.OpenOrCreateForAppend("out.txt");
    ASSERT_GT(file, 0);
    EXPECT_TRUE(WriteTextMode(file, in.data(), in.size()));
    EXPECT_TRUE(os.files.files["out.txt"].data == CrLf(in)) << "input of " << in.size() << " bytes";
  }
}

TEST(TextFile, AChunkOfLineFeedsIsOneWrite) {
  FakePlatform os;
  const FileHandle file = os.files.OpenOrCreateForAppend("out.txt");
  const std::string in(4095, '\n');
  EXPECT_TRUE(WriteTextMode(file, in.data(), in.size()));
  EXPECT_EQ(os.files.appends, 1);
}

TEST(TextFile, AFailedWriteEndsTheTranslation) {
  FakePlatform os;
  const FileHandle file = os.files.OpenOrCreateForAppend("out.txt");
  os.files.capacity = 100;  // the disk fills up during the first piece
  const std::string in = Lines(50000);
  EXPECT_FALSE(WriteTextMode(file, in.data(), in.size()));
  EXPECT_EQ(os.files.appends, 1);  // nothing is written after the gap
  EXPECT_EQ(os.files.files["out.txt"].data, CrLf(in).substr(0, 100));
}

}  // namespace
}  // namespace tamrisk::testing
