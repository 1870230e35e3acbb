// Frames shown field by field, as the demo prints them.
#include <gtest/gtest.h>

#include "frame_describe.h"

namespace {

// Each description gives the export and code, the frame's byte count and each field with trailing
// blanks trimmed. A zero byte shows as <00>, and a frame shorter than its layout is said to
// differ. An unknown code shows the whole frame with ESC as <ESC>.
TEST(FrameDescribeTest, ShowsTheExportAndEachFieldTrimmed) {
  struct {
    std::string frame;
    std::string text;
  } cases[] = {
      {"\x1b" "f00", "ecf_EstadoImpressora \"00\" (4 bytes):"},
      {"\x1b" "f1001DINHEIRO       20,00",
       "ecf_Pagamento \"10\" (26 bytes): \"01\" \"DINHEIRO\" \"20,00\""},
      {std::string("\x1b" "f02\0", 5), "ecf_LeSensor \"02\" (5 bytes): '<00>'"},
      {"\x1b" "f600003ABC", "ecf_Velmora \"60\" (11 bytes): \"0003\" \"ABC\""},
      {"\x1b" "f1001", "ecf_Pagamento \"10\" (6 bytes): length differs from the layout: 01"},
      {"\x1b" "f99x", "unknown code \"99\": <ESC>f99x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ecfsim::DescribeFrame(c.frame), c.text);
}

TEST(FrameDescribeTest, ReadsRecordedHexLines) {
  std::string bytes;
  ASSERT_TRUE(ecfsim::FromHex("1b663030", &bytes));
  EXPECT_EQ(bytes, "\x1b" "f00");
  // An odd count of hex digits, or a character that is not a hex digit, makes FromHex fail.
  EXPECT_FALSE(ecfsim::FromHex("1b6", &bytes));
  EXPECT_FALSE(ecfsim::FromHex("zz", &bytes));
}

}  // namespace
