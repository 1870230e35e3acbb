// The stored trace switch: keys, reads, stores and closes over the settings store, every failure
// reported with its label and the system's text, and the switch at open and close.
#include <gtest/gtest.h>

#include "core/driver_state.h"
#include "core/registry_settings.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

using Calls = std::vector<std::string>;

// Expected start of the trace file that the first event of a test creates. Tests that compare the
// whole trace put it in front, and tests that only search for text do not depend on it.
const char kHeader[] = "Inicio LOG: Mon Dec 14 10:20:30 2026\r\n\r\n\r\n";
// Closes run in the reverse order of kOpenAll, the version key first and the root last, so each
// key is closed before its parent. Every successful access is expected to end with exactly this
// tail.
const Calls kCloseAll = {"CloseKey V4.00", "CloseKey Ferrolux 32 bits", "CloseKey Corvantis",
                         "CloseKey Software", "CloseRoot"};

// Takes a by value, so the caller's list stays untouched, and returns a followed by b. The
// expected call sequences are built from fixed pieces this way.
Calls Join(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The root is opened, then one key is created at each level inside the previous one. The closes
// case shows the create calls happen even when the value already exists, so the open sequence is
// the same on first and later runs.
const Calls kOpenAll = {"OpenSoftware", "CreateKey Corvantis", "CreateKey Ferrolux 32 bits",
                        "CreateKey V4.00"};

// Each test gets its own FakePlatform. The trace is read back as the file Mon.log from the fake
// file system, so Has checks what the driver actually wrote there.
class RegistrySettings : public ::testing::Test {
 protected:
  FakePlatform os;
  std::string Trace() { return os.files.Read("Mon.log"); }
  bool Has(const std::string& text) { return Trace().find(text) != std::string::npos; }

  // The switch's value as the driver accesses it, in the given mode.
  bool Access(char* buffer, int size, int mode, const char* default_text = "0") {
    // Fixes the group, application, version and value names the driver uses for its trace switch,
    // so tests vary only the buffer, the size, the mode and the default. The default is what gets
    // stored when a read finds no usable value.
    return AccessRegistrySetting("Corvantis", "Ferrolux 32 bits", "V4.00", "Gerar Log", buffer,
                                 default_text, size, mode);
  }
};

TEST_F(RegistrySettings, FirstRunCreatesTheKeysReportsTheMissingValueAndStoresOff) {
  ecf_LogSerial("1");  // overridden by the stored switch
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_FALSE(State().trace_on);
  // Switch() gives the stored bytes. std::string("0", 2) is the character and its zero, so the
  // default is stored with its zero included.
  EXPECT_EQ(os.settings.Switch(), std::string("0", 2));
  // The missing value makes the read fall back to the default and write it, hence QueryValue then
  // SetValue between the opens and the closes.
  EXPECT_EQ(os.settings.calls, Join(Join(kOpenAll, {"QueryValue", "SetValue"}), kCloseAll));
  // A count of zero means every key opened during the access was closed again.
  EXPECT_EQ(os.settings.OpenCount(), 0u);
  // Key creations appear only because the keys did not exist yet. The missing value is reported as
  // code 2 with the system text, and the default store follows it.
  EXPECT_EQ(Trace(), std::string(kHeader) +
                         "\r\nCriada Chave Registry: [Corvantis]"
                         "\r\nCriada Chave Registry: [Ferrolux 32 bits]"
                         "\r\nCriada Chave Registry: [V4.00]"
                         "\r\nErro de Acesso ao Registry [2]: RegQueryValueEx [Gerar Log]"
                         "\r\nText of error 2.\r\r\n"
                         "\r\nAtualizada Entrada Registry: [Gerar Log=0]");
}

// A stored "1" turns tracing on at open although no runtime switch was set. At close, the switch
// as it stands then is written back.
TEST_F(RegistrySettings, StoredOnIsReadAtOpenAndTheSwitchOfTheRunStoredAtClose) {
  os.StoreSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_TRUE(State().trace_on);
  // The read event comes right before the open's own trace line, so the stored switch is applied
  // before the open traces anything.
  EXPECT_TRUE(Has("\r\nLeitura Entrada Registry: [Gerar Log=1]\r\necf_InicializaDLL ["));
  EXPECT_FALSE(Has("Criada Chave"));
  EXPECT_FALSE(Has("Atualizada"));  // a value read is not stored again

  ecf_LogSerial("0");
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(os.settings.Switch(), std::string("0", 2));
  // Tracing was turned off during the run, yet the store event is still written after the device
  // line.
  EXPECT_TRUE(Has("Dispositivo COM5\r\nAtualizada Entrada Registry: [Gerar Log=0]"));
}

// A value set during a run is stored at close and wins at the next open over a later ecf_LogSerial
// call. The fake store in os outlives the driver state reset below.
TEST_F(RegistrySettings, SwitchSurvivesACloseAndANewProcess) {
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  ecf_LogSerial("1");
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(os.settings.Switch(), std::string("1", 2));
  ecf_LogSerial("0");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_TRUE(State().trace_on);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  ResetDriverStateForTesting();  // the library loaded afresh: only the store remembers
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_TRUE(State().trace_on);
}

// One stored value and the switch and bytes expected after the open reads it.
struct StoredCase {
  const char* name;
  std::string bytes;  // as stored, the zero included where there is one
  bool on;
  std::string after;  // the stored bytes after the open
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredText : public RegistrySettings, public ::testing::WithParamInterface<StoredCase> {};

// The runtime switch is set to the opposite of the expected result, so only the stored bytes can
// produce c.on. c.after shows whether the open rewrote the value.
TEST_P(StoredText, DecidesTheSwitchAtOpen) {
  const StoredCase& c = GetParam();
  os.settings.SetSwitchBytes(c.bytes);
  ecf_LogSerial(c.on ? "0" : "1");  // the opposite, so that the stored text must decide
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(State().trace_on, c.on);
  EXPECT_EQ(os.settings.Switch(), c.after);
}

const std::string kNine = "123456789";

// In every case here, tracing is on exactly when the first stored byte is '1': "10", "1x" and
// "123456789" turn it on, while " 1", "x", the empty text and "0" do not. A value the read accepts
// stays as stored. unterminated_full is ten bytes and fits the 10-byte buffer only by losing its
// last character, yet it is neither reported nor rewritten, unlike ten_too_long, whose eleven
// bytes give code 234.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredText,
    ::testing::Values(StoredCase{"one", std::string("1", 2), true, std::string("1", 2)},
                      StoredCase{"ten", std::string("10", 3), true, std::string("10", 3)},
                      StoredCase{"one_x", std::string("1x", 3), true, std::string("1x", 3)},
                      StoredCase{"zero", std::string("0", 2), false, std::string("0", 2)},
                      StoredCase{"empty", std::string("", 1), false, std::string("", 1)},
                      StoredCase{"x", std::string("x", 2), false, std::string("x", 2)},
                      StoredCase{"blank_one", std::string(" 1", 3), false, std::string(" 1", 3)},
                      // Nine characters and the zero fill the 10-byte buffer exactly.
                      StoredCase{"nine_fit", kNine + '\0', true, kNine + '\0'},
                      // Ten and the zero do not (code 234): replaced by "0".
                      StoredCase{"ten_too_long", kNine + "0" + '\0', false, std::string("0", 2)},
                      // Data stored without its zero is read as text all the same.
                      StoredCase{"unterminated_one", "1", true, "1"},
                      StoredCase{"unterminated_full", "1234567890", true, "1234567890"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// The eleven stored bytes exceed the 10-byte buffer, so the query fails with 234. The failure is
// reported, the default "0" goes into the buffer and is stored, and the access still returns true.
TEST_F(RegistrySettings, ValueTooLongIsReportedWithCode234AndReplaced) {
  os.settings.SetSwitchBytes(kNine + "0" + '\0');
  char buffer[10];
  EXPECT_TRUE(Access(buffer, sizeof(buffer), kSettingRead));
  EXPECT_STREQ(buffer, "0");
  EXPECT_TRUE(Has("\r\nErro de Acesso ao Registry [234]: RegQueryValueEx [Gerar Log]\r\n"
                  "Text of error 234.\r\r\n\r\nAtualizada Entrada Registry: [Gerar Log=0]"));
}

// Ten bytes without a zero, read into size 10: the last byte gives way to the zero, leaving the
// first nine characters. buffer[10] staying 'Z' shows nothing is written past the given size.
TEST_F(RegistrySettings, UnterminatedValueIsCutInsideTheBuffer) {
  os.settings.SetSwitchBytes("1234567890");
  char buffer[11];
  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_TRUE(Access(buffer, 10, kSettingRead));
  EXPECT_STREQ(buffer, "123456789");
  EXPECT_EQ(buffer[10], 'Z');
  EXPECT_TRUE(Has("Leitura Entrada Registry: [Gerar Log=123456789]"));
}

// With size 4, the default "123456" is cut to three characters and a zero, and that cut text is
// what gets stored, four bytes with the zero.
TEST_F(RegistrySettings, DefaultLongerThanTheBufferIsCut) {
  char buffer[5];
  EXPECT_TRUE(Access(buffer, 4, kSettingRead, "123456"));
  EXPECT_STREQ(buffer, "123");
  EXPECT_EQ(os.settings.Switch(), std::string("123", 4));
}

// Modes other than read and write (2 and -1 here) only open and create the keys and close them
// again, with no query or store. keys.size() of 3 counts the three created keys.
TEST_F(RegistrySettings, OtherModesOnlyCreateTheKeys) {
  char buffer[10] = "1";
  EXPECT_TRUE(Access(buffer, sizeof(buffer), 2));
  EXPECT_EQ(os.settings.calls, Join(kOpenAll, kCloseAll));
  EXPECT_EQ(os.settings.keys.size(), 3u);
  EXPECT_EQ(os.settings.Switch(), "(none)");
  EXPECT_EQ(Trace(), std::string(kHeader) + "\r\nCriada Chave Registry: [Corvantis]"
                                            "\r\nCriada Chave Registry: [Ferrolux 32 bits]"
                                            "\r\nCriada Chave Registry: [V4.00]");
  // Existing keys are opened without an event.
  const std::string before = Trace();
  // The keys now exist, and opening an existing key writes no event, so the trace is unchanged.
  EXPECT_TRUE(Access(buffer, sizeof(buffer), -1));
  EXPECT_EQ(Trace(), before);
}

// Code 0 returns 0 and writes nothing, not even the file header, so any return code can be passed
// through the report.
TEST_F(RegistrySettings, ReportWithCodeZeroWritesNothing) {
  EXPECT_EQ(ReportRegistryError(0, "RegOpenKeyEx Software"), 0);
  EXPECT_TRUE(os.files.files.empty());
}

// A report returns its code unchanged and writes the label line and the system text in one append
// after the header.
TEST_F(RegistrySettings, ReportIsOneWriteOfTheLineAndTheSystemText) {
  EXPECT_EQ(ReportRegistryError(5, "RegOpenKeyEx Software"), 5);
  EXPECT_EQ(os.files.appends, 2);  // the new file's header, then the event
  EXPECT_EQ(Trace(), std::string(kHeader) +
                         "\r\nErro de Acesso ao Registry [5]: RegOpenKeyEx Software\r\n"
                         "Text of error 5.\r\r\n");
  // Without a system text the line stands alone; negative codes are written as they are.
  os.settings.no_text = {-3};
  // no_text makes the fake give no system text for -3, so the event ends right after the label
  // line.
  EXPECT_EQ(ReportRegistryError(-3, "x"), -3);
  const std::string tail = "\r\nErro de Acesso ao Registry [-3]: x\r\n";
  ASSERT_GE(Trace().size(), tail.size());
  EXPECT_EQ(Trace().substr(Trace().size() - tail.size()), tail);
}

// With 600-character names and text, the store receives them whole, with the zero, under
// group\A\V, while the events are checked only for their first 100 characters.
TEST_F(RegistrySettings, LongNamesAndTextsAreCutInEventsButStoredWhole) {
  const std::string group(600, 'G'), name(600, 'N'), text(600, 'T');
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  ASSERT_TRUE(AccessRegistrySetting(group.c_str(), "A", "V", name.c_str(), buffer.data(), "0",
                                    static_cast<int>(buffer.size()), kSettingWrite));
  EXPECT_EQ(os.settings.keys[group + "\\A\\V"][name], text + '\0');
  EXPECT_TRUE(Has("\r\nCriada Chave Registry: [" + group.substr(0, 100)));
  EXPECT_TRUE(Has("\r\nAtualizada Entrada Registry: [" + name.substr(0, 100)));

  // A failing call with a long label: the line is cut, the file still holds one whole event.
  os.settings.fail["SetValue"] = 5;
  // With SetValue failing, the write returns false and the report names the value in brackets. A
  // direct report with a 5000-character label is still written, its start checked below.
  ASSERT_FALSE(AccessRegistrySetting(group.c_str(), "A", "V", name.c_str(), buffer.data(), "0",
                                     static_cast<int>(buffer.size()), kSettingWrite));
  EXPECT_TRUE(Has("\r\nErro de Acesso ao Registry [5]: RegSetValueEx [" + name.substr(0, 100)));
  EXPECT_EQ(ReportRegistryError(87, std::string(5000, 'L').c_str()), 87);
  EXPECT_TRUE(Has("\r\nErro de Acesso ao Registry [87]: LLLL"));
}

// A failure at each call: the result, the calls made (a failed access closes what it opened
// without reporting the closes) and the reports in the trace.
struct FailureCase {
  const char* name;
  // Maps a fake call name to the error code that call returns. Calls not listed succeed.
  std::map<std::string, long> fail;
  int mode;
  bool result;
  Calls calls;
  // Every text in traced must appear and none in not_traced may. "RegCloseKey" in not_traced shows
  // that the closes after a failure are silent.
  std::vector<std::string> traced;
  std::vector<std::string> not_traced;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public RegistrySettings, public ::testing::WithParamInterface<FailureCase> {};

// Each case first stores "1", so the value exists before failures are injected. Every case must
// end with no key left open.
TEST_P(Failure, IsReportedAndEveryOpenedKeyClosed) {
  const FailureCase& c = GetParam();
  os.StoreSwitch("1");
  os.settings.fail = c.fail;
  char buffer[10] = "1";
  EXPECT_EQ(Access(buffer, sizeof(buffer), c.mode), c.result);
  EXPECT_EQ(os.settings.calls, c.calls);
  EXPECT_EQ(os.settings.OpenCount(), 0u);
  for (const std::string& text : c.traced) EXPECT_TRUE(Has(text)) << text;
  for (const std::string& text : c.not_traced) EXPECT_FALSE(Has(text)) << text;
}

// A query followed by a store, as when a read falls back to its default.
const Calls kReadStore = {"QueryValue", "SetValue"};

// After a failed create, only the keys opened so far are closed, innermost first, and failing
// closes on that path (create_group, read_and_store) are not reported. A failed query alone still
// succeeds by storing the default, but if that store fails too the access returns false. In
// reports, closes are labelled by key level, not by key text, in close order.
INSTANTIATE_TEST_SUITE_P(
    Calls, Failure,
    ::testing::Values(
        FailureCase{
            "open_software",
            {{"OpenSoftware", 5}},
            kSettingRead,
            false,
            {"OpenSoftware"},
            {"\r\nErro de Acesso ao Registry [5]: RegOpenKeyEx Software\r\nText of error 5."},
            {"RegCloseKey"}},
        FailureCase{"create_group",
                    {{"CreateKey Corvantis", 5}, {"CloseKey Software", 6}, {"CloseRoot", 6}},
                    kSettingRead,
                    false,
                    {"OpenSoftware", "CreateKey Corvantis", "CloseKey Software", "CloseRoot"},
                    {"Registry [5]: RegCreateKeyEx Corvantis\r\n"},
                    {"RegCloseKey", "Leitura"}},
        FailureCase{"create_application",
                    {{"CreateKey Ferrolux 32 bits", 1018}},
                    kSettingWrite,
                    false,
                    {"OpenSoftware", "CreateKey Corvantis", "CreateKey Ferrolux 32 bits",
                     "CloseKey Corvantis", "CloseKey Software", "CloseRoot"},
                    {"Registry [1018]: RegCreateKeyEx Ferrolux 32 bits\r\n"},
                    {"RegCloseKey", "Atualizada"}},
        FailureCase{"create_version",
                    {{"CreateKey V4.00", 5}},
                    kSettingRead,
                    false,
                    Join(kOpenAll, {"CloseKey Ferrolux 32 bits", "CloseKey Corvantis",
                                    "CloseKey Software", "CloseRoot"}),
                    {"Registry [5]: RegCreateKeyEx V4.00\r\n"},
                    {"RegCloseKey"}},
        FailureCase{"read_then_store_default",
                    {{"QueryValue", 1015}},
                    kSettingRead,
                    true,
                    Join(Join(kOpenAll, kReadStore), kCloseAll),
                    {"Registry [1015]: RegQueryValueEx [Gerar Log]\r\nText of error 1015.\r\r\n"
                     "\r\nAtualizada Entrada Registry: [Gerar Log=0]"},
                    {"Leitura"}},
        FailureCase{"read_and_store",
                    {{"QueryValue", 5}, {"SetValue", 5}, {"CloseKey V4.00", 6}},
                    kSettingRead,
                    false,
                    Join(Join(kOpenAll, kReadStore), kCloseAll),
                    {"Registry [5]: RegSetValueEx [Gerar Log=0]\r\n"},
                    {"Atualizada", "RegCloseKey"}},
        FailureCase{"store",
                    {{"SetValue", 5}},
                    kSettingWrite,
                    false,
                    Join(Join(kOpenAll, {"SetValue"}), kCloseAll),
                    {"Registry [5]: RegSetValueEx [Gerar Log=1]\r\n"},
                    {"Atualizada", "RegCloseKey"}},
        // Failing closes after success are each reported and leave the result true.
        FailureCase{
            "closes",
            {{"CloseKey V4.00", 6},
             {"CloseKey Ferrolux 32 bits", 6},
             {"CloseKey Corvantis", 6},
             {"CloseKey Software", 6},
             {"CloseRoot", 6}},
            kSettingRead,
            true,
            Join(Join(kOpenAll, {"QueryValue"}), kCloseAll),
            {"Leitura Entrada Registry: [Gerar Log=1]"
             "\r\nErro de Acesso ao Registry [6]: RegCloseKey Versao\r\nText of error 6.\r\r\n"
             "\r\nErro de Acesso ao Registry [6]: RegCloseKey Aplica\xE7\xE3o\r\n"
             "Text of error 6.\r\r\n"
             "\r\nErro de Acesso ao Registry [6]: RegCloseKey Grupo\r\nText of error 6.\r\r\n"
             "\r\nErro de Acesso ao Registry [6]: RegCloseKey Software\r\n"
             "Text of error 6.\r\r\n"
             "\r\nErro de Acesso ao Registry [6]: RegCloseKey HKEY_LOCAL_MACHINE\r\n"
             "Text of error 6.\r\r\n"},
            {}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A failing root open and a failing version-key create both make the read at open fail. Tracing is
// then off although both the stored and runtime switches are "1", and the open itself still
// succeeds.
TEST_F(RegistrySettings, FailedReadAtOpenMeansOffAndTheOpenGoesOn) {
  for (const char* call : {"OpenSoftware", "CreateKey V4.00"}) {
    FakePlatform fresh;
    fresh.StoreSwitch("1");
    fresh.settings.fail[call] = 5;
    ecf_LogSerial("1");
    EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_OK) << call;
    EXPECT_FALSE(State().trace_on) << call;
  }
}

// Storing the switch fails, yet the close still returns ECF_OK and leaves the driver closed. The
// failure only appears as a report.
TEST_F(RegistrySettings, FailedStoreAtCloseDoesNotChangeTheResult) {
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  os.settings.fail["SetValue"] = 5;
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_FALSE(State().initialised);
  EXPECT_TRUE(Has("RegSetValueEx [Gerar Log=0]"));
}

// A close while not open and a second open both return before reaching the settings store.
TEST_F(RegistrySettings, RefusedOpenAndCloseTouchNoSetting) {
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_NOT_OPEN);
  EXPECT_TRUE(os.settings.calls.empty());
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  os.settings.calls.clear();
  EXPECT_EQ(ecf_InicializaDLL("COM5"), ECF_ALREADY_OPEN);
  EXPECT_TRUE(os.settings.calls.empty());
}

// With tracing off, the trace holds only the read at open and the store at close. The status
// command in between writes nothing.
TEST_F(RegistrySettings, TracingOffStillWritesTheRegistryEventsOfOpenAndClose) {
  os.StoreSwitch("0");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_EQ(Trace(), std::string(kHeader) + "\r\nLeitura Entrada Registry: [Gerar Log=0]");
  EXPECT_EQ(ecf_EstadoImpressora(), ECF_OK);
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(Trace(), std::string(kHeader) + "\r\nLeitura Entrada Registry: [Gerar Log=0]"
                                            "\r\nAtualizada Entrada Registry: [Gerar Log=0]");
}

// An unwritable trace file loses the events, but the stored switch is still read at open and
// written at close.
TEST_F(RegistrySettings, UnwritableTraceLosesTheEventsAndNothingElse) {
  os.files.writable = false;
  os.StoreSwitch("1");
  ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  EXPECT_TRUE(State().trace_on);
  ecf_LogSerial("0");
  EXPECT_EQ(ecf_FinalizaDLL(), ECF_OK);
  EXPECT_EQ(os.settings.Switch(), std::string("0", 2));
  EXPECT_TRUE(os.files.files.empty());
}

}  // namespace
}  // namespace tamrisk::testing
