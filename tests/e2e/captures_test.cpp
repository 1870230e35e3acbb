// Captured replies end to end: readings, raw commands and CMC-7 lines from the simulated printer
// into real files, over the serial link and through the fiscal connection library stand-in.
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "e2e_fixture.h"
#include "replies.h"
#include "tamrisk.h"
#include "../text_mode.h"

namespace tamrisk::e2e {
namespace {

// Fixture on the driver's pseudo-terminal. HasFile uses stat, so a test can tell a file that was
// never made from an empty one. Content reads in binary, so CR, LF and zero bytes come back as
// written.
class Captures : public DriverOnPty {
 protected:
  void SetUp() override {
    DriverOnPty::SetUp();
    path = home + "/capture.txt";
  }
  bool HasFile(const std::string& p) const {
    struct stat info;
    return stat(p.c_str(), &info) == 0;
  }
  std::string Content(const std::string& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string File() const { return Content(path); }
  void OpenSerial() { ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK); }
  // Selects the fiscal connection library before initialising, so the driver talks through it
  // instead of the serial link.
  void OpenLibrary() {
    UseFiscalLibrary(true);
    ASSERT_EQ(ecf_InicializaDLL(device.c_str()), ECF_OK);
  }
  // The frame ecf_LeECF(mode, "1", "2", "0") sends: the bounds "1" and "2" each widened to eight
  // columns by Right, then "0".
  std::string ReadingFrame(const char* mode) {
    return Hdr("16") + mode + Right("1", 8) + Right("2", 8) + "0";
  }

  std::string path;
};

// The driver was never initialised, so all three captures give ECF_NOT_OPEN before anything
// reaches the printer or the disk.
TEST_F(Captures, ClosedDriverSendsNothingAndMakesNoFile) {
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_NOT_OPEN);
  EXPECT_EQ(ecf_Velmora("EmiteLeituraX;", path.c_str()), ECF_NOT_OPEN);
  EXPECT_EQ(ecf_LeCMC7(path.c_str()), ECF_NOT_OPEN);
  EXPECT_EQ(printer.FrameCount(), 0u);
  EXPECT_FALSE(HasFile(path));
}

TEST_F(Captures, ReadingInAnOrdinaryModeIsPrintedAndMakesNoFile) {
  OpenSerial();
  EXPECT_EQ(ecf_LeECF("1", "01122026", "14122026", "0", path.c_str()), ECF_OK);
  // Mode 1 sends the dates as given and prints the reading on the paper roll instead of capturing
  // it.
  EXPECT_EQ(printer.Frames(),
            std::vector<std::string>{Hdr("16") + "1" + "01122026" + "14122026" + "0"});
  EXPECT_FALSE(HasFile(path));
  EXPECT_NE(printer.PaperRoll().find("READING MODE 1 FROM 01122026 TO 14122026"),
            std::string::npos);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
}

TEST_F(Captures, ChunkedReadingIsCapturedWholeWithTheBytesBehindItsEtx) {
  OpenSerial();
  printer.SetChunks(7, 30);
  // The ETX in the middle must not end the capture: the file keeps "TAIL" and the closing ETX
  // after it.
  const std::string text = "LINE 1\nLINE 2\r\nEND\x03TAIL";
  printer.SetReadingText(text);
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_OK);
  EXPECT_EQ(printer.Frames(), std::vector<std::string>{ReadingFrame("4")});
  EXPECT_EQ(File(), Stored("!" + text + "\x03"));
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);  // the port was closed
}

TEST_F(Captures, MegabyteReadingArrivesByteForByte) {
  OpenSerial();
  const std::string text = ecfsim::GeneratedReading(1 << 20);
  printer.SetReadingText(text);
  EXPECT_EQ(ecf_LeECF("5", "1", "2", "0", path.c_str()), ECF_OK);
  const std::string file = File();
  // 1 for '!', plus 1,048,576 bytes of text, plus 16,384 that Stored adds, plus 1 for ETX:
  // 1,064,962 bytes.
  EXPECT_EQ(file.size(), 1u + (1u << 20) + (1u << 20) / 64 + 1u);
  // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print two megabyte strings.
  EXPECT_TRUE(file == Stored("!" + text + "\x03"));
}

// The 3 behind a zero byte is not seen: the capture ends after the one-shot timeout's idle limit.
TEST_F(Captures, OneShotTimeoutIsTheReadingsIdleLimit) {
  OpenSerial();
  // The literal is split so that "\x03" and "B" stay two characters; "\x03B" would read as one hex
  // escape.
  const std::string text("A\0\x03"
                         "B",
                         4);
  printer.SetReadingText(text);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "!" + text + "\x03");
}

TEST_F(Captures, RawCommandAndItsAnswer) {
  OpenSerial();
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_Velmora("EmiteLeituraX;", path.c_str()), ECF_OK);
  EXPECT_EQ(ecf_Velmora("", (home + "/empty.txt").c_str()), ECF_OK);
  // The four digits after the header give the command's length: 14 for "EmiteLeituraX;", 0000 for
  // the empty command.
  EXPECT_EQ(printer.Frames(),
            (std::vector<std::string>{Hdr("60") + "0014EmiteLeituraX;", Hdr("60") + "0000"}));
  // 22 = a 4-byte header + 4 length digits + 14 command bytes.
  EXPECT_EQ(printer.Frames()[0].size(), 22u);
  EXPECT_EQ(File(), "EmiteLeituraX;\r\nOK\r\n");
  EXPECT_EQ(Content(home + "/empty.txt"), "\r\nOK\r\n");
  EXPECT_NE(printer.PaperRoll().find("VELMORA EmiteLeituraX;\nX READING\n"), std::string::npos);
  // Split again so the 'f' after ESC is not read as a hex digit; the trace shows the sent frame,
  // then its RX record.
  EXPECT_NE(Trace().find("\x1b"
                         "f600014EmiteLeituraX;\r\nRX ["),
            std::string::npos);
}

TEST_F(Captures, SlowAnswerWithPausesUnderASecondIsNotCut) {
  OpenSerial();
  // Ten bytes arrive as five two-byte chunks with pauses between them; none of the pauses may end
  // the capture.
  printer.SetChunks(2, 400);
  printer.SetFreeText("0123456789");
  EXPECT_EQ(ecf_Velmora("X;", path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "0123456789");
}

TEST_F(Captures, ExistingCaptureFileIsEmptiedFirst) {
  std::ofstream(path, std::ios::binary) << "an older and much longer capture\n";
  OpenSerial();
  printer.SetFreeText("new");
  // Only "new" may remain, so the capture must truncate the older, longer file instead of writing
  // over its start.
  EXPECT_EQ(ecf_Velmora("X;", path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "new");
}

TEST_F(Captures, RawCommandTooLongSendsNothing) {
  OpenSerial();
  // 4089 bytes are one too many: 4 header + 4 length digits + 4088 make the 4096-byte frame
  // checked below.
  EXPECT_EQ(ecf_Velmora(std::string(4089, 'v').c_str(), path.c_str()), ECF_BUFFER_LIMIT);
  EXPECT_EQ(printer.FrameCount(), 0u);
  EXPECT_FALSE(HasFile(path));
  printer.SetFreeText("ok");
  EXPECT_EQ(ecf_Velmora(std::string(4088, 'v').c_str(), path.c_str()), ECF_OK);
  EXPECT_EQ(printer.Frames().back().size(), 4096u);
}

TEST_F(Captures, Cmc7StatusDecidesWhetherThereIsAFile) {
  OpenSerial();
  printer.SetCmc7Data("<00100010<0010000010>000100000001:");
  EXPECT_EQ(ecf_LeCMC7(path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "\x02<00100010<0010000010>000100000001:");
  struct Case {
    uint8_t status;
    int result;
  } cases[] = {{33, ECF_OK}, {200, 200}};
  for (const Case& c : cases) {
    std::string other = home + "/cmc7-" + std::to_string(c.status);
    printer.SetStatus("53", c.status);
    // Status 33 gives ECF_OK and status 200 is returned as is, but neither writes a file.
    EXPECT_EQ(ecf_LeCMC7(other.c_str()), c.result);
    EXPECT_FALSE(HasFile(other));
  }
  printer.SetSilent("53", 1);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_LeCMC7((home + "/silent").c_str()), ECF_REPLY_INCOMPLETE);
  EXPECT_FALSE(HasFile(home + "/silent"));
  // One frame each: the first read, the two statuses and the silent attempt.
  EXPECT_EQ(printer.FrameCount(), 4u);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
}

// A first exchange that failed on the link leaves no file; a first byte of 9 or 10 is data.
TEST_F(Captures, FailedFirstExchangeAndFirstBytesThatLookLikeFailures) {
  OpenSerial();
  printer.SetSilent("60", 1);
  ecf_ProximoTimeout("1");
  EXPECT_EQ(ecf_Velmora("X;", path.c_str()), ECF_REPLY_INCOMPLETE);
  EXPECT_FALSE(HasFile(path));

  printer.SetStatus("16", 9);
  printer.SetReadingText("R");
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_OK);
  // Status 9 ends up as the file's first byte, followed by the reading and ETX; the LF in the free
  // text below becomes CR LF.
  EXPECT_EQ(File(), "\x09R\x03");
  printer.SetFreeText("\nline\n");
  EXPECT_EQ(ecf_Velmora("X;", path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "\r\nline\r\n");
}

TEST_F(Captures, FileInAMissingFolderGives20AfterTheCommandWasSent) {
  OpenSerial();
  const std::string missing = home + "/no-such-folder/capture.txt";
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", missing.c_str()), ECF_FILE_ERROR);
  EXPECT_EQ(ecf_Velmora("X;", missing.c_str()), ECF_FILE_ERROR);
  EXPECT_EQ(ecf_LeCMC7(missing.c_str()), ECF_FILE_ERROR);
  // Each of the three commands was sent before the file failed, so the printer saw all three
  // frames.
  EXPECT_EQ(printer.FrameCount(), 3u);
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
}

// A reading of 3,000 bytes, streamed in chunks, whose file fails once the command has gone out:
// it cannot be made (a missing folder), it refuses every write (/dev/full), or it stops growing
// halfway (a file size limit). On both links the capture still reads the reading to its end and
// then gives 20, and the next command gets its own status, not a byte of the reading.
TEST_F(Captures, FailingFileStillTakesTheWholeReadingOffTheLine) {
  std::string text;
  while (text.size() < 3000) text += " linha da leitura\n";
  struct Fault {
    const char* what;
    std::string path;
    rlim_t size_limit;  // RLIM_INFINITY: none
  };
  const Fault faults[] = {
      {"missing folder", home + "/no-such-folder/capture.txt", RLIM_INFINITY},
      {"/dev/full", "/dev/full", RLIM_INFINITY},
      {"size limit", path, 1000},
  };
  // Past the size limit a write fails with EFBIG instead of ending the process.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  // Serial first; switching to the library needs the serial session finished before OpenLibrary.
  for (bool library : {false, true}) {
    if (library) {
      ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
      OpenLibrary();
    } else {
      OpenSerial();
    }
    for (const Fault& f : faults) {
      const std::string label = std::string(library ? "library, " : "serial, ") + f.what;
      printer.SetChunks(256, 20);
      printer.SetReadingText(text);
      rlimit saved{};
      getrlimit(RLIMIT_FSIZE, &saved);
      rlimit limited = saved;
      limited.rlim_cur = f.size_limit;
      // The file size limit is lowered only around the capture and restored at once, so the
      // fixture's own files are not limited.
      setrlimit(RLIMIT_FSIZE, &limited);
      const int result = ecf_LeECF("4", "1", "2", "0", f.path.c_str());
      setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_EQ(result, ECF_FILE_ERROR) << label;
      if (f.size_limit != RLIM_INFINITY) {
        // Only the size-limit fault writes to path, and the file stops at exactly the first 1000
        // bytes of what Stored gives for the reading.
        EXPECT_EQ(File().size(), 1000u) << label;
        EXPECT_EQ(File(), Stored("!" + text).substr(0, 1000)) << label;
      }
      // A clean status here shows the whole reading was taken off the line; a leftover byte would
      // have answered instead.
      EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK) << label;
    }
  }
  sigaction(SIGXFSZ, &before, nullptr);
}

// ----- Through the fiscal connection library -----

TEST_F(Captures, ReadingThroughTheLibraryPollsForTheRest) {
  const std::string log = home + "/calls.log";
  setenv("NORRIVEL_LOG", log.c_str(), 1);
  OpenLibrary();
  printer.SetChunks(5, 20);
  printer.SetReadingText("A\nB\nC");
  EXPECT_EQ(ecf_LeECF("4", "1", "2", "0", path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "!A\r\nB\r\nC\x03");
  const std::string calls = Content(log);
  // rfind at position 0 tests a prefix: the log must begin with this first call, and later polls
  // carry no request.
  EXPECT_EQ(calls.rfind("request=22 max=1 timeout=180 flag=1 answer=0 delivered=1\n", 0), 0u)
      << calls;
  EXPECT_NE(calls.find("request=null max=4095 timeout=20 flag=1 answer=0"), std::string::npos)
      << calls;
  unsetenv("NORRIVEL_LOG");
}

TEST_F(Captures, RawCommandThroughTheLibraryEndsAfterPollsBringNothing) {
  const std::string log = home + "/calls.log";
  setenv("NORRIVEL_LOG", log.c_str(), 1);
  OpenLibrary();
  ecf_LogSerial("1");
  EXPECT_EQ(ecf_Velmora("EmiteLeituraX;", path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "EmiteLeituraX;\r\nOK\r\n");
  // A poll that returns -101 with nothing delivered ends the capture normally, and the trace
  // records why.
  EXPECT_NE(Content(log).find("request=null max=4095 timeout=1 flag=1 answer=-101 delivered=0"),
            std::string::npos);
  EXPECT_NE(Trace().find("Nada recebido em 1 segundo: ProcessFiscalCmd = -101, bytes lidos = 0"),
            std::string::npos);
  unsetenv("NORRIVEL_LOG");
}

TEST_F(Captures, LibraryFailureDuringTheCaptureGives9AndKeepsWhatCame) {
  OpenLibrary();
  for (const char* failure : {"-100", "-102"}) {
    setenv("NORRIVEL_POLL", failure, 1);
    // Polls fail with each value in turn; the file keeps only "E", the single byte the first
    // exchange delivered.
    EXPECT_EQ(ecf_Velmora("EmiteLeituraX;", path.c_str()), ECF_TX_ERROR) << failure;
    EXPECT_EQ(File(), "E") << failure;
  }
  unsetenv("NORRIVEL_POLL");
}

TEST_F(Captures, Cmc7ThroughTheLibraryIsOneExchange) {
  OpenLibrary();
  printer.SetCmc7Data("<123<456>\n");
  EXPECT_EQ(ecf_LeCMC7(path.c_str()), ECF_OK);
  EXPECT_EQ(File(), "\x02<123<456>\r\n");
  printer.SetStatus("53", 200);
  // Through the library, status 200 gives -56 instead of the 200 the serial link returns, and no
  // file.
  EXPECT_EQ(ecf_LeCMC7((home + "/signed").c_str()), -56);
  EXPECT_FALSE(HasFile(home + "/signed"));
  printer.SetStatus("53", 2);
  struct Case {
    const char* variable;
    const char* value;
    int result;
  } cases[] = {{"NORRIVEL_PROCESS", "-100", ECF_TX_ERROR},
               {"NORRIVEL_PROCESS", "-101", ECF_REPLY_INCOMPLETE},
               {"NORRIVEL_SHORT", "0", ECF_REPLY_INCOMPLETE}};
  for (const Case& c : cases) {
    // Each variable makes the single exchange fail and is unset again, so the next case starts
    // without it.
    setenv(c.variable, c.value, 1);
    const std::string other = home + "/failed-" + c.value;
    EXPECT_EQ(ecf_LeCMC7(other.c_str()), c.result) << c.variable << "=" << c.value;
    EXPECT_FALSE(HasFile(other));
    unsetenv(c.variable);
  }
}

}  // namespace
}  // namespace tamrisk::e2e
