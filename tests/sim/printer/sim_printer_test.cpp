// The simulated printer over its pseudo-terminal: framing, recording and the printer's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include "replies.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

using ecfsim::SimPrinter;
using simtest::BuildFrame;
using simtest::TestLine;

// The literal is split because a hex escape takes every hex digit after it: written as one
// literal, "\x1bf00" would be read as a single escape, not ESC followed by 'f', '0', '0'.
const std::string kStatusFrame = "\x1b"
                                 "f00";
const std::string kBang = "!";

class SimPrinterTest : public ::testing::Test {
 protected:
  // Every test starts with a running printer; if Start fails, the test stops there and shows the
  // error it reported.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(printer_.Start(&error)) << error;
  }

  // One exchange on a line opened for it alone, as the driver makes them.
  std::string Exchange(const std::string& frame, size_t max = 4096, int first_ms = 3000) {
    // Each call opens its own TestLine; callers that expect silence pass a short first_ms, such as
    // 300, so an empty answer costs that wait rather than 3000 ms.
    TestLine line(printer_.device_path());
    EXPECT_TRUE(line.ok());
    EXPECT_TRUE(line.Send(frame));
    return line.Read(max, first_ms);
  }

  SimPrinter printer_;
};

TEST_F(SimPrinterTest, StatusFrameIsRecordedWholeAndAnsweredWithBang) {
  // rfind with position 0 only matches at the start, so comparing the result with 0 checks for the
  // prefix.
  EXPECT_EQ(printer_.device_path().rfind("/dev/pts/", 0), 0u) << printer_.device_path();
  EXPECT_EQ(Exchange(kStatusFrame), kBang);
  ASSERT_TRUE(printer_.WaitForFrames(1, 2000));
  EXPECT_EQ(printer_.Frames(), std::vector<std::string>{kStatusFrame});
}

// Frames of every size class, each sent on a fresh opening of the line; the line stays usable
// because the simulator keeps its own end of the slave open.
TEST_F(SimPrinterTest, FramesOfEachLengthAreTakenWhole) {
  const std::vector<std::string> frames = {
      BuildFrame("01", {}),
      BuildFrame("05", {"7891234", "COFFEE", "1,000", "3,50", "T1", "UN", "0"}),
      BuildFrame("34", {std::string(165, 'c')}),                               // short check form
      BuildFrame("34", {std::string(165, 'C')}) + std::string(19, 'e') + "0",  // extended form
      BuildFrame("50", {"1", "F16", "10,00", "F20", "x", "TEXT", "2", "3"}),   // 856 bytes
      BuildFrame("58", {std::string(357, 'k')}),
  };
  // 189 = the BuildFrame part (169 bytes) + 19 'e' + the final "0".
  ASSERT_EQ(frames[3].size(), 189u);
  for (const std::string& frame : frames) {
    EXPECT_EQ(Exchange(frame), kBang) << frame.substr(0, 4);
  }
  // All six frames are listed in order, so none was split or joined with its neighbour.
  EXPECT_EQ(printer_.Frames(), frames);
}

TEST_F(SimPrinterTest, StrayBytesAndUnknownCodesAreDroppedUntilTheNextFrame) {
  TestLine line(printer_.device_path());
  // "xy", an ESC f21 frame and a lone ESC q come before the status frame; only the status frame is
  // recorded.
  ASSERT_TRUE(line.Send("xy\x1b"
                        "f21abc\x1bq" +
                        kStatusFrame));
  // Up to 16 bytes are asked for but only "!" comes, so nothing was answered for the dropped
  // bytes.
  EXPECT_EQ(line.Read(16), kBang);
  EXPECT_EQ(printer_.Frames(), std::vector<std::string>{kStatusFrame});
}

TEST_F(SimPrinterTest, RegisterReadAnswersThirtyBytesOfData) {
  const std::string reply = Exchange(BuildFrame("04", {"5"}));
  EXPECT_EQ(reply.size(), 30u);
  EXPECT_EQ(reply, ecfsim::RegisterData("  5"));
  // 30 bytes: the register "  5", '=', then 26 digits.
  EXPECT_EQ(reply, "  5=00000000000000000000000005");

  printer_.SetRegisterData("CUSTOM");
  // The custom data is padded with spaces to 30 bytes: 6 + 24.
  EXPECT_EQ(Exchange(BuildFrame("04", {"5"})), "CUSTOM" + std::string(24, ' '));
}

TEST_F(SimPrinterTest, PartialReplySendsOnlyKBytesOfTheRegister) {
  printer_.SetPartialReply(12);
  EXPECT_EQ(Exchange(BuildFrame("04", {"7"})), ecfsim::RegisterData("  7").substr(0, 12));
  printer_.SetPartialReply(0);
  // With 0, nothing at all is sent, so a 400 ms read of up to 30 bytes gets nothing.
  EXPECT_EQ(Exchange(BuildFrame("04", {"7"}), 30, 400), "");
}

TEST_F(SimPrinterTest, RawCommandCarriesItsLengthAndGetsFreeText) {
  // The four digits after the code give the text's length: "EmiteLeituraX;" is 14 bytes.
  const std::string frame = std::string("\x1b"
                                        "f60") +
                            "0014" + "EmiteLeituraX;";
  EXPECT_EQ(Exchange(frame), ecfsim::EchoText("EmiteLeituraX;"));
  EXPECT_EQ(Exchange("\x1b"
                     "f600000"),
            ecfsim::EchoText(""));
  // Once free text is set, it is sent in place of the echo.
  printer_.SetFreeText("LINE 1\r\nLINE 2\r\n");
  EXPECT_EQ(Exchange(frame), "LINE 1\r\nLINE 2\r\n");
  EXPECT_EQ(printer_.Frames(), (std::vector<std::string>{frame,
                                                         "\x1b"
                                                         "f600000",
                                                         frame}));
}

TEST_F(SimPrinterTest, ReadingInStreamModesEndsWithEtx) {
  printer_.SetReadingText("A\r\nB");
  for (char mode : {'4', '5', '6', '7'}) {
    // In modes 4 to 7 the answer is '!', then the reading text, then ETX (0x03).
    EXPECT_EQ(Exchange(BuildFrame("16", {std::string(1, mode), "1", "2", "0"})), "!A\r\nB\x03")
        << mode;
  }
  // Other modes are ordinary commands.
  EXPECT_EQ(Exchange(BuildFrame("16", {"1", "1", "2", "0"})), kBang);
}

TEST_F(SimPrinterTest, ChunkedAnswerArrivesWholeAndInOrder) {
  printer_.SetChunks(3, 50);
  printer_.SetFreeText("ABCDEFGHIJ");
  // Whatever SetChunks(3, 50) does to the sending, the read still gets all ten bytes in order, and
  // so it does after SetChunks(0, 0).
  EXPECT_EQ(Exchange("\x1b"
                     "f600001X"),
            "ABCDEFGHIJ");
  printer_.SetChunks(0, 0);
  EXPECT_EQ(Exchange("\x1b"
                     "f600001X"),
            "ABCDEFGHIJ");
}

TEST(GeneratedReadingTest, LinesOfSixtyFourBytesWithoutZeroOrEtx) {
  // 6410 bytes: 100 lines of 63 bytes plus '\n' each, then 10 bytes with no line feed.
  const std::string text = ecfsim::GeneratedReading(64 * 100 + 10);
  ASSERT_EQ(text.size(), 64u * 100 + 10);
  size_t line_feeds = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_NE(text[i], '\0');
    EXPECT_NE(text[i], '\x03');
    if (text[i] == '\n') {
      ++line_feeds;
      EXPECT_EQ(i % 64, 63u) << i;
    }
  }
  EXPECT_EQ(line_feeds, 100u);
}

TEST_F(SimPrinterTest, Cmc7ReadSendsStatusTwoThenDataOrAPlainStatus) {
  printer_.SetCmc7Data("<12345678<");
  EXPECT_EQ(Exchange("\x1b"
                     "f53"),
            "\x02<12345678<");
  // 33 is the byte '!', so a plain status for "53" reads the same as kBang.
  printer_.SetStatus("53", 33);
  EXPECT_EQ(Exchange("\x1b"
                     "f53"),
            kBang);
}

TEST_F(SimPrinterTest, StatusByteIsSetPerCode) {
  printer_.SetStatus("05", 0x25);
  EXPECT_EQ(Exchange(BuildFrame("05", {"1", "X", "1", "1", "T1", "UN", "0"})), "\x25");
  // The status set for "05" does not change the answer to "00".
  EXPECT_EQ(Exchange(kStatusFrame), kBang);
}

TEST_F(SimPrinterTest, SilenceForTheNextFramesOfACodeOnly) {
  printer_.SetSilent("00", 2);
  EXPECT_EQ(Exchange(kStatusFrame, 1, 300), "");
  EXPECT_EQ(Exchange(BuildFrame("01", {})), kBang);  // other codes still answered
  EXPECT_EQ(Exchange(kStatusFrame, 1, 300), "");
  EXPECT_EQ(Exchange(kStatusFrame), kBang);
  // Four frames went in and two were answered, so the count includes the silent ones.
  EXPECT_EQ(printer_.FrameCount(), 4u);  // silent frames are still recorded

  // With no count, "00" stays silent until it is set to 0 again.
  printer_.SetSilent("00");  // for good
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Exchange(kStatusFrame, 1, 200), "");
  printer_.SetSilent("00", 0);
  EXPECT_EQ(Exchange(kStatusFrame), kBang);
}

TEST_F(SimPrinterTest, DelayHoldsTheAnswerBack) {
  printer_.SetDelay(600);
  TestLine line(printer_.device_path());
  ASSERT_TRUE(line.Send(kStatusFrame));
  // 150 ms is well under the 600 ms delay; the second read waits up to 5000 ms.
  EXPECT_EQ(line.Read(1, 150), "");      // far less than the delay: nothing yet
  EXPECT_EQ(line.Read(1, 5000), kBang);  // and then the answer
}

TEST_F(SimPrinterTest, PacingStillDeliversTheWholeAnswer) {
  printer_.SetPacing(true);
  // The clock starts before the line is opened, so the measured time covers the whole exchange.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Exchange(BuildFrame("04", {"1"})), ecfsim::RegisterData("  1"));
  // 7 bytes in and 30 out at about 1 ms each: it cannot be quicker than that.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(35));
}

TEST_F(SimPrinterTest, HangUpClosesTheLineAfterTheFrame) {
  printer_.SetHangUpAfter(2);
  EXPECT_EQ(Exchange(kStatusFrame), kBang);
  // With SetHangUpAfter(2), this is the second frame: it is recorded, then the line is hung up.
  TestLine line(printer_.device_path());
  ASSERT_TRUE(line.Send(BuildFrame("01", {})));
  EXPECT_TRUE(line.HungUp(3000));
  EXPECT_EQ(printer_.FrameCount(), 2u);
  // Polls for up to 100 × 20 ms = 2 s.
  for (int i = 0; i < 100 && !printer_.line_gone(); ++i) usleep(20000);
  EXPECT_TRUE(printer_.line_gone());
  EXPECT_FALSE(TestLine(printer_.device_path()).ok());  // the device is gone
}

TEST_F(SimPrinterTest, RecordFileGetsOneHexLinePerFrame) {
  const std::string path = simtest::TempFile("record");
  ASSERT_TRUE(printer_.SetRecordFile(path));
  // The silent status frame is still written to the file, as the first line.
  printer_.SetSilent("00");
  Exchange(kStatusFrame, 1, 100);
  Exchange(BuildFrame("03", {"5"}));
  ASSERT_TRUE(printer_.WaitForFrames(2, 2000));
  // One line of hex per frame: first kStatusFrame, then the "03" frame.
  EXPECT_EQ(simtest::ReadFile(path), "1b663030\n1b6630333035\n");
  unlink(path.c_str());
}

TEST_F(SimPrinterTest, WaitForFramesTimesOutWhenNothingComes) {
  // Nothing is sent, so the wait ends after 50 ms and reports false.
  EXPECT_FALSE(printer_.WaitForFrames(1, 50));
}

}  // namespace
