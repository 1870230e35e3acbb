// Bad and oversized input for every export: null pointers, texts far longer than their fields,
// bytes above 127, counts past their fields, and a fiscal connection library that reports more
// bytes than it may. Each gives a clear result and a frame of its exact length; nothing is written
// outside a buffer (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/frame.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk::testing {
namespace {

// Every export that takes texts, called with the same text (or null) for each of them.
struct Call {
  const char* name;
  std::function<int(const char*)> run;
};

std::vector<Call> Calls() {
  return {
      {"LeSensor", [](const char* t) { return ecf_LeSensor(t); }},
      {"AvancaLinhas", [](const char* t) { return ecf_AvancaLinhas(t); }},
      {"LeRegistrador",
       [](const char* t) {
         char out[31];
         return ecf_LeRegistrador(t, out);
       }},
      {"VendaItem", [](const char* t) { return ecf_VendaItem(t, t, t, t, t, t, t); }},
      {"CancelaVenda", [](const char* t) { return ecf_CancelaVenda(t); }},
      {"CancelaCupom", [](const char* t) { return ecf_CancelaCupom(t); }},
      {"FechaCupom", [](const char* t) { return ecf_FechaCupom(t); }},
      {"Pagamento", [](const char* t) { return ecf_Pagamento(t, t, t); }},
      {"CargaCliche", [](const char* t) { return ecf_CargaCliche(t, t, t, t, t, t); }},
      {"IdComprador", [](const char* t) { return ecf_IdComprador(t, t, t, t, t); }},
      {"CargaAliquota", [](const char* t) { return ecf_CargaAliquota(t, t); }},
      {"CancelaItem", [](const char* t) { return ecf_CancelaItem(t); }},
      {"AcrescimoSubtotal", [](const char* t) { return ecf_AcrescimoSubtotal(t, t); }},
      {"DescontoSubtotal", [](const char* t) { return ecf_DescontoSubtotal(t, t); }},
      {"DescontoItem", [](const char* t) { return ecf_DescontoItem(t, t, t); }},
      {"ProgramaRelogio", [](const char* t) { return ecf_ProgramaRelogio(t, t, t); }},
      {"FormaPagamento", [](const char* t) { return ecf_FormaPagamento(t, t); }},
      {"DefineAliquota", [](const char* t) { return ecf_DefineAliquota(t, t, t); }},
      {"EspacamentoLinhas", [](const char* t) { return ecf_EspacamentoLinhas(t); }},
      {"Relatorio_XZ", [](const char* t) { return ecf_Relatorio_XZ(t); }},
      {"Propaganda", [](const char* t) { return ecf_Propaganda(t); }},
      {"CargaNaoVinculado", [](const char* t) { return ecf_CargaNaoVinculado(t, t, t); }},
      {"VinculadoTEF", [](const char* t) { return ecf_VinculadoTEF(t, t, t, t, t, t); }},
      {"Autentica", [](const char* t) { return ecf_Autentica(t); }},
      {"NovoEstabelecimento", [](const char* t) { return ecf_NovoEstabelecimento(t, t, t); }},
      {"VinculadoCartao", [](const char* t) { return ecf_VinculadoCartao(t, t, t, t, t, t, t); }},
      {"Mecanismo", [](const char* t) { return ecf_Mecanismo(t); }},
      {"EmiteNaoVinculado", [](const char* t) { return ecf_EmiteNaoVinculado(t, t, t); }},
      {"VinculadoNSeq", [](const char* t) { return ecf_VinculadoNSeq(t, t, t); }},
      {"LinhasLivres", [](const char* t) { return ecf_LinhasLivres(t, t); }},
      {"Vinculado", [](const char* t) { return ecf_Vinculado(t, t, t, t, t, t, t, t); }},
      {"Rascunho", [](const char* t) { return ecf_Rascunho(t); }},
      {"ContrasteTermico", [](const char* t) { return ecf_ContrasteTermico(t); }},
      {"CruzarCheque", [](const char* t) { return ecf_CruzarCheque(t, t, t, t); }},
      {"CodigoBarras", [](const char* t) { return ecf_CodigoBarras(t, t); }},
      {"PropagandaEx", [](const char* t) { return ecf_PropagandaEx(t); }},
      {"ChancelarCheque", [](const char* t) { return ecf_ChancelarCheque(t, t, t); }},
      {"LeECF", [](const char* t) { return ecf_LeECF(t, t, t, t, t); }},
      {"Velmora", [](const char* t) { return ecf_Velmora(t, t); }},
      {"LeCMC7", [](const char* t) { return ecf_LeCMC7(t); }},
      {"ImprimeCheque", [](const char* t) { return ecf_ImprimeCheque(t, t, t, t, t, t, t, t, t); }},
      {"ImprimeCheque2",
       [](const char* t) {
         return ecf_ImprimeCheque2(t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t);
       }},
  };
}

class BadInput : public ::testing::Test {
 protected:
  FakePlatform os;
  void SetUp() override {
    Fiscal().present = true;
    // Frames are answered; a capture's poll (no request) finds nothing more after its read
    // time-out, so that every capture ends at its idle limit on the fake clock.
    Fiscal().respond = [this](const std::string& request) {
      FakeFiscal& f = Fiscal();
      if (request.empty()) {
        f.process_answer = -101;
        os.clock.now_ms += (f.timeouts.back() + 1) * 1000;
        return std::string();
      }
      f.process_answer = 0;
      return std::string(30, '!');
    };
    ASSERT_EQ(ecf_InicializaDLL("COM5"), ECF_OK);
  }
  // The result and the frames of one call, from a frame filled with one byte.
  struct Outcome {
    int result;
    std::vector<std::string> frames;
  };
  static Outcome Run(const Call& c, const char* text) {
    std::memset(g_command_frame, '~', kCommandFrameSize);
    Fiscal().requests.clear();
    int result = c.run(text);
    return {result, Fiscal().requests};
  }
};

// A null text is the empty text, for every argument of every export.
TEST_F(BadInput, NullArgumentsAreEmptyTexts) {
  for (const Call& c : Calls()) {
    Outcome null_args = Run(c, nullptr);
    Outcome empty = Run(c, "");
    EXPECT_EQ(null_args.result, empty.result) << c.name;
    EXPECT_EQ(null_args.frames, empty.frames) << c.name;
  }
  // The exports with no text to take, or an output only.
  EXPECT_EQ(ecf_LeRegistrador("001", nullptr), ECF_OK);
  EXPECT_EQ(ecf_VersaoDLL(nullptr), 0);
  ecf_LogSerial(nullptr);
  EXPECT_FALSE(State().trace_on);
  EXPECT_EQ(ecf_ProximoTimeout(nullptr), 0);
  EXPECT_EQ(ThreadTimeout(), 0);
}

// Texts far longer than any field, with bytes above 127 and a zero byte inside: every field is cut
// to its width, so every frame has the length it has for an empty text, and the bytes above 127
// go out as they are. The raw command carries its text and has rules of its own.
TEST_F(BadInput, OversizedTextsAreCutToTheirFields) {
  std::string huge(5000, '\xe9');
  huge[10] = '\xff';
  std::string with_zero("\xe7\xe3"
                        "abc\0"
                        "def",
                        9);
  for (const Call& c : Calls()) {
    if (std::string(c.name) == "Velmora") continue;
    Outcome empty = Run(c, "");
    for (const std::string* text : {&huge, &with_zero}) {
      Outcome big = Run(c, text->c_str());
      ASSERT_EQ(big.frames.size(), empty.frames.size()) << c.name;
      for (size_t i = 0; i < big.frames.size(); ++i) {
        EXPECT_EQ(big.frames[i].size(), empty.frames[i].size()) << c.name;
      }
    }
  }
  // A text field holds the high bytes unchanged; a zero byte ends a text.
  Run(Calls()[3], huge.c_str());  // VendaItem
  ASSERT_EQ(Fiscal().requests.size(), 1u);
  EXPECT_EQ(Fiscal().requests[0].substr(4, 13), huge.substr(0, 13));
  Run(Calls()[3], with_zero.c_str());
  EXPECT_EQ(Fiscal().requests[0].substr(4, 13), "\xe7\xe3"
                                                "abc        ");
}

TEST_F(BadInput, CountsAndNumbersPastTheirFields) {
  struct Case {
    const char* what;
    std::function<int()> call;
    int result;
    const char* field;  // the field's bytes after the header; null: nothing sent
  };
  const Case cases[] = {
      {"free lines 999", [] { return ecf_LinhasLivres("999", "x"); }, ECF_OK, "999"},
      {"free lines 1000", [] { return ecf_LinhasLivres("1000", "x"); }, ECF_BUFFER_LIMIT, nullptr},
      {"free lines 2^31", [] { return ecf_LinhasLivres("2147483647", "x"); }, ECF_BUFFER_LIMIT,
       nullptr},
      {"free lines negative", [] { return ecf_LinhasLivres("-7", "x"); }, ECF_OK, "-00"},
      {"line feed digits", [] { return ecf_AvancaLinhas("+12345"); }, ECF_OK, "12"},
      {"line feed sign", [] { return ecf_AvancaLinhas("-99"); }, ECF_OK, "-9"},
      {"stub smallest", [] { return ecf_CupomStub(INT32_MIN); }, ECF_OK, "-2147483"},
  };
  for (const Case& c : cases) {
    Fiscal().requests.clear();
    EXPECT_EQ(c.call(), c.result) << c.what;
    if (c.field == nullptr) {
      EXPECT_TRUE(Fiscal().requests.empty()) << c.what;
    } else {
      ASSERT_EQ(Fiscal().requests.size(), 1u) << c.what;
      EXPECT_EQ(Fiscal().requests[0].substr(4, std::strlen(c.field)), c.field) << c.what;
    }
  }
}

TEST_F(BadInput, DeviceNameLongerThan29CharactersIsRefused) {
  ASSERT_EQ(ecf_FinalizaDLL(), ECF_OK);
  const std::string longest(29, 'P');
  EXPECT_EQ(ecf_InicializaDLL((longest + "Q").c_str()), ECF_PORT_OPEN_FAILED);
  EXPECT_FALSE(State().initialised);
  EXPECT_EQ(ecf_InicializaDLL(std::string(5000, 'P').c_str()), ECF_PORT_OPEN_FAILED);
  Fiscal().connect_answer = 1;
  EXPECT_EQ(ecf_InicializaDLL(longest.c_str()), ECF_OK);
  EXPECT_STREQ(State().device, longest.c_str());
}

// The layout path holds 91 characters: a readable file under a longer path is refused with 20
// before anything is read or written, and the same layout under a path of 91 characters prints.
TEST_F(BadInput, LayoutPathOver91CharactersIsRefused) {
  const std::string layout =
      "[B]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\n"
      "Data=45,52,60\neSpacamento=12\n";
  const std::string longest = std::string(87, 'p') + ".ini";  // 91 characters
  const std::string longer = "p" + longest;
  os.files.files[longest] = {layout, 1};
  os.files.files[longer] = {layout, 1};
  auto print = [](const std::string& path) {
    return ecf_ImprimeCheque("1", "UM", "X", "", "SP", "14/12/2026", "", "B", path.c_str());
  };
  Fiscal().requests.clear();
  EXPECT_EQ(print(longer), ECF_FILE_ERROR);
  EXPECT_TRUE(Fiscal().requests.empty());
  EXPECT_EQ(os.files.files.count("state/quorst.ini"), 0u);
  EXPECT_EQ(print(longest), ECF_OK);
  EXPECT_EQ(Fiscal().requests.size(), 1u);
  EXPECT_EQ(print(std::string(5000, 'p')), ECF_FILE_ERROR);
}

// A library that says it delivered more than the reply may hold: the driver takes no more than it
// asked for, for the result, the register copy and the trace.
TEST_F(BadInput, LibraryReportingMoreBytesThanItMayIsHeldToTheReply) {
  ecf_LogSerial("1");
  Fiscal().reported = 100000;
  EXPECT_EQ(ecf_EstadoImpressora(), '!');
  char out[31];
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(ecf_LeRegistrador("001", out), ECF_OK);
  EXPECT_EQ(std::string(out), std::string(30, '!'));
  std::string t = os.files.Read("Mon.log");
  EXPECT_NE(t.find("] - !\r\nTX ["), std::string::npos);
  const std::string last = "] - " + std::string(30, '!');
  EXPECT_EQ(t.substr(t.size() - last.size()), last);
  Fiscal().reported = -1;
}

}  // namespace
}  // namespace tamrisk::testing
