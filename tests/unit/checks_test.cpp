// Check printing over the fake platform: the number-list grammar, the working copy of a layout
// file, every key's result, the exact frames of both commands, and a closed driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/layouts.h"
#include "checks/check_layout.h"
#include "core/frame.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

const char* const kPath = "layouts/cheques.ini";
const char* const kCopy = "state/quorst.ini";

std::string Sp(size_t n) { return std::string(n, ' '); }
std::string Esc(const std::string& rest) {
  return "\x1b"
         "f" +
         rest;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// The keys of a layout for "58" (and the extended form of "34", which ignores the last three).
Keys FullKeys() {
  // Each value has as many numbers as its key's grammar asks for the "58" form. With four numbers,
  // Valor makes "34" take the extended form.
  return {{"Valor", "5,7,1,0"},       {"Extenso", "12,60,3,70,2,1"},
          {"Favorecido", "4,50,1,0"}, {"Cidade", "20,30,0,1"},
          {"Mensagem", "1,40,0,0"},   {"Mensagem2", "2,40,0,0"},
          {"Mensagem3", "3,40,0,0"},  {"Data", "45,52,60"},
          {"eSpacamento", "5"},       {"ColBanco", "7"},
          {"ColConta", "45"}};
}

// The keys of a layout for the short form of "34".
Keys ShortKeys() {
  // Valor has two numbers, which is what selects the short form of "34". The eSpacamento value 12
  // is the last field of the short frame, sent as " 12".
  return {{"Valor", "5,7"},     {"Extenso", "12,60,3,70"}, {"Favorecido", "4,50"},
          {"Cidade", "20,30"},  {"Mensagem", "1,40"},      {"Data", "45,52,60"},
          {"eSpacamento", "12"}};
}

// keys with one value replaced ("" value and drop: the line left out).
Keys With(Keys keys, const std::string& key, const std::string& value, bool drop = false) {
  // Only the first matching key is changed. The function returns right after erase, so the erased
  // iterator is never advanced. A key that is not in the list is appended with the given value,
  // even when drop is set.
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (it->first != key) continue;
    if (drop) {
      keys.erase(it);
    } else {
      it->second = value;
    }
    return keys;
  }
  keys.emplace_back(key, value);
  return keys;
}

std::string File(const std::string& section, const Keys& keys, const char* eol = "\n") {
  std::string text = "[" + section + "]" + eol;
  for (const auto& k : keys) text += k.first + "=" + k.second + eol;
  return text;
}

// Each test gets a new FakePlatform, so files, clock, profile record, serial frames and the fiscal
// fake start empty unless the test seeds them.
class ChecksTest : public ::testing::Test {
 protected:
  FakePlatform os;

  // Creates the layout file in the fake file map if it is absent and replaces its whole content.
  void SetLayout(const std::string& content) { os.files.files[kPath].data = content; }
  std::string Copy() { return os.files.files.count(kCopy) ? os.files.files[kCopy].data : "<none>"; }
  // Clears the requests recorded during initialisation so that requests[0] is the check command.
  // The ASSERT ends only this helper, so a failed open does not stop the calling test by itself.
  void OpenDriver() {
    Fiscal().present = true;
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
    Fiscal().requests.clear();
  }
  int Read(const char* code, CheckLayout* layout, const char* section = "BANK1") {
    return ReadCheckLayout(kPath, section, code, layout);
  }
};

// ---- Number lists ----------------------------------------------------------------------------

TEST(NumberListTest, Grammar) {
  struct {
    const char* text;
    int count;
    bool ok;
    std::vector<int32_t> numbers;
  } cases[] = {
      {"12,5,1,0", 4, true, {12, 5, 1, 0}},
      {"12, 5 ,1,0", 4, true, {12, 5, 1, 0}},  // blanks around numbers
      {"-3,4", 2, true, {3, 4}},               // signs are skipped
      {"+3,-4", 2, true, {3, 4}},
      {"1.5,2", 2, true, {5, 2}},                 // the last run of a field counts
      {"a1b,2c", 2, true, {1, 2}},                // letters are skipped
      {"12,,5,0", 4, false, {12, kUnset, 5, 0}},  // an empty field
      {"1,2,3,4,5", 4, false, {1, 2, 3, 4}},      // an extra field
      {"1,2,3,", 4, false, {1, 2, 3, kUnset}},    // an empty last field
      {"1,2,3", 4, false, {1, 2, 3, kUnset}},     // too few
      {"10,20,,40", 4, false, {10, 20, kUnset, 40}},
      {",20", 2, false, {kUnset, 20}},
      {"", 2, false, {kUnset, kUnset}},
      {"0,0,0", 3, true, {0, 0, 0}},
      {"007,08", 2, true, {7, 8}},
      {"1,2,3,4,5,6", 6, true, {1, 2, 3, 4, 5, 6}},
      {"2147483647,0", 2, true, {2147483647, 0}},
      {"0000000000000000012,1", 2, true, {12, 1}},  // 19 digits fit
      // Out of range: no list at all, and no number found.
      {"2147483648,0", 2, false, {kUnset, kUnset}},
      {"00000000000000000012,1", 2, false, {kUnset, kUnset}},  // 20 digits
      {"1,2,99999999999999999999999", 2, false, {kUnset, kUnset}},
      {"9999999999999999999,1", 2, false, {kUnset, kUnset}},  // 19 digits beyond a long long
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Six slots cover the widest list, Extenso in the "58" form.
    int32_t numbers[6];
    EXPECT_EQ(ParseNumberList(c.text, c.count, numbers), c.ok);
    EXPECT_EQ(std::vector<int32_t>(numbers, numbers + c.count), c.numbers);
  }
}

// ---- The working copy -------------------------------------------------------------------------

TEST_F(ChecksTest, WorkingCopyCutsSectionHeadersAtTheirBracket) {
  const std::string a119(119, 'a');
  // "k=" plus 117 characters is exactly one 119-character piece, so the text appended after it
  // starts the second piece.
  const std::string head = "k=" + std::string(117, 'b');  // 119 characters: a whole piece
  // A bracket pair inside one piece drops whatever precedes the '[' in that piece and keeps what
  // follows. For "ab[c]" followed by 119 'a', the first piece is "ab[c]" plus 114 'a' and is cut
  // to "[c]" plus 114 'a'. The second piece, the last 5 'a' and the newline, passes unchanged.
  // With 118 'c' before "[x]", the '[' ends the first piece and "x]" starts the second, so neither
  // piece holds a pair and nothing is cut.
  struct {
    const char* what;
    std::string layout;
    std::string copy;
  } cases[] = {
      {"blank before header", " [BANK1]\nk=v\n", "[BANK1]\nk=v\n"},
      {"other characters before header", "xx[BANK1]\n", "[BANK1]\n"},
      {"value holding a bracket pair", "Mensagem=[1,2]\n", "[1,2]\n"},
      {"closing before opening bracket", "x=]a[\n", "x=]a[\n"},
      {"closing only before opening", "x=]a[b]\n", "x=]a[b]\n"},
      {"no bracket pair", "x=[a\ny=a]\n", "x=[a\ny=a]\n"},
      {"CR LF line ends", " [S]\r\nk=v\r\n", "[S]\r\nk=v\r\n"},
      {"no line end at the end", "[S]\nk=v", "[S]\nk=v"},
      {"empty file", "", ""},
      // A long line comes in pieces of 119 characters; each piece is cut on its own.
      {"pair in second piece", head + "zz[s]xx\n", head + "[s]xx\n"},
      {"pair in first piece", "ab[c]" + a119 + "\n",
       "[c]" + a119.substr(0, 114) + a119.substr(114) + "\n"},
      {"pair across pieces", std::string(118, 'c') + "[x]\n", std::string(118, 'c') + "[x]\n"},
      {"line of exactly 119", a119 + "\n", a119 + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLayout(c.layout);
    CheckLayout layout;
    // None of these layouts holds a Valor key, so no read here succeeds. The result is ignored,
    // and the copy is compared as the failed read left it.
    Read("34", &layout);
    EXPECT_EQ(Copy(), c.copy);
    EXPECT_EQ(os.files.files[kPath].data, c.layout);  // never written
  }
}

// ---- Results of reading ------------------------------------------------------------------------

TEST_F(ChecksTest, SectionsThatAreFoundAndSectionsThatAreNot) {
  // Keeps the newline after the header so that each case can put its own header text in front.
  const std::string full = File("BANK1", FullKeys()).substr(7);  // the key lines alone
  // Blanks or other characters before the header are cut in the working copy, and the section name
  // matches regardless of case. A header with no keys under it gives 21, like a missing section,
  // rather than the 22 of a missing Valor. In the last case the copy's "[1,2]" line opens a new
  // section, so Extenso falls outside BANK1 and the read fails at 23.
  struct {
    const char* what;
    std::string layout;
    int result;
  } cases[] = {
      {"plain", "[BANK1]" + full, 0},
      {"blank before the header", " [BANK1]" + full, 0},
      {"characters before the header", "xx[BANK1]" + full, 0},
      {"case of the name", "[bank1]" + full, 0},
      {"CR LF line ends", File("BANK1", FullKeys(), "\r\n"), 0},
      {"missing section", "[OTHER]" + full, 21},
      {"section without keys", "[BANK1]\n[OTHER]" + full, 21},
      {"empty file", "", 21},
      {"section without Valor", File("BANK1", With(FullKeys(), "Valor", "", true)), 22},
      // A key whose value holds a bracket pair starts a new section in the copy: the keys after
      // it are lost to the chosen one.
      {"bracket pair in a value", "[BANK1]\nValor=5,7,1,0\nMensagem=[1,2]\nExtenso=12,60,3,70\n",
       23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLayout(c.layout);
    CheckLayout layout;
    EXPECT_EQ(Read("58", &layout), c.result);
  }
}

// Each key is tried three ways: left out, set to "ERR", and set to a value its grammar rejects.
// All three must give that key's result. Mensagem, Mensagem2 and Mensagem3 share 26, and the
// single-number keys share 28.
TEST_F(ChecksTest, EveryKeyMissingOrErrOrInvalidGivesItsResult) {
  struct KeyCase {
    const char* key;
    const char* invalid;
    int result;
  };
  // "10,20" is rejected for "58" only because that form needs four Valor numbers. The same text is
  // a valid short Valor for "34".
  const KeyCase keys58[] = {
      {"Valor", "10,20", 22},       {"Extenso", "1,2,3,4", 23}, {"Favorecido", "1,2", 24},
      {"Cidade", "1,2,3,4,5", 25},  {"Mensagem", "1,,3,4", 26}, {"Mensagem2", "1,2,3", 26},
      {"Mensagem3", "a,b,c,d", 26}, {"Data", "1,2", 27},        {"eSpacamento", "0", 28},
      {"ColBanco", "-2", 28},       {"ColConta", "abc", 28},
  };
  const KeyCase keys_short[] = {
      {"Valor", "10", 22},       {"Extenso", "1,2,3,4,5,6", 23}, {"Favorecido", "1,2,3,4", 24},
      {"Cidade", "1", 25},       {"Mensagem", "1,2,3", 26},      {"Data", "1,2,3,4", 27},
      {"eSpacamento", "-2", 28},
  };
  // No Valor case is listed for the extended form, because changing Valor here switches the read
  // to another form.
  const KeyCase keys_extended[] = {
      {"Extenso", "1,2,3,4", 23}, {"Favorecido", "1,2", 24}, {"Cidade", "1,2,3", 25},
      {"Mensagem", "1,2", 26},    {"Data", "1,2,3,4", 27},   {"eSpacamento", "abc", 28},
  };
  struct Form {
    const char* code;
    Keys keys;
    const KeyCase* cases;
    size_t count;
  } forms[] = {
      {"58", FullKeys(), keys58, sizeof(keys58) / sizeof(keys58[0])},
      {"34", ShortKeys(), keys_short, sizeof(keys_short) / sizeof(keys_short[0])},
      {"34", FullKeys(), keys_extended, sizeof(keys_extended) / sizeof(keys_extended[0])},
  };
  // The unaltered layout must first read as 0, so every later failure comes from the one altered
  // key.
  for (const Form& form : forms) {
    SetLayout(File("BANK1", form.keys));
    CheckLayout layout;
    ASSERT_EQ(Read(form.code, &layout), 0) << form.code;
    for (size_t i = 0; i < form.count; ++i) {
      const KeyCase& k = form.cases[i];
      SCOPED_TRACE(std::string(form.code) + " " + k.key);
      SetLayout(File("BANK1", With(form.keys, k.key, "", true)));
      EXPECT_EQ(Read(form.code, &layout), k.result) << "missing";
      SetLayout(File("BANK1", With(form.keys, k.key, "ERR")));
      EXPECT_EQ(Read(form.code, &layout), k.result) << "ERR";
      SetLayout(File("BANK1", With(form.keys, k.key, k.invalid)));
      EXPECT_EQ(Read(form.code, &layout), k.result) << k.invalid;
    }
  }
}

// Both Cidade and Data are bad, but the read stops at Cidade. The profile record shows that no key
// after Cidade is looked up. The results 22 to 25 follow the same order as these lookups.
TEST_F(ChecksTest, TheFirstFailingKeyEndsTheRead) {
  Keys keys = With(With(FullKeys(), "Cidade", "x"), "Data", "x");
  SetLayout(File("BANK1", keys));
  CheckLayout layout;
  EXPECT_EQ(Read("58", &layout), 25);
  std::vector<std::string> asked = os.profile.keys_read;
  EXPECT_EQ(asked, (std::vector<std::string>{"", "Valor", "Extenso", "Favorecido", "Cidade"}));
}

// For "34", four valid Valor numbers select the extended form. Any other count, including a fifth
// number or an empty field after the first two, falls back to the short form as long as the first
// two numbers parse. If either of the first two is missing or out of range, the result is 22. For
// "58", anything but four numbers is 22.
TEST_F(ChecksTest, ValorChoosesTheFormOfCommand34) {
  struct {
    const char* valor;
    const char* code;
    bool full_keys;  // the other keys laid out for the extended form (else the short form)
    int result;
    // These are read only when the result is 0. The values given for failing cases are never
    // compared.
    CheckForm form;
    int32_t n1, n2;
  } cases[] = {
      {"10,20", "34", false, 0, CheckForm::kShort, 10, 20},
      {"10,20,30", "34", false, 0, CheckForm::kShort, 10, 20},
      {"10,20,,40", "34", false, 0, CheckForm::kShort, 10, 20},
      {"10,20,30,40,50", "34", false, 0, CheckForm::kShort, 10, 20},
      {"10,20,30,40", "34", true, 0, CheckForm::kExtended, 10, 20},
      {" 10 , 20 , 3 , 4 ", "34", true, 0, CheckForm::kExtended, 10, 20},
      {",20", "34", false, 22, CheckForm::kShort, 0, 0},
      {"10", "34", false, 22, CheckForm::kShort, 0, 0},
      {"10,99999999999", "34", false, 22, CheckForm::kShort, 0, 0},
      {"10,20,30,40", "58", true, 0, CheckForm::kCheque2, 10, 20},
      {"10,20", "58", true, 22, CheckForm::kShort, 0, 0},
      {"10,20,30", "58", true, 22, CheckForm::kShort, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " Valor=" + c.valor);
    SetLayout(File("BANK1", With(c.full_keys ? FullKeys() : ShortKeys(), "Valor", c.valor)));
    CheckLayout layout;
    ASSERT_EQ(Read(c.code, &layout), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(layout.form, c.form);
    EXPECT_EQ(layout.valor[0], c.n1);
    EXPECT_EQ(layout.valor[1], c.n2);
  }
}

// The spacing is kept as the first three characters of the value, exactly as written, while
// acceptance depends on the number being above 0. So "3x" is kept as "3x", and "0005" is accepted
// but stored as "000". A column is likewise taken from its first three characters: ColBanco "0005"
// is accepted yet stored as 0, while a plain "0" fails with 28. A spacing of "5" in the column
// cases comes from FullKeys.
TEST_F(ChecksTest, SingleNumberKeys) {
  struct {
    const char* key;
    const char* value;
    int result;
    std::string spacing;
    int column;
  } cases[] = {
      {"eSpacamento", "0", 28, "", 0},
      {"eSpacamento", "abc", 28, "", 0},
      {"eSpacamento", "-2", 28, "", 0},
      {"eSpacamento", "", 28, "", 0},
      {"eSpacamento", "3x", 0, "3x", 0},
      {"eSpacamento", "0005", 0, "000", 0},
      {"eSpacamento", "1234", 0, "123", 0},
      {"eSpacamento", "5", 0, "5", 0},
      {"eSpacamento", "+7", 0, "+7", 0},
      {"eSpacamento", "99999999999", 0, "999", 0},  // beyond int: still greater than 0
      {"eSpacamento", "-99999999999", 28, "", 0},
      {"ColBanco", "7", 0, "5", 7},
      {"ColBanco", "0005", 0, "5", 0},
      {"ColBanco", "1234", 0, "5", 123},
      {"ColBanco", " 12", 0, "5", 12},
      {"ColBanco", "0", 28, "", 0},
      {"ColBanco", "x1", 28, "", 0},
      {"ColConta", "45", 0, "5", 45},
      {"ColConta", "999", 0, "5", 999},
      {"ColConta", "-1", 28, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    SetLayout(File("BANK1", With(FullKeys(), c.key, c.value)));
    CheckLayout layout;
    ASSERT_EQ(Read("58", &layout), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(layout.spacing, c.spacing);
    // Only the column named by the case is compared. The other column keeps its FullKeys value.
    if (std::strcmp(c.key, "ColBanco") == 0) EXPECT_EQ(layout.bank_column, c.column);
    if (std::strcmp(c.key, "ColConta") == 0) EXPECT_EQ(layout.account_column, c.column);
  }
}

TEST_F(ChecksTest, FilesThatCannotBeUsedGive20) {
  CheckLayout layout;
  SetLayout(File("BANK1", FullKeys()));
  // An earlier copy is seeded so the test can see whether a read that fails early rewrites it.
  os.files.files[kCopy].data = "EARLIER";

  // Missing layout file, and a path longer than 91 characters: the earlier copy stays as it was.
  EXPECT_EQ(ReadCheckLayout("layouts/missing.ini", "BANK1", "58", &layout), ECF_FILE_ERROR);
  EXPECT_EQ(Copy(), "EARLIER");
  // "layouts/" is 8 characters, so path91 is 91 characters long and path92 one more. Both files
  // exist, so only the length decides which of the two reads fails.
  const std::string path91 = "layouts/" + std::string(83, 'p');
  const std::string path92 = path91 + "p";
  os.files.files[path91].data = File("BANK1", FullKeys());
  os.files.files[path92].data = File("BANK1", FullKeys());
  EXPECT_EQ(ReadCheckLayout(path92.c_str(), "BANK1", "58", &layout), ECF_FILE_ERROR);
  EXPECT_EQ(Copy(), "EARLIER");
  EXPECT_EQ(ReadCheckLayout(path91.c_str(), "BANK1", "58", &layout), 0);

  // The layout file cannot be read through.
  os.files.read_ok = false;
  EXPECT_EQ(Read("58", &layout), ECF_FILE_ERROR);
  os.files.read_ok = true;

  // The working copy cannot be created.
  os.files.files.erase(kCopy);
  os.files.writable = false;
  EXPECT_EQ(Read("58", &layout), ECF_FILE_ERROR);
  EXPECT_FALSE(os.files.Exists(kCopy));
  EXPECT_EQ(os.files.open_handles(), 0);
}

// A copy that the disk could not take whole, or whose layout file could not be read to its end,
// is removed: 20 says that no copy was made.
TEST_F(ChecksTest, CopyCutShortIsRemoved) {
  CheckLayout layout;
  SetLayout(File("BANK1", FullKeys()));
  // Twenty bytes hold less than the BANK1 layout text, so the write of the copy stops partway.
  os.files.capacity = 20;  // the disk fills up halfway through the copy
  EXPECT_EQ(Read("58", &layout), ECF_FILE_ERROR);
  EXPECT_FALSE(os.files.Exists(kCopy));
  // Restores the largest possible capacity so that only the read failure below is in play.
  os.files.capacity = static_cast<size_t>(-1);
  os.files.read_ok = false;
  EXPECT_EQ(Read("58", &layout), ECF_FILE_ERROR);
  EXPECT_FALSE(os.files.Exists(kCopy));
  EXPECT_EQ(os.files.open_handles(), 0);
}

// ---- Frames ------------------------------------------------------------------------------------

std::string Texts34() {
  // Text fields of a "34" frame, each with a fixed width. The value is right-aligned in 14 (8
  // blanks and "123,45"), the amount in words is cut to 30 characters, and the payee is padded to
  // 20. The empty fourth argument becomes 30 blanks. The city is right-aligned in 6, so "SP" gets
  // four blanks in front, while "CAMPINAS" is cut to "CAMPIN" in the "58" frame.
  return Sp(8) + "123,45" + "CENTO E VINTE E TRES REAIS E Q" + "FULANO DE TAL" + Sp(7) + Sp(30) +
         "    SP" + "14/12/2026" + Sp(5) + "OBS" + Sp(14);
}

int Cheque(const char* section = "BANK1") {
  return ecf_ImprimeCheque("123,45", "CENTO E VINTE E TRES REAIS E QUARENTA", "FULANO DE TAL", "",
                           "SP", "14/12/2026", "OBS", section, kPath);
}

int Cheque2(const char* section = "BANK1") {
  return ecf_ImprimeCheque2("123,45", "CENTO E VINTE E TRES REAIS", "FULANO DE TAL", "LINHA 2",
                            "MENSAGEM UM", "MENSAGEM DOIS", "CAMPINAS", "14/12/2026", "OBS",
                            section, "BANCO", "AGENCIA E CONTA", "12345678X", "0001", "CONTA",
                            kPath);
}

// full40 sends each four-number key as a 3-digit, a 2-digit and two 1-digit numbers, and Extenso
// as 3, 2, 3, 2, 1 and 1 digits, which comes to 40 characters. The short form sends every number
// in 2 digits. The extended and "58" forms send Data in three 3-digit numbers, then the spacing
// right-aligned in 3, then "0". In the extended wide case, 10 gives ':' and 208 gives 48 + 208 =
// 256, which as one byte is 0, the '\0' in that frame.
TEST_F(ChecksTest, FramesOfTheThreeForms) {
  OpenDriver();
  const std::string full40 = "005"
                             "07"
                             "1"
                             "0"
                             "012"
                             "60"
                             "003"
                             "70"
                             "2"
                             "1"
                             "004"
                             "50"
                             "1"
                             "0"
                             "020"
                             "30"
                             "0"
                             "1"
                             "001"
                             "40"
                             "0"
                             "0";
  // Fields are padded to 30, 20, 30, 40 and 20 characters. "MENSAGEM UM" gets 29 blanks to fill
  // 40.
  const std::string texts58 = Sp(8) + "123,45" + "CENTO E VINTE E TRES REAIS" + Sp(4) +
                              "FULANO DE TAL" + Sp(7) + "LINHA 2" + Sp(23) + "MENSAGEM UM" +
                              Sp(29) + "MENSAGEM DOIS" + Sp(7) + "CAMPIN" + "14/12/2026" + Sp(5) +
                              "OBS" + Sp(14);
  struct {
    const char* what;
    Keys keys;
    int (*call)(const char*);
    std::string frame;
  } cases[] = {
      {"short", ShortKeys(), Cheque,
       Esc("34") +
           "05"
           "07"
           "12"
           "60"
           "03"
           "70"
           "04"
           "50"
           "20"
           "30"
           "01"
           "40"
           "45"
           "52"
           "60" +
           Texts34() + " 12"},
      {"extended", FullKeys(), Cheque,
       Esc("34") + full40 +
           "045"
           "052"
           "060" +
           Texts34() + "  5" + "0"},
      {"58", FullKeys(), Cheque2,
       Esc("58") + full40 +
           "002"
           "40"
           "0"
           "0"
           "003"
           "40"
           "0"
           "0"
           "045"
           "052"
           "060" +
           texts58 +
           "  5"
           "0" +
           "BANCO" + Sp(15) + "AGENCIA E CONTA" + Sp(35) + "12345678" + "0001" + "007" + "CONTA" +
           Sp(5) + "045"},
      // Wide numbers keep their leading digits; setting numbers above 9 give 48 + n.
      {"short, wide numbers",
       With(With(With(ShortKeys(), "Valor", "123,7"), "Data", "1,22,333"), "eSpacamento", "1234"),
       Cheque,
       Esc("34") +
           "12"
           "07"
           "12"
           "60"
           "03"
           "70"
           "04"
           "50"
           "20"
           "30"
           "01"
           "40"
           "01"
           "22"
           "33" +
           Texts34() + "123"},
      {"extended, wide numbers and settings",
       With(With(With(FullKeys(), "Valor", "1234,567,10,208"), "Data", "1,22,4444"), "eSpacamento",
            "3x"),
       Cheque,
       Esc("34") +
           "123"
           "56"
           ":" +
           std::string(1, '\0') + full40.substr(7) +
           "001"
           "022"
           "444" +
           Texts34() + " 3x" + "0"},
      {"58, wide columns", With(With(FullKeys(), "ColBanco", "1234"), "ColConta", "0005"), Cheque2,
       Esc("58") + full40 +
           "002"
           "40"
           "0"
           "0"
           "003"
           "40"
           "0"
           "0"
           "045"
           "052"
           "060" +
           texts58 +
           "  5"
           "0" +
           "BANCO" + Sp(15) + "AGENCIA E CONTA" + Sp(35) + "12345678" + "0001" + "123" + "CONTA" +
           Sp(5) + "000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Filling the shared frame buffer with '~' lets any byte not written by this command show up
    // in the comparison.
    std::memset(g_command_frame, '~', kCommandFrameSize);
    SetLayout(File("BANK1", c.keys));
    Fiscal().requests.clear();
    Fiscal().timeouts.clear();
    Fiscal().flags.clear();
    Fiscal().reply_limits.clear();
    EXPECT_EQ(c.call("BANK1"), ECF_OK);
    ASSERT_EQ(Fiscal().requests.size(), 1u);
    EXPECT_EQ(Fiscal().requests[0], c.frame);
    EXPECT_EQ(Fiscal().reply_limits[0], 1);
    EXPECT_EQ(Fiscal().timeouts[0], 60);
    EXPECT_EQ(Fiscal().flags[0], 1);
    // After a successful print the working copy no longer exists.
    EXPECT_FALSE(os.files.Exists(kCopy));
  }
}

TEST_F(ChecksTest, FrameLengthsWrittenOutAsNumbers) {
  OpenDriver();
  struct {
    Keys keys;
    int (*call)(const char*);
    size_t length;
  } cases[] = {{ShortKeys(), Cheque, 169}, {FullKeys(), Cheque, 189}, {FullKeys(), Cheque2, 361}};
  for (const auto& c : cases) {
    SetLayout(File("BANK1", c.keys));
    Fiscal().requests.clear();
    ASSERT_EQ(c.call("BANK1"), ECF_OK);
    EXPECT_EQ(Fiscal().requests.at(0).size(), c.length);
  }
}

TEST_F(ChecksTest, SpacingTextIsRightAlignedWithBlanks) {
  OpenDriver();
  // The spacing is the last 3 of the 169 characters, at offset 166. "0005" is sent as its first
  // three characters, "000".
  for (auto [value, sent] : std::vector<std::pair<const char*, const char*>>{
           {"5", "  5"}, {"12", " 12"}, {"123", "123"}, {"0005", "000"}}) {
    SetLayout(File("BANK1", With(ShortKeys(), "eSpacamento", value)));
    Fiscal().requests.clear();
    ASSERT_EQ(Cheque(), ECF_OK) << value;
    EXPECT_EQ(Fiscal().requests.at(0).substr(166), sent) << value;
  }
}

// ---- A closed driver, and what a failure leaves ------------------------------------------------

TEST_F(ChecksTest, ClosedDriverReadsTheLayoutFirst) {
  // The driver is never opened here, so Cheque2 reads and checks the layout before it finds out
  // that the driver is closed.
  Fiscal().present = true;
  struct {
    const char* what;
    std::string layout;  // "" : no layout file
    int result;
  } cases[] = {
      {"no layout file", "", 20},
      {"no section", "[OTHER]\nk=v\n", 21},
      {"bad Valor", File("BANK1", With(FullKeys(), "Valor", "1")), 22},
      {"bad Extenso", File("BANK1", With(FullKeys(), "Extenso", "1")), 23},
      {"bad Favorecido", File("BANK1", With(FullKeys(), "Favorecido", "1")), 24},
      {"bad Cidade", File("BANK1", With(FullKeys(), "Cidade", "1")), 25},
      {"bad Mensagem3", File("BANK1", With(FullKeys(), "Mensagem3", "1")), 26},
      {"bad Data", File("BANK1", With(FullKeys(), "Data", "1")), 27},
      {"bad ColConta", File("BANK1", With(FullKeys(), "ColConta", "0")), 28},
      {"good layout", File("BANK1", FullKeys()), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing all files removes the layout left by the previous case, so the "no layout file"
    // case really has none.
    os.files.files.clear();
    os.files.files[kCopy].data = "EARLIER";
    if (!c.layout.empty()) SetLayout(c.layout);
    std::memset(g_command_frame, '~', kCommandFrameSize);
    EXPECT_EQ(Cheque2(), c.result);
    if (c.result == 20) {
      EXPECT_EQ(Copy(), "EARLIER");  // left as it was
    } else if (c.result == 2) {
      EXPECT_FALSE(os.files.Exists(kCopy));  // read, deleted, frame built, then "not open"
      // A good layout still builds the frame before the closed driver is reported, so the buffer
      // starts with the "58" head.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(g_command_frame), 4), Esc("58"));
    } else {
      EXPECT_EQ(Copy(), c.layout);  // still on disk
    }
    if (c.result != 2) {
      // Untouched by a failed read.
      EXPECT_EQ(g_command_frame[0], '~');
      // Index 360 is the last byte of the 361-byte "58" frame, so both ends of the buffer stay
      // untouched after a failed read.
      EXPECT_EQ(g_command_frame[360], '~');
    }
  }
  // Neither the fiscal fake nor the serial fake received anything in any case.
  EXPECT_TRUE(Fiscal().requests.empty());
  EXPECT_TRUE(os.serial.frames.empty());
}

TEST_F(ChecksTest, OpenDriverSendsNothingForABadLayoutAndKeepsTheCopy) {
  OpenDriver();
  SetLayout(File("BANK1", With(ShortKeys(), "Data", "1,2")));
  // A Data list of two numbers fails the short form, and the copy it was read from is kept with
  // the bad content.
  EXPECT_EQ(Cheque(), ECF_LAYOUT_DATA);
  EXPECT_TRUE(Fiscal().requests.empty());
  EXPECT_EQ(Copy(), File("BANK1", With(ShortKeys(), "Data", "1,2")));
  // The next good read replaces it and deletes it after the read, whatever the printer answers.
  Fiscal().respond = [](const std::string&) { return std::string(1, '\x2a'); };
  SetLayout(File("BANK1", ShortKeys()));
  EXPECT_EQ(Cheque(), 0x2a);
  EXPECT_FALSE(os.files.Exists(kCopy));
}

// The working copy's lock held by another process: the check waits for it at most two seconds,
// looking again every 20 ms, then prints without it and says so in the trace, even with the trace
// switched off. A lock let go within the wait is taken, with nothing in the trace.
TEST_F(ChecksTest, HeldWorkingCopyLockIsWaitedForAtMostTwoSeconds) {
  OpenDriver();
  SetLayout(File("BANK1", ShortKeys()));
  // This is the text looked for in the trace file when the wait runs out.
  const std::string notice = "Trava da copia de trabalho (quorst.ini.lock) ocupada por 2 s";
  struct Case {
    int held;  // tries that find the lock held; -1: for good
    int64_t waited_ms;
    // With 3 held tries at 20 ms each, the wait is 60 ms and the fourth try takes the lock, so
    // there are 60 / 20 + 1 tries. Held for good, the wait stops at 2000 ms after 101 tries.
    bool noted;
  } cases[] = {{3, 60, false}, {-1, 2000, true}};
  for (const Case& c : cases) {
    // Removing the trace file makes each case look only at the notes written by its own check.
    os.files.files.erase("state/Mon.log");
    os.files.layout_lock_held = c.held;
    os.files.layout_lock_tries = 0;
    // The waiting is measured on the fake clock, which advances only as the check waits.
    const int64_t start = os.clock.now_ms;
    EXPECT_EQ(Cheque(), ECF_OK) << c.held;
    EXPECT_EQ(os.clock.now_ms - start, c.waited_ms) << c.held;
    EXPECT_EQ(os.files.layout_lock_tries, static_cast<int>(c.waited_ms / 20) + 1) << c.held;
    EXPECT_EQ(os.files.Read("Mon.log").find(notice) != std::string::npos, c.noted) << c.held;
    EXPECT_EQ(Fiscal().requests.size(), 1u) << c.held;
    EXPECT_FALSE(os.files.Exists(kCopy)) << c.held;
    Fiscal().requests.clear();
  }
}

// A check that goes on without the lock, which a check of another process holds while it reads
// the shared copy, reads through a copy of its own: the holder's copy stays as it is, and the
// check's own copy goes after the read, whatever its result.
TEST_F(ChecksTest, CheckWithoutTheLockReadsThroughACopyOfItsOwn) {
  OpenDriver();
  os.files.layout_lock_held = -1;
  // The holder's copy has no BANK1 section, so a good result on the first case can only come from
  // a copy of the check's own.
  const std::string holders = File("OTHER", FullKeys());
  struct Case {
    const char* what;
    std::string layout;  // empty: no layout file
    int result;
  } cases[] = {
      {"good layout", File("BANK1", ShortKeys()), ECF_OK},
      {"no section", File("BANK2", ShortKeys()), ECF_LAYOUT_SECTION},
      {"bad Valor", File("BANK1", With(ShortKeys(), "Valor", "5")), ECF_LAYOUT_VALOR},
      {"no layout file", "", ECF_FILE_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os.files.files.clear();
    os.files.files[kCopy].data = holders;
    if (!c.layout.empty()) SetLayout(c.layout);
    // own_copies rises by one per check, even when the layout file is missing.
    const int copies = os.files.own_copies;
    EXPECT_EQ(Cheque(), c.result);
    EXPECT_EQ(os.files.own_copies, copies + 1);
    EXPECT_EQ(Copy(), holders);
    // Besides the holder's copy, the layout file and the trace, no file may remain, so the check's
    // own copy was removed on every path.
    for (const auto& file : os.files.files) {
      EXPECT_TRUE(file.first == kCopy || file.first == kPath || file.first == "state/Mon.log")
          << file.first << " left";
    }
    EXPECT_EQ(os.files.open_handles(), 0);
  }
  // Only the good layout reached the printer.
  EXPECT_EQ(Fiscal().requests.size(), 1u);
}

TEST_F(ChecksTest, LayoutTableRowsOfTheCheckForms) {
  int lengths[2] = {0, 0};
  // "34" has two frame lengths, 169 for the short form and 189 for the extended one. "58" has only
  // 361.
  ASSERT_EQ(ExpectedFrameLengths("34", lengths), 2);
  EXPECT_EQ(lengths[0], 169);
  EXPECT_EQ(lengths[1], 189);
  ASSERT_EQ(ExpectedFrameLengths("58", lengths), 1);
  EXPECT_EQ(lengths[0], 361);
  EXPECT_EQ(FindFrameLayout("34", 189)->send_len(), 189);
  EXPECT_EQ(FindFrameLayout("34", 169)->send_len(), 169);
  // A length that matches no row, such as 5, gives the row of length 169.
  EXPECT_EQ(FindFrameLayout("34", 5)->send_len(), 169);
}

}  // namespace
}  // namespace tamrisk::testing
