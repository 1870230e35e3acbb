// The one field reader: fields at their layout's widths, the last one to the end of the frame.
#include <gtest/gtest.h>

#include <string>

#include "frame_fields.h"
#include "test_line.h"

namespace {

using simtest::BuildFrame;

TEST(FrameFieldsTest, CutsEachFieldAtItsWidthAndReadsItAsTextOrAsPaper) {
  // "10": form (2 digits), description (10), amount (10, right-aligned).
  const std::string frame = BuildFrame("10", {"1", " CASH\t ON", "10,00"});
  const ecfsim::FrameFields fields(frame);
  ASSERT_NE(fields.layout(), nullptr);
  EXPECT_EQ(ecfsim::FrameCode(frame), "10");
  EXPECT_EQ(fields.Raw(0), "01");
  EXPECT_EQ(fields.Raw(1), " CASH\t ON ");
  EXPECT_EQ(fields.Text(1), "CASH\t ON");
  EXPECT_EQ(fields.Readable(1), "CASH ON");
  EXPECT_EQ(fields.Raw(2), "     10,00");
  EXPECT_EQ(fields.Text(2), "10,00");
  EXPECT_EQ(fields.Char(0), '0');
  EXPECT_FALSE(fields.Has(3));
  EXPECT_EQ(fields.Raw(3), "");
  EXPECT_EQ(fields.Raw(-1), "");
}

TEST(FrameFieldsTest, AnEmptyCharacterIsAZeroByteAndTheLastFieldRunsToTheEnd) {
  // "16": mode (one character), from, to (8 each), and a last character field.
  const std::string reading = BuildFrame("16", {"", "1", "2", ""});
  const ecfsim::FrameFields fields(reading);
  EXPECT_EQ(fields.Raw(0), std::string(1, '\0'));
  EXPECT_EQ(fields.Char(0), '\0');
  EXPECT_EQ(fields.Text(0), "");
  EXPECT_EQ(fields.Raw(1), "       1");
  // The raw command carries text of its own length after its four digits.
  const ecfsim::FrameFields raw(std::string("\x1b"
                                            "f60") +
                                "0005" + "HELLO");
  EXPECT_EQ(raw.Raw(0), "0005");
  EXPECT_EQ(raw.Raw(1), "HELLO");
  // A frame longer than the layout it is read by: its last field takes the bytes more.
  const std::string check = BuildFrame("34", {});
  const ecfsim::FrameFields longer(check + std::string(20, 'x'), tamrisk::FindLayout("34"));
  const int last = longer.layout()->field_count - 1;
  EXPECT_EQ(longer.Raw(last).size(), longer.layout()->fields[last].width + 20u);
  EXPECT_EQ(longer.Raw(last).substr(longer.layout()->fields[last].width), std::string(20, 'x'));
}

TEST(FrameFieldsTest, AShortOrUnknownFrameHasNoFields) {
  EXPECT_EQ(ecfsim::FrameCode("\x1b"
                              "f0"),
            "");
  const ecfsim::FrameFields unknown("\x1b"
                                    "f99ABC");
  EXPECT_EQ(unknown.layout(), nullptr);
  EXPECT_EQ(unknown.Raw(0), "");
  // A frame cut short: the fields it reaches, the one it ends in cut.
  const std::string frame = BuildFrame("10", {"1", "CASH", "10,00"});
  const ecfsim::FrameFields cut(frame.substr(0, 10), tamrisk::FindLayout("10"));
  EXPECT_EQ(cut.Raw(0), "01");
  EXPECT_EQ(cut.Raw(1), "CASH");
  EXPECT_FALSE(cut.Has(2));
}

}  // namespace
