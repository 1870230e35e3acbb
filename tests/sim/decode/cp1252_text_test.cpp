// The printer's Windows-1252 bytes as people read them (the roll file, ecfdecode) and the
// characters people type turned into those bytes (ecfsim's TEXT options).
#include <gtest/gtest.h>

#include "cp1252_text.h"
#include "tamrisk_cp1252.h"

namespace {

// A text sent in the wrong encoding must read wrong: the UTF-8 bytes of "É" print as "Ã‰".
TEST(Cp1252TextTest, DecodesEveryByteSoThatAWrongEncodingShows) {
  struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"CAF\xC9 TORRADO", "CAFÉ TORRADO"},
      {"A\xC7\xDA"
       "CAR",
       "AÇÚCAR"},
      {"CAF\xC3\x89", "CAFÃ‰"},  // "CAFÉ" sent as UTF-8
      {"\x80 \x8A\x9F \xFF", "€ ŠŸ ÿ"},
      {"\x81\x8D\x8F\x90\x9D", "<81><8D><8F><90><9D>"},  // undefined in Windows-1252
      {"LINE 1\nLINE 2\n", "LINE 1\nLINE 2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ecfsim::Cp1252ToUtf8(c.bytes), c.text) << c.text;
}

// Both directions use one table: every byte that has a character comes back as itself.
TEST(Cp1252TextTest, DecodingAgreesWithTheHeaderThatEncodes) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string text;
    const bool defined = ecfsim::AppendCp1252Letter(static_cast<unsigned char>(byte), &text);
    std::string back;
    std::string error;
    if (!defined) {
      EXPECT_TRUE(text.empty());
      continue;
    }
    ASSERT_TRUE(ecfsim::Utf8ToCp1252(text, &back, &error)) << byte << ": " << error;
    EXPECT_EQ(back, std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp1252TextTest, EncodesTypedTextOrSaysWhichCharacterCannotGo) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(ecfsim::Utf8ToCp1252("PÃO € 1\\x03", &bytes, &error));
  EXPECT_EQ(bytes, "P\xC3O \x80 1\\x03");
  EXPECT_FALSE(ecfsim::Utf8ToCp1252("KASA ŁÓDŹ", &bytes, &error));
  EXPECT_EQ(error, "character U+0141 at position 5 has no Windows-1252 byte");
  EXPECT_FALSE(ecfsim::Utf8ToCp1252("CAF\xC9", &bytes, &error));
  EXPECT_EQ(error, "byte 0xC9 at position 3 is not UTF-8");
}

}  // namespace
