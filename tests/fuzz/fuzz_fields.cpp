// Every fixed-frame export on arbitrary argument texts (null pointers included): the frame on the
// wire is exactly its layout's length and holds what the field formats make of the arguments, and
// nothing is written outside the CommandFrame (AddressSanitizer watches its bounds).
//
// Input: one byte choosing the export, one byte whose bits make the first eight arguments null,
// four bytes for the integer of ecf_CupomStub, then the argument texts separated by zero bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/layouts.h"
#include "core/driver_state.h"
#include "fakes.h"
#include "tamrisk.h"

namespace tamrisk {
namespace {

using Args = std::vector<const char*>;

struct Export {
  const char* code;
  std::function<int(const Args&)> call;
};

#define A(i) a[i]
const Export kExports[] = {
    {"00", [](const Args&) { return ecf_EstadoImpressora(); }},
    {"01", [](const Args&) { return ecf_AbreGaveta(); }},
    {"02", [](const Args& a) { return ecf_LeSensor(A(0)); }},
    {"03", [](const Args& a) { return ecf_AvancaLinhas(A(0)); }},
    {"05", [](const Args& a) { return ecf_VendaItem(A(0), A(1), A(2), A(3), A(4), A(5), A(6)); }},
    {"06", [](const Args& a) { return ecf_CancelaVenda(A(0)); }},
    {"07", [](const Args& a) { return ecf_CancelaCupom(A(0)); }},
    {"08", [](const Args& a) { return ecf_Relatorio_XZ(A(0)); }},
    {"09", [](const Args& a) { return ecf_FechaCupom(A(0)); }},
    {"10", [](const Args& a) { return ecf_Pagamento(A(0), A(1), A(2)); }},
    {"11", [](const Args&) { return ecf_ImprimeCabecalho(); }},
    {"12", [](const Args& a) { return ecf_Propaganda(A(0)); }},
    {"13", [](const Args& a) { return ecf_CargaCliche(A(0), A(1), A(2), A(3), A(4), A(5)); }},
    {"14", [](const Args& a) { return ecf_IdComprador(A(0), A(1), A(2), A(3), A(4)); }},
    {"15", [](const Args& a) { return ecf_CargaAliquota(A(0), A(1)); }},
    {"17", [](const Args& a) { return ecf_CancelaItem(A(0)); }},
    {"18", [](const Args& a) { return ecf_AcrescimoSubtotal(A(0), A(1)); }},
    {"19", [](const Args& a) { return ecf_DescontoSubtotal(A(0), A(1)); }},
    {"20", [](const Args& a) { return ecf_DescontoItem(A(0), A(1), A(2)); }},
    {"23", [](const Args& a) { return ecf_FormaPagamento(A(0), A(1)); }},
    {"24", [](const Args& a) { return ecf_CargaNaoVinculado(A(0), A(1), A(2)); }},
    {"25", [](const Args& a) { return ecf_DefineAliquota(A(0), A(1), A(2)); }},
    {"26", [](const Args& a) { return ecf_EspacamentoLinhas(A(0)); }},
    {"27", [](const Args& a) { return ecf_VinculadoTEF(A(0), A(1), A(2), A(3), A(4), A(5)); }},
    {"29", [](const Args& a) { return ecf_Autentica(A(0)); }},
    {"35", [](const Args& a) { return ecf_NovoEstabelecimento(A(0), A(1), A(2)); }},
    {"36",
     [](const Args& a) { return ecf_VinculadoCartao(A(0), A(1), A(2), A(3), A(4), A(5), A(6)); }},
    {"39", [](const Args& a) { return ecf_Mecanismo(A(0)); }},
    {"42", [](const Args& a) { return ecf_EmiteNaoVinculado(A(0), A(1), A(2)); }},
    {"44", [](const Args& a) { return ecf_VinculadoNSeq(A(0), A(1), A(2)); }},
    {"45", [](const Args&) { return ecf_FinalizaRelatorio(); }},
    {"46", [](const Args&) { return ecf_CortaPapel(); }},
    {"47", [](const Args&) { return ecf_CMC7ToECF(); }},
    {"49", [](const Args&) { return ecf_EjetarCheque(); }},
    {"50",
     [](const Args& a) { return ecf_Vinculado(A(0), A(1), A(2), A(3), A(4), A(5), A(6), A(7)); }},
    {"51", [](const Args& a) { return ecf_Rascunho(A(0)); }},
    {"52", [](const Args& a) { return ecf_ContrasteTermico(A(0)); }},
    {"54", [](const Args& a) { return ecf_CruzarCheque(A(0), A(1), A(2), A(3)); }},
    {"56", [](const Args& a) { return ecf_CodigoBarras(A(0), A(1)); }},
    {"57", [](const Args& a) { return ecf_PropagandaEx(A(0)); }},
    {"59", [](const Args& a) { return ecf_ChancelarCheque(A(0), A(1), A(2)); }},
    // Frames of their own making, checked below.
    {"04", nullptr},
    {"22", nullptr},
    {"30", nullptr},
    {"48", nullptr},
};
#undef A

std::string Text(const char* arg) { return arg != nullptr ? std::string(arg) : std::string(); }

// The field formats, written plainly: a text cut and padded to its width; a number as atoi reads
// it, zero-filled to at least its width, of which the frame keeps the first width characters.
std::string Field(const FieldSpec& spec, const char* arg) {
  std::string text = Text(arg);
  size_t w = spec.width;
  switch (spec.kind) {
    case FieldKind::kLeftText:
      text = text.substr(0, w);
      return text + std::string(w - text.size(), ' ');
    case FieldKind::kRightText:
      text = text.substr(0, w);
      return std::string(w - text.size(), ' ') + text;
    case FieldKind::kNumber: {
      long long value = std::atoi(text.c_str());
      std::string digits = std::to_string(value < 0 ? -value : value);
      if (digits.size() < w) digits = std::string(w - digits.size(), '0') + digits;
      if (value < 0) digits = "-" + digits;
      return digits.substr(0, w);
    }
    case FieldKind::kChar: return std::string(1, text.empty() ? '\0' : text[0]);
    case FieldKind::kFixed: return std::string(1, spec.fixed);
    case FieldKind::kArea: break;
  }
  return std::string();
}

std::string Header(const char* code) {
  return std::string("\x1b"
                     "f") +
         code;
}

std::string ExpectedFrame(const CommandLayout& row, const Args& args) {
  std::string frame = Header(row.code);
  size_t arg = 0;
  for (int i = 0; i < row.field_count; ++i) {
    const FieldSpec& spec = row.fields[i];
    bool takes = spec.kind != FieldKind::kFixed && spec.kind != FieldKind::kArea;
    frame += Field(spec, takes ? args[arg++] : nullptr);
  }
  return frame;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_fields: %s\n", what);
    std::abort();
  }
}

struct Rig {
  testing::FakePlatform os;
  Rig() {
    testing::Fiscal().present = false;
    Check(ecf_InicializaDLL("COM5") == ECF_OK, "the driver opens on the fake port");
  }
};

}  // namespace
}  // namespace tamrisk

using namespace tamrisk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig* rig = new Rig;
  if (size < 6) return 0;
  const Export& e = kExports[data[0] % (sizeof(kExports) / sizeof(kExports[0]))];
  uint8_t nulls = data[1];
  int32_t stub;
  std::memcpy(&stub, data + 2, sizeof(stub));
  // Eight texts, each ending at a zero byte or at the end of the input.
  std::string rest(reinterpret_cast<const char*>(data + 6), size - 6);
  std::vector<std::string> texts;
  size_t at = 0;
  while (texts.size() < kMaxFields) {
    size_t end = rest.find('\0', at);
    texts.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  texts.resize(kMaxFields);
  Args args;
  // The mask's eight bits reach the first eight arguments, all that a fixed-frame export takes.
  for (int i = 0; i < kMaxFields; ++i) {
    args.push_back(i < 8 && ((nulls >> i) & 1) ? nullptr : texts[i].c_str());
  }

  std::vector<std::string>& frames = rig->os.serial.frames;
  frames.clear();
  rig->os.serial.calls.clear();
  testing::Fiscal().requests.clear();
  const CommandLayout& row = *FindLayout(e.code);
  const std::string code = e.code;
  int result;
  std::string expected;
  size_t checked = 0;  // bytes of the frame the model knows; the rest may be left from earlier
  if (e.call) {
    result = e.call(args);
    expected = ExpectedFrame(row, args);
    checked = expected.size();
  } else if (code == "04") {
    char* out = new char[31];
    result = ecf_LeRegistrador(args[0], out);
    Check(out[30] == 0, "the register copy ends in a zero");
    delete[] out;
    expected = ExpectedFrame(row, args);
    checked = expected.size();
  } else if (code == "22") {
    result = ecf_ProgramaRelogio(args[0], args[1], args[2]);
    char mode = Text(args[0]).empty() ? 0 : Text(args[0])[0];
    if (mode == '0') {
      expected = ExpectedFrame(row, args);
    } else if (mode == '1' || mode == '2') {
      expected = ExpectedFrame(row, {args[0], "00000000", "000000"});
    } else {
      expected = Header("22") + std::string(1, mode);  // the date and time stay as they were
    }
    expected.resize(std::max<size_t>(expected.size(), row.send_len()));
    checked = mode == '0' || mode == '1' || mode == '2' ? row.send_len() : 5;
  } else if (code == "30") {
    result = ecf_CupomStub(stub);
    std::string number = std::to_string(stub);
    expected = ExpectedFrame(row, {number.c_str()});
    checked = expected.size();
  } else {  // "48": a three-digit count and exactly count bytes of text behind it
    int count = std::atoi(Text(args[0]).c_str());
    result = ecf_LinhasLivres(args[0], args[1]);
    if (count > 999) {
      Check(result == ECF_BUFFER_LIMIT && frames.empty(), "a count over 999 is refused unsent");
      return 0;
    }
    expected = Header("48") + Field(Num(3), args[0]);
    if (count > 0) {
      std::string text = Text(args[1]).substr(0, static_cast<size_t>(count));
      text.resize(static_cast<size_t>(count), '\0');
      if (count < 410) text += '\0';
      expected += text;
    }
    checked = std::min<size_t>(expected.size(), row.send_len());
    expected.resize(std::max<size_t>(expected.size(), row.send_len()));
  }
  Check(result == ECF_OK || result == ECF_REPLY_INCOMPLETE, "the exchange runs");
  // An X report is followed by status polls; every other command sends its one frame.
  Check(frames.size() == 1 || (code == "08" && !frames.empty()), "one frame is sent");
  Check(frames[0].size() == static_cast<size_t>(row.send_len()), "the frame is exactly its length");
  Check(frames[0].compare(0, checked, expected, 0, checked) == 0, "the frame holds the fields");
  return 0;
}
