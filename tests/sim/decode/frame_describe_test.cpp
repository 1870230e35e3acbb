// Frames shown field by field, as the demo prints them.
#include <gtest/gtest.h>

#include "frame_describe.h"

namespace {

// Each case pairs a frame with its expected line: the export name, the two-digit code, the byte
// count including ESC and 'f', then the fields with their padding trimmed. A one-character field
// shows a zero byte as '<00>'. A frame whose length misses its layout prints the bytes after the
// code. An unknown code prints the whole frame with ESC as <ESC>.
TEST(FrameDescribeTest, ShowsTheExportAndEachFieldTrimmed) {
  struct {
    std::string frame;
    std::string text;
  } cases[] = {
      {"\x1b"
       "f00",
       "ecf_EstadoImpressora \"00\" (4 bytes):"},
      {"\x1b"
       "f1001DINHEIRO       20,00",
       "ecf_Pagamento \"10\" (26 bytes): \"01\" \"DINHEIRO\" \"20,00\""},
      {std::string("\x1b"
                   "f02\0",
                   5),
       "ecf_LeSensor \"02\" (5 bytes): '<00>'"},
      {"\x1b"
       "f600003ABC",
       "ecf_Velmora \"60\" (11 bytes): \"0003\" \"ABC\""},
      {"\x1b"
       "f1001",
       "ecf_Pagamento \"10\" (6 bytes): length differs from the layout: 01"},
      {"\x1b"
       "f99x",
       "unknown code \"99\": <ESC>f99x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ecfsim::DescribeFrame(c.frame), c.text);
}

// Both forms of the check "34" are shown field by field: the length tells which.
TEST(FrameDescribeTest, ShowsEitherFormOfTheCheck) {
  // 132 bytes: "123,45" right-aligned in 14, "VALOR" padded to 30, then five blank fields of 20,
  // 30, 6, 15 and 17 bytes, which show as five "".
  const std::string texts = std::string(8, ' ') + "123,45" + "VALOR" + std::string(25, ' ') +
                            std::string(20 + 30 + 6 + 15 + 17, ' ');
  // Thirty digits read as fifteen two-digit fields, "05" through "60".
  const std::string numbers15 = "050712600370045020300140455260";
  // 4 + 30 + 132 + 3 = 169 bytes; the trailing " 12" is trimmed to "12".
  const std::string short_form = "\x1b"
                                 "f34" +
                                 numbers15 + texts + " 12";
  EXPECT_EQ(
      ecfsim::DescribeFrame(short_form),
      "ecf_ImprimeCheque \"34\" (169 bytes): \"05\" \"07\" \"12\" \"60\" \"03\" \"70\" \"04\" "
      "\"50\" \"20\" \"30\" \"01\" \"40\" \"45\" \"52\" \"60\" \"123,45\" \"VALOR\" \"\" \"\" "
      "\"\" \"\" \"\" \"12\"");
  // 4 + 7 + 42 + 132 + 3 + 1 = 189 bytes. This length alone selects the extended layout, which
  // reads "005" as three digits and '1' and ':' as single characters.
  const std::string extended = "\x1b"
                               "f34"
                               "005071:" +
                               std::string(42, '0') + texts + "  5" + "0";
  const std::string text = ecfsim::DescribeFrame(extended);
  const std::string head = "ecf_ImprimeCheque \"34\" (189 bytes): \"005\" \"07\" '1' ':' \"000\"";
  const std::string tail = "\"123,45\" \"VALOR\" \"\" \"\" \"\" \"\" \"\" \"5\" '0'";
  // Only the head and the tail are compared, so the fields cut from the 42 zeros in between are
  // not fixed here.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Texts as the terminal shows them: decoded from Windows-1252 (a UTF-8 terminal), or every byte
// above 127 escaped (LC_ALL=C). A description sent as UTF-8 reads wrong either way.
TEST(FrameDescribeTest, ShowsTextsDecodedOrEscaped) {
  const std::string head = "\x1b"
                           "f05"
                           "7891000100103";
  // The 17-byte description and 45 blanks fill 62 bytes before the quantity, price, "T1", "UN" and
  // "0".
  const std::string tail = std::string(62 - 17, ' ') + "  1,000" + "    12,90" + "T1" + "UN" + "0";
  struct {
    std::string description;
    ecfsim::TextStyle style;
    std::string shown;
  } cases[] = {
      {"CAF\xC9 TORRADO 500G", ecfsim::TextStyle::kUtf8, "\"CAFÉ TORRADO 500G\""},
      {"CAF\xC9 TORRADO 500G", ecfsim::TextStyle::kEscaped, "\"CAF<C9> TORRADO 500G\""},
      {"CAF\xC3\x89 TORRADO 500", ecfsim::TextStyle::kUtf8, "\"CAFÃ‰ TORRADO 500\""},
      {"CAF\xC3\x89 TORRADO 500", ecfsim::TextStyle::kEscaped, "\"CAF<C3><89> TORRADO 500\""},
  };
  for (const auto& c : cases) {
    // The UTF-8 cases drop the final "G" because É takes two bytes, so every frame keeps the same
    // length.
    ASSERT_EQ(c.description.size(), 17u);
    const std::string text = ecfsim::DescribeFrame(head + c.description + tail, c.style);
    EXPECT_NE(text.find("\"7891000100103\" " + c.shown + " \"1,000\""), std::string::npos) << text;
  }
}

// Two hex digits make one byte; an odd count or a non-hex character fails.
TEST(FrameDescribeTest, ReadsRecordedHexLines) {
  std::string bytes;
  ASSERT_TRUE(ecfsim::FromHex("1b663030", &bytes));
  EXPECT_EQ(bytes, "\x1b"
                   "f00");
  EXPECT_FALSE(ecfsim::FromHex("1b6", &bytes));
  EXPECT_FALSE(ecfsim::FromHex("zz", &bytes));
}

}  // namespace
