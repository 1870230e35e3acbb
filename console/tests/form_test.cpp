// The form logic against a fake view and a fake driver library: what the user sees, which driver
// functions are called in which order, and the state left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "form.h"
#include "tamrisk.h"
#include "test_support.h"
#include "texts.h"

namespace velmora {
namespace {

// Everything that happened, in order: the view's events and the driver library's calls.
std::vector<std::string> g_log;

// How the fake driver library behaves.
struct FakeDriver {
  // False makes Load return null, as a library that cannot be found would.
  bool loadable = true;
  // Lookups of these names return null, so Lookup's missing-function path runs.
  std::set<std::string> missing;  // functions the library lacks
  int open_result = ECF_OK;
  int command_result = ECF_OK;
  // False leaves no reply file, so ReadReply's fopen fails.
  bool write_reply = true;  // ecf_Velmora writes the reply file
  std::string reply = "EmiteLeituraX;\r\nOK\r\n";
};
// Shared by the fake exports and the fake loader, which are free functions and a fixture member
// with no other link; each test and each case resets it.
FakeDriver g_driver;

int TAMRISK_CALL FakeFinaliza() {
  g_log.push_back("ecf_FinalizaDLL");
  return ECF_OK;
}
int TAMRISK_CALL FakeInicializa(const char* device) {
  g_log.push_back(std::string("ecf_InicializaDLL(") + device + ")");
  return g_driver.open_result;
}
int TAMRISK_CALL FakeProximoTimeout(const char* seconds) {
  g_log.push_back(std::string("ecf_ProximoTimeout(") + seconds + ")");
  return 0;
}
// Writes the reply to the path it is given, which is relative to the test's temporary directory,
// before returning the chosen result; ReadReply then reads back exactly these bytes.
int TAMRISK_CALL FakeVelmora(const char* command, const char* path) {
  g_log.push_back(std::string("ecf_Velmora(") + command + "," + path + ")");
  if (g_driver.write_reply) {
    std::FILE* f = std::fopen(path, "wb");
    std::fwrite(g_driver.reply.data(), 1, g_driver.reply.size(), f);
    std::fclose(f);
  }
  return g_driver.command_result;
}

// Only its address is used, as the handle Load returns and Symbol and Free check.
char g_module;  // the address stands for the loaded library

class FakeLoader : public tamrisk::ModuleLoader {
 public:
  void* Load(const char* name) override {
    g_log.push_back(std::string("load ") + name);
    if (!g_driver.loadable) return nullptr;
    ++loaded;
    return &g_module;
  }
  // Each lookup checks that the form passes the handle from Load and that exactly one load is
  // outstanding, so a lookup after an unload or a double load fails the test.
  void* Symbol(void* module, const char* name) override {
    EXPECT_EQ(module, &g_module);
    EXPECT_EQ(loaded, 1) << "a function looked up while the library is not loaded";
    if (g_driver.missing.count(name) != 0) return nullptr;
    const std::string n = name;
    if (n == "ecf_FinalizaDLL") return reinterpret_cast<void*>(&FakeFinaliza);
    if (n == "ecf_InicializaDLL") return reinterpret_cast<void*>(&FakeInicializa);
    if (n == "ecf_ProximoTimeout") return reinterpret_cast<void*>(&FakeProximoTimeout);
    if (n == "ecf_Velmora") return reinterpret_cast<void*>(&FakeVelmora);
    return nullptr;
  }
  // Counted down so a case can check that every load was freed.
  void Free(void* module) override {
    EXPECT_EQ(module, &g_module);
    g_log.push_back("free");
    --loaded;
  }
  int loaded = 0;  // loads not yet freed
};

// The entries start as "old entry" so a case can tell whether the list was cleared, replaced or
// left alone.
class FakeView : public View {
 public:
  std::string command = kDefaultCommand;
  std::string device = kDefaultDevice;
  std::string timeout = kDefaultTimeout;
  std::string status;
  std::vector<std::string> entries{"old entry"};
  bool closed = false;

  std::string CommandText() override { return command; }
  std::string DeviceText() override { return device; }
  std::string TimeoutText() override { return timeout; }
  void SetStatus(const char* caption) override {
    status = caption;
    g_log.push_back(std::string("status \"") + caption + "\"");
  }
  void RepaintStatus() override { g_log.push_back("repaint status"); }
  void ClearEntries() override {
    entries.clear();
    g_log.push_back("clear list");
  }
  void RepaintEntries() override { g_log.push_back("repaint list"); }
  void SetEntries(const std::vector<std::string>& lines) override {
    entries = lines;
    std::string joined;
    for (const std::string& line : lines) joined += "[" + line + "]";
    g_log.push_back("list " + joined);
  }
  void ShowError(const char* text, const char* title) override {
    g_log.push_back(std::string("box ") + title + ": " + text);
  }
  void ShowReadError(const char* path, int error_number) override {
    g_log.push_back(std::string("read error ") + path + " " + std::to_string(error_number));
  }
  void CloseForm() override {
    closed = true;
    g_log.push_back("close");
  }
};

// The calls of a Send up to the command, on COM1 with the timeout 10.
const std::vector<std::string> kOpen = {"ecf_FinalizaDLL", "ecf_InicializaDLL(COM1)"};
// The view's calls made once the driver is open, before the timeout is set.
const std::vector<std::string> kSending = {"status \"Enviando...\"", "repaint status", "clear list",
                                           "repaint list"};
const char kCommandCall[] = "ecf_Velmora(EmiteLeituraX;,Velmora.txt)";

// Concatenates the expected log pieces in order.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An error box as FakeView logs it, with the title the form passes to ShowError.
std::string Box(const std::string& text) { return "box Erro: " + text; }

class FormTest : public ::testing::Test {
 protected:
  // Changes into a fresh temporary directory because the form reads and the fake writes the reply
  // file by a relative name; TearDown changes back.
  void SetUp() override {
    g_log.clear();
    g_driver = FakeDriver();
    ASSERT_FALSE(dir_.path().empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    // The reply file is relative to the current directory.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(old_cwd_.c_str()), 0); }

  // Runs the handler and returns what it did, clearing the log for the next step.
  std::vector<std::string> Send() {
    g_log.clear();
    form.btEnviarClick();
    return g_log;
  }
  std::vector<std::string> Exit() {
    g_log.clear();
    form.btSairClick();
    return g_log;
  }
  bool Loaded() const { return form.DriverHandle != nullptr; }

  // Declared before the form and the view, so it exists before SetUp uses its path.
  tamrisk::TempDir dir_{"velmora-form-"};
  std::string old_cwd_;
  FakeView view;
  FakeLoader loader;
  TfrmVelmora form{&view, &loader, "Tamrisk.dll"};
};

// One Send in each situation: the calls and boxes in order, and the state left behind.
TEST_F(FormTest, SendInEachSituation) {
  struct Case {
    const char* name;
    void (*setup)(FakeDriver*);
    std::vector<std::string> log;
    bool loaded_after;
    const char* status_after;
    std::vector<std::string> entries_after;
  };
  const std::string reply_call = kCommandCall;
  // Each case gives its driver setup, the exact log of one Send, and the handle, status and list
  // left after it.
  const Case cases[] = {
      {"reply listed line by line, status cleared",
       [](FakeDriver*) {},
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_ProximoTimeout(10)", reply_call, "list [EmiteLeituraX;][OK]", "status \"\""}}),
       true,
       "",
       {"EmiteLeituraX;", "OK"}},
      {"library cannot be loaded",
       [](FakeDriver* d) { d->loadable = false; },
       {"load Tamrisk.dll", Box(kLibraryLoadFailed)},
       false,
       "",
       {"old entry"}},
      {"port cannot be opened: driver finalised, library unloaded",
       [](FakeDriver* d) { d->open_result = ECF_PORT_OPEN_FAILED; },
       Join({{"load Tamrisk.dll"}, kOpen, {"ecf_FinalizaDLL", "free", Box(kPortFailed)}}),
       false,
       "",
       {"old entry"}},
      {"command fails with 9: its number in the box, driver left open",
       [](FakeDriver* d) { d->command_result = ECF_TX_ERROR; },
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_ProximoTimeout(10)", reply_call, Box("Erro '9' ao executar o comando!")}}),
       true,
       "Enviando...",
       {}},
      {"a printer status other than 33 is a failure too",
       [](FakeDriver* d) { d->command_result = 21; },
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_ProximoTimeout(10)", reply_call, Box("Erro '21' ao executar o comando!")}}),
       true,
       "Enviando...",
       {}},
      {"reply file cannot be read",
       [](FakeDriver* d) { d->write_reply = false; },
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_ProximoTimeout(10)", reply_call, "read error Velmora.txt 2"}}),
       true,
       "Enviando...",
       {}},
      {"empty reply file: empty list",
       [](FakeDriver* d) { d->reply = ""; },
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_ProximoTimeout(10)", reply_call, "list ", "status \"\""}}),
       true,
       "",
       {}},
  };
  // All cases share one fixture, so the state a previous case left is reset here; the handle and
  // load count are zeroed directly, without freeing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_driver = FakeDriver();
    c.setup(&g_driver);
    view.status.clear();
    view.entries = {"old entry"};
    // Removed so a reply file from an earlier case cannot satisfy the read in the case that writes
    // none; the read error then carries errno 2 (ENOENT).
    std::remove(kReplyFile);
    form.DriverHandle = nullptr;
    loader.loaded = 0;

    EXPECT_EQ(Send(), c.log);
    EXPECT_EQ(Loaded(), c.loaded_after);
    EXPECT_EQ(loader.loaded, c.loaded_after ? 1 : 0);
    EXPECT_EQ(view.status, c.status_after);
    EXPECT_EQ(view.entries, c.entries_after);
  }
}

// A library without one of the four functions: the missing name is reported, the Send stops, the
// driver is closed as far as the library allows and the library is unloaded.
TEST_F(FormTest, MissingFunctionIsNamedAndTheSendStops) {
  // The box text the form builds from the missing function's name and the library name.
  auto missing = [](const char* name) {
    return Box(std::string("Fun\xE7\xE3o '") + name + "' n\xE3o encontrada na 'Tamrisk.dll'!");
  };
  struct Case {
    const char* function;
    std::vector<std::string> log;
    const char* status_after;
  };
  // Missing ecf_InicializaDLL calls finalise twice: once from the close AbreDriver does before
  // every open, and once from Lookup, which finalises when a function other than finalise is
  // missing. Missing ecf_FinalizaDLL fails on that first close, so only the unload and the box
  // follow.
  const Case cases[] = {
      {"ecf_FinalizaDLL", {"load Tamrisk.dll", "free", missing("ecf_FinalizaDLL")}, ""},
      {"ecf_InicializaDLL",
       {"load Tamrisk.dll", "ecf_FinalizaDLL", "ecf_FinalizaDLL", "free",
        missing("ecf_InicializaDLL")},
       ""},
      {"ecf_ProximoTimeout",
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_FinalizaDLL", "free", missing("ecf_ProximoTimeout")}}),
       "Enviando..."},
      {"ecf_Velmora",
       Join({{"load Tamrisk.dll"},
             kOpen,
             kSending,
             {"ecf_ProximoTimeout(10)", "ecf_FinalizaDLL", "free", missing("ecf_Velmora")}}),
       "Enviando..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    g_driver = FakeDriver();
    g_driver.missing = {c.function};
    view.status.clear();
    form.DriverHandle = nullptr;
    loader.loaded = 0;

    EXPECT_EQ(Send(), c.log);
    EXPECT_FALSE(Loaded());
    EXPECT_EQ(loader.loaded, 0);
    EXPECT_EQ(view.status, c.status_after);
  }
}

// With no handle, FechaDriver returns at once without touching the loader.
TEST_F(FormTest, ExitBeforeAnySendOnlyClosesTheWindow) {
  EXPECT_EQ(Exit(), (std::vector<std::string>{"close"}));
  EXPECT_TRUE(view.closed);
}

TEST_F(FormTest, ExitAfterASendFinalisesAndUnloads) {
  Send();
  EXPECT_EQ(Exit(), (std::vector<std::string>{"ecf_FinalizaDLL", "free", "close"}));
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(loader.loaded, 0);
}

// btSairClick ignores FechaDriver's result, so the form closes even after the missing-function
// box; Lookup has already unloaded the library.
TEST_F(FormTest, ExitWithoutFinalizaStillUnloadsAndCloses) {
  Send();
  g_driver.missing = {"ecf_FinalizaDLL"};
  EXPECT_EQ(Exit(),
            (std::vector<std::string>{
                "free", Box("Fun\xE7\xE3o 'ecf_FinalizaDLL' n\xE3o encontrada na 'Tamrisk.dll'!"),
                "close"}));
  EXPECT_FALSE(Loaded());
}

// An empty timeout must still reach ecf_ProximoTimeout, as an empty text and not a skipped call.
TEST_F(FormTest, EmptyTimeoutIsPassedAsAnEmptyText) {
  view.timeout = "";
  const auto log = Send();
  EXPECT_NE(std::find(log.begin(), log.end(), "ecf_ProximoTimeout()"), log.end());
}

TEST_F(FormTest, TypedDeviceAndCommandArePassedAsTyped) {
  view.device = "COM12";
  view.command = "LeituraMemoriaFiscal;";
  const auto log = Send();
  EXPECT_NE(std::find(log.begin(), log.end(), "ecf_InicializaDLL(COM12)"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "ecf_Velmora(LeituraMemoriaFiscal;,Velmora.txt)"),
            log.end());
}

// After a failed open the handle is null, so the next Send begins with a new load.
TEST_F(FormTest, FailedOpenUnloadsAndTheNextSendLoadsAgain) {
  g_driver.open_result = ECF_PORT_OPEN_FAILED;
  Send();
  EXPECT_FALSE(Loaded());
  g_driver.open_result = ECF_OK;
  const auto log = Send();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "load Tamrisk.dll");
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(view.entries, (std::vector<std::string>{"EmiteLeituraX;", "OK"}));
}

// A failed load leaves the handle null, so the next Send tries Load again.
TEST_F(FormTest, FailedLoadIsTriedAgainAtTheNextSend) {
  g_driver.loadable = false;
  Send();
  g_driver.loadable = true;
  const auto log = Send();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "load Tamrisk.dll");
  EXPECT_TRUE(Loaded());
}

// The library stays loaded between Sends; each Send closes and opens the driver again, on the
// port shown at that moment.
TEST_F(FormTest, SecondSendReopensTheDriverWithoutLoadingAgain) {
  // The first Send loads the library; the second must reuse it, finalise and open on COM2, with no
  // second load.
  Send();
  view.device = "COM2";
  g_driver.reply = "second\n";
  EXPECT_EQ(Send(),
            Join({{"ecf_FinalizaDLL", "ecf_InicializaDLL(COM2)"},
                  kSending,
                  {"ecf_ProximoTimeout(10)", kCommandCall, "list [second]", "status \"\""}}));
  EXPECT_EQ(loader.loaded, 1);
}

// A Send after a failed command replaces the status and the list again.
TEST_F(FormTest, SendAfterAFailedCommandListsTheNewReply) {
  // A failed command leaves "Enviando..." shown; the next successful Send must clear it and fill
  // the list.
  g_driver.command_result = ECF_REPLY_INCOMPLETE;
  Send();
  EXPECT_EQ(view.status, "Enviando...");
  g_driver.command_result = ECF_OK;
  Send();
  EXPECT_EQ(view.status, "");
  EXPECT_EQ(view.entries, (std::vector<std::string>{"EmiteLeituraX;", "OK"}));
}

// Lines end at CR, LF or CR LF, as the list loads a file; a final line end adds no entry.
TEST(SplitLinesTest, LineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // "one\n\rtwo" yields an empty middle entry because a CR after an LF is a line end of its own.
  // The last case keeps a NUL, byte 26 and a high byte, since SplitLines splits only at CR and LF.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\n\r\ntwo", {"one", "", "two"}},
      {"one\n\rtwo", {"one", "", "two"}},
      {"\r\n", {""}},
      {std::string("a\0b\x1a\xe3\n", 6), {std::string("a\0b\x1a\xe3", 5)}},
  };
  for (const Case& c : cases) {
    // Printed escaped, so a failing case shows its control bytes.
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(SplitLines(c.text), c.lines);
  }
}

// A reply longer than one read chunk comes back whole.
TEST_F(FormTest, LongReplyIsListedWhole) {
  // A thousand lines of 28 to 30 bytes each make at least 28,000 bytes, so ReadReply's loop
  // appends several 4096-byte chunks.
  std::string reply;
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    lines.push_back("line " + std::to_string(i) + std::string(20, 'x'));
    reply += lines.back() + "\r\n";
  }
  g_driver.reply = reply;
  Send();
  EXPECT_EQ(view.entries, lines);
}

}  // namespace
}  // namespace velmora
