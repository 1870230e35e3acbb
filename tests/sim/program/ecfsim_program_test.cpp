// The ecfsim program as a shell script or a test outside the process starts it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_options.h"
#include "sim_printer.h"
#include "test_line.h"

namespace {

// The program with a pipe on its stdin and one on its stdout; its stderr to a file when one is
// named, and its locale (LC_ALL) set when one is given.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args, const std::string& stderr_file = "",
                   const char* locale = nullptr) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      if (!stderr_file.empty()) freopen(stderr_file.c_str(), "w", stderr);
      if (locale != nullptr) setenv("LC_ALL", locale, 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv = {const_cast<char*>(ECFSIM_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ECFSIM_PROGRAM, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = fdopen(out[0], "r");
  }

  ~Program() {
    CloseStdin();
    if (pid_ > 0 && Wait(0) == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ != nullptr) fclose(stdout_);
  }

  std::string FirstLine() {
    char line[256] = {0};
    if (stdout_ == nullptr || fgets(line, sizeof line, stdout_) == nullptr) return "";
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  void CloseStdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }

  void Signal(int sig) { kill(pid_, sig); }

  static constexpr int kRunning = -1000;
  // The exit status once the program ended within timeout_ms, else kRunning.
  int Wait(int timeout_ms) {
    for (int waited = 0;; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (waited >= timeout_ms) return kRunning;
      usleep(10000);
    }
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  FILE* stdout_ = nullptr;
};

TEST(EcfsimProgramTest, PrintsDeviceAppliesOptionsRecordsAndEndsWithStdin) {
  const std::string record = simtest::TempFile("program");
  Program program(
      {"--stdin-lifetime", "--status", "00=37", "--record", record, "--silent", "01:1"});
  const std::string device = program.FirstLine();
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  {
    simtest::TestLine line(device);
    ASSERT_TRUE(line.Send("\x1b"
                          "f00"));
    EXPECT_EQ(line.Read(1), "\x25");
  }
  {
    simtest::TestLine line(device);
    ASSERT_TRUE(line.Send("\x1b"
                          "f01"));
    EXPECT_EQ(line.Read(1, 300), "");  // silent once
  }
  EXPECT_EQ(simtest::ReadFile(record), "1b663030\n1b663031\n");
  program.CloseStdin();
  EXPECT_EQ(program.Wait(10000), 0);
  unlink(record.c_str());
}

TEST(EcfsimProgramTest, EndsOnTerminationAndInterruptSignals) {
  for (int sig : {SIGTERM, SIGINT}) {
    Program program({});
    ASSERT_FALSE(program.FirstLine().empty());
    program.CloseStdin();  // without --stdin-lifetime the end of stdin does not matter
    EXPECT_EQ(program.Wait(300), Program::kRunning);
    program.Signal(sig);
    EXPECT_EQ(program.Wait(10000), 0) << sig;
  }
}

TEST(EcfsimProgramTest, RejectsUnknownOptionsAndBadValues) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--status", "00"},
      {"--status", "0x=1"},
      {"--status", "00=256"},
      {"--silent", "5"},
      {"--delay", "-1"},
      {"--partial", "31"},
      {"--record"},
      {"--state"},
      {"--state", ""},
      {"--chunks", "5"},
      {"--chunks", "0:10"},
      {"--chunks", "5:-1"},
      {"--reading-bytes", "0"},
      {"--lost-reply", "5"},
      {"--lost-reply", "05:0"},
      {"--clock-offset", "1d"},
      {"--clock-offset", "9999999999"},
      {"--web"},
      {"--web", "host:"},
      {"--web", "70000"},
      {"--web-any"},
  };
  for (const auto& args : bad) {
    ecfsim::SimPrinter printer;
    ecfsim::CliOptions options;
    std::string error;
    EXPECT_FALSE(ecfsim::ParseCommandLine(args, &printer, &options, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// A point-of-sale program tested across runs: the second run continues the first one's counters.
TEST(EcfsimProgramTest, StateFileKeepsTheFiscalMemoryAcrossRuns) {
  const std::string state = simtest::TempFile("state");
  unlink(state.c_str());  // the first run creates it
  const std::vector<std::string> receipt = {
      simtest::BuildFrame("23", {"1", "DINHEIRO"}), simtest::BuildFrame("15", {"1", "1800"}),
      simtest::BuildFrame("05", {"1", "PAO", "1,000", "2,50", "T1", "UN", "0"}),
      simtest::BuildFrame("10", {"1", "", "5,00"}), simtest::BuildFrame("09", {""})};
  for (const char* expected :
       {"002=00000000000000000000000001", "002=00000000000000000000000002"}) {
    Program program({"--stdin-lifetime", "--state", state});
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    for (const std::string& frame : receipt) {
      simtest::TestLine line(device);
      ASSERT_TRUE(line.Send(frame));
      EXPECT_EQ(line.Read(1), "!") << frame.substr(2, 2);
    }
    simtest::TestLine line(device);
    ASSERT_TRUE(line.Send(simtest::BuildFrame("04", {"002"})));
    EXPECT_EQ(line.Read(30), expected);
    program.CloseStdin();
    EXPECT_EQ(program.Wait(10000), 0);
  }
  unlink(state.c_str());
}

// One state file, one printer: a second program on it stops before it answers, and the first
// keeps the file. A later run with its clock a day on finds the day's Z report pending.
TEST(EcfsimProgramTest, StateFileIsHeldByOneProgramAndItsClockMayStartLater) {
  const std::string state = simtest::TempFile("state");
  unlink(state.c_str());
  {
    Program first({"--stdin-lifetime", "--state", state});
    const std::string device = first.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    Program second({"--stdin-lifetime", "--state", state});
    EXPECT_EQ(second.FirstLine(), "");
    EXPECT_EQ(second.Wait(10000), 1);
    for (const std::string& frame :
         {simtest::BuildFrame("23", {"1", "DINHEIRO"}), simtest::BuildFrame("15", {"1", "1800"}),
          simtest::BuildFrame("05", {"1", "PAO", "1,000", "2,50", "T1", "UN", "0"})}) {
      simtest::TestLine line(device);
      ASSERT_TRUE(line.Send(frame));
      EXPECT_EQ(line.Read(1), "!") << frame.substr(2, 2);
    }
    first.CloseStdin();
    EXPECT_EQ(first.Wait(10000), 0);
  }
  Program tomorrow({"--stdin-lifetime", "--state", state, "--clock-offset", "86400"});
  const std::string device = tomorrow.FirstLine();
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  for (const char* code : {"10", "09"}) {  // the receipt in progress may still be finished
    simtest::TestLine line(device);
    ASSERT_TRUE(line.Send(code == std::string("10") ? simtest::BuildFrame("10", {"1", "", "5,00"})
                                                    : simtest::BuildFrame("09", {""})));
    EXPECT_EQ(line.Read(1), "!") << code;
  }
  simtest::TestLine line(device);
  ASSERT_TRUE(line.Send(simtest::BuildFrame("05", {"1", "PAO", "1,000", "2,50", "T1", "UN", "0"})));
  EXPECT_EQ(line.Read(1), "T");  // Z pending
  tomorrow.CloseStdin();
  EXPECT_EQ(tomorrow.Wait(10000), 0);
  unlink(state.c_str());
}

TEST(EcfsimProgramTest, DamagedStateFileStopsTheProgramBeforeItAnswers) {
  const std::string state = simtest::TempFile("state");  // empty: not a fiscal memory
  Program program({"--stdin-lifetime", "--fiscal", "--state", state});
  EXPECT_EQ(program.FirstLine(), "");
  EXPECT_EQ(program.Wait(10000), 1);
  EXPECT_EQ(simtest::ReadFile(state), "");
  unlink(state.c_str());
}

// The page's address is the second line, after the line's own; a network address needs
// --web-any.
TEST(EcfsimProgramTest, PageAddressFollowsTheDevice) {
  {
    Program program({"--stdin-lifetime", "--web", "127.0.0.1:0"});
    EXPECT_EQ(program.FirstLine().rfind("/dev/pts/", 0), 0u);
    const std::string page = program.FirstLine();
    EXPECT_EQ(page.rfind("page: http://127.0.0.1:", 0), 0u) << page;
    const size_t token = page.find("/?token=");
    ASSERT_NE(token, std::string::npos) << page;
    EXPECT_EQ(page.size() - token - 8, 32u) << page;
    program.CloseStdin();
    EXPECT_EQ(program.Wait(10000), 0);
  }
  Program refused({"--stdin-lifetime", "--web", "0.0.0.0:0"});
  EXPECT_EQ(refused.FirstLine(), "");
  EXPECT_EQ(refused.Wait(10000), 1);
  Program allowed({"--stdin-lifetime", "--web", "0.0.0.0:0", "--web-any"});
  EXPECT_FALSE(allowed.FirstLine().empty());
  EXPECT_EQ(allowed.FirstLine().rfind("page: http://127.0.0.1:", 0), 0u);
}

// The page sets the options that change how the printer answers, all or none; the others are for
// the start alone.
TEST(EcfsimProgramTest, BehaviourOptionsApplyWhileRunningAllOrNone) {
  ecfsim::SimPrinter printer;
  std::string error;
  ASSERT_TRUE(ecfsim::ApplyBehaviourOptions({"--status", "05=70", "--silent", "00:2", "--pace"},
                                            &printer, &error))
      << error;
  ecfsim::SimPrinter::Behaviours now = printer.CurrentBehaviours();
  EXPECT_EQ(now.replies.status.at("05"), 70);
  EXPECT_EQ(now.faults.silent.at("00"), 2);
  EXPECT_TRUE(now.faults.pacing);
  for (const std::vector<std::string>& start : {std::vector<std::string>{"--fiscal"},
                                                {"--roll", "r.txt"},
                                                {"--listen", "4001"},
                                                {"--delay", "5", "--state", "s.txt"},
                                                {"--clock-offset", "60"},
                                                {"--web-any"}}) {
    EXPECT_FALSE(ecfsim::ApplyBehaviourOptions(start, &printer, &error)) << start[0];
    EXPECT_NE(error.find("is set when ecfsim starts"), std::string::npos) << error;
  }
  EXPECT_FALSE(
      ecfsim::ApplyBehaviourOptions({"--delay", "5", "--partial", "99"}, &printer, &error));
  EXPECT_EQ(printer.CurrentBehaviours().faults.delay_ms, 0);
  // A value that reads like an option is a value; the page's texts are UTF-8, and go to the
  // printer in Windows-1252.
  ASSERT_TRUE(ecfsim::ApplyBehaviourOptions({"--free-text", "--fiscal"}, &printer, &error))
      << error;
  EXPECT_EQ(printer.CurrentBehaviours().replies.free_text, "--fiscal");
  ASSERT_TRUE(ecfsim::ApplyBehaviourOptions({"--free-text", "A\xc3\x87\xc3\x9a"
                                                            "CAR"},
                                            &printer, &error))
      << error;
  EXPECT_EQ(printer.CurrentBehaviours().replies.free_text, "A\xc7\xda"
                                                           "CAR");
}

TEST(EcfsimProgramTest, TextOptionsTakeEscapes) {
  EXPECT_EQ(ecfsim::Unescape("a\\nb\\r\\t\\\\\\x03\\x4"), "a\nb\r\t\\\x03x4");
}

// A TEXT is the printer's bytes: what a UTF-8 terminal types is sent in Windows-1252, a byte
// written as \xHH as it is; bytes that are not UTF-8 (a script's $'\xC9'), and under LC_ALL=C
// any argument, go unchanged.
TEST(EcfsimProgramTest, TextOptionsAreSentInWindows1252) {
  struct {
    const char* locale;
    std::string text;
    std::string answer;
  } cases[] = {
      {"C.UTF-8", "AÇÚCAR \\x81",
       "A\xC7\xDA"
       "CAR \x81"},
      {"C.UTF-8", "CAF\xC9 \x80", "CAF\xC9 \x80"},
      {"C", "AÇÚCAR", "AÇÚCAR"},
  };
  for (const auto& c : cases) {
    Program program({"--stdin-lifetime", "--free-text", c.text}, "", c.locale);
    const std::string device = program.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    simtest::TestLine line(device);
    ASSERT_TRUE(line.Send(std::string("\x1b"
                                      "f600003") +
                          "ABC"));
    EXPECT_EQ(line.Read(100), c.answer) << c.locale;
    program.CloseStdin();
    EXPECT_EQ(program.Wait(10000), 0);
  }
  const std::string console = simtest::TempFile("console");
  Program refused({"--free-text", "ŁÓDŹ"}, console, "C.UTF-8");
  EXPECT_EQ(refused.Wait(10000), 2);
  EXPECT_EQ(simtest::ReadFile(console).rfind(
                "ecfsim: bad value for --free-text: character U+0141 at position 0 has no "
                "Windows-1252 byte (write a byte as \\xHH)\n",
                0),
            0u)
      << simtest::ReadFile(console);
  unlink(console.c_str());
}

// A sale the printer refuses because its memory could not be stored: the terminal gets only the
// status byte, so the console says which command and why, in the system's words.
TEST(EcfsimProgramTest, TheConsoleSaysWhyTheMemoryWasNotStored) {
  const std::string folder = simtest::TempFile("folder");
  unlink(folder.c_str());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string state = std::filesystem::canonical(folder).string() + "/memory.txt";
  const std::string console = simtest::TempFile("console");
  Program program({"--stdin-lifetime", "--state", state}, console);
  const std::string device = program.FirstLine();
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  std::filesystem::remove_all(folder);  // the folder gone while the printer runs
  {
    simtest::TestLine line(device);
    ASSERT_TRUE(line.Send(simtest::BuildFrame("23", {"1", "DINHEIRO"})));
    EXPECT_EQ(line.Read(1), "P");
  }
  program.CloseStdin();
  EXPECT_EQ(program.Wait(10000), 0);
  EXPECT_EQ(simtest::ReadFile(console),
            "ecfsim: ecf_FormaPagamento refused with 80 'P', the fiscal memory could not be "
            "stored: cannot create a file beside " +
                state + ": No such file or directory\n");
  unlink(console.c_str());
}

// ecfdecode shows the printer's Windows-1252 texts in the terminal's encoding: the characters
// under a UTF-8 locale, every byte above 127 as <XX> under LC_ALL=C. A description sent as UTF-8
// shows as the wrong characters it prints as; a line a Windows editor ended in CR LF still reads.
TEST(EcfdecodeProgramTest, ShowsTextsInTheTerminalsEncoding) {
  const std::string hex = simtest::TempFile("frames");
  {
    std::FILE* f = std::fopen(hex.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Raw commands ("60") of "CAF\xC9" and of the UTF-8 bytes of "CAFÉ"; then "P\xC3O" and CR.
    std::fputs("1b66363030303034434146c9\n1b66363030303035434146c389\n"
               "1b6636303030303350c34f\r\n",
               f);
    std::fclose(f);
  }
  struct {
    const char* locale;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", "ecf_Velmora \"60\" (12 bytes): \"0004\" \"CAFÉ\"\n"
                  "ecf_Velmora \"60\" (13 bytes): \"0005\" \"CAFÃ‰\"\n"
                  "ecf_Velmora \"60\" (11 bytes): \"0003\" \"PÃO\"\n"},
      {"C", "ecf_Velmora \"60\" (12 bytes): \"0004\" \"CAF<C9>\"\n"
            "ecf_Velmora \"60\" (13 bytes): \"0005\" \"CAF<C3><89>\"\n"
            "ecf_Velmora \"60\" (11 bytes): \"0003\" \"P<C3>O\"\n"},
  };
  for (const auto& c : cases) {
    const std::string command =
        std::string("LC_ALL=") + c.locale + " " + ECFDECODE_PROGRAM + " < " + hex;
    std::FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string shown;
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) shown.append(chunk, n);
    EXPECT_EQ(pclose(out), 0);
    EXPECT_EQ(shown, c.shown) << c.locale;
  }
  unlink(hex.c_str());
}

}  // namespace
