// The fixed-frame printer commands: each export is one layout row and one exchange.
#include "commands/commands.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/driver_state.h"
#include "core/frame.h"
#include "core/transact.h"
#include "platform/platform.h"
#include "tamrisk.h"

namespace tamrisk {

const CommandLayout& Layout(const char* code) { return *FindLayout(code); }

int SendWrittenFrame(const CommandLayout& row) {
  return Transact(row.send_len(), row.reply_len, row.timeout_s, row.cts_flow, row.close_after);
}

int SendFixedFrame(const char* code, std::initializer_list<const char*> args) {
  ExclusiveCall exclusive;
  const CommandLayout& row = Layout(code);
  WriteFrame(row, args.begin());
  return SendWrittenFrame(row);
}

namespace {

constexpr int kMaxReportPolls = 100;
constexpr double kFirstWaitS = 15;
constexpr double kLaterWaitS = 3;
constexpr uint32_t kPollSleepMs = 20;

// The free-lines count field has three digits and the text area 410 bytes.
constexpr int kFreeLinesMaxCount = 999;
constexpr int kFreeLinesTextOffset = 7;

bool IsMode(const char* text, char mode) { return text != nullptr && text[0] == mode; }

}  // namespace

// While the printer prints a report it does not answer; a status exchange then ends with 10.
// The first poll follows the report at once; after a busy answer, the next poll comes once more
// than 15 s (after the first poll) or 3 s (after later ones) have passed on the whole-second
// calendar clock since the mark taken before that poll. At most 100 polls. The waits sleep in
// short steps instead of reading the clock continuously, so they cost no processor time.
void WaitForReportEnd() {
  Clock& clock = *ActivePlatform().clock;
  std::time_t mark = clock.Now();
  double limit = kFirstWaitS;
  for (int polls = 0; polls < kMaxReportPolls;) {
    if (ecf_EstadoImpressora() != ECF_REPLY_INCOMPLETE) return;
    while (std::difftime(clock.Now(), mark) <= limit) clock.SleepMs(kPollSleepMs);
    mark = clock.Now();
    ++polls;
    limit = kLaterWaitS;
  }
}

}  // namespace tamrisk

using namespace tamrisk;

extern "C" {

// The status command, the model of every command: four bytes, one status byte back within 2 s.
int TAMRISK_CALL ecf_EstadoImpressora(void) { return SendFixedFrame("00", {}); }

// Receipt and sale commands.

int TAMRISK_CALL ecf_AbreGaveta(void) { return SendFixedFrame("01", {}); }

int TAMRISK_CALL ecf_LeSensor(const char* sensor) { return SendFixedFrame("02", {sensor}); }

int TAMRISK_CALL ecf_AvancaLinhas(const char* count) { return SendFixedFrame("03", {count}); }

// The register read answers 30 bytes of data; they are copied out whatever the result, so that
// the caller always gets a terminated text (and tests the result before using it).
int TAMRISK_CALL ecf_LeRegistrador(const char* reg, char* out31) {
  ExclusiveCall exclusive;
  int result = SendFixedFrame("04", {reg});
  if (out31 != nullptr) {
    std::memcpy(out31, g_reply_buffer, 30);
    out31[30] = 0;
  }
  return result;
}

int TAMRISK_CALL ecf_VendaItem(const char* code, const char* description, const char* quantity,
                               const char* price, const char* rate, const char* unit,
                               const char* option) {
  return SendFixedFrame("05", {code, description, quantity, price, rate, unit, option});
}

int TAMRISK_CALL ecf_CancelaVenda(const char* field8) { return SendFixedFrame("06", {field8}); }

int TAMRISK_CALL ecf_CancelaCupom(const char* field8) { return SendFixedFrame("07", {field8}); }

int TAMRISK_CALL ecf_FechaCupom(const char* field8) { return SendFixedFrame("09", {field8}); }

int TAMRISK_CALL ecf_Pagamento(const char* form, const char* text10, const char* amount) {
  return SendFixedFrame("10", {form, text10, amount});
}

int TAMRISK_CALL ecf_ImprimeCabecalho(void) { return SendFixedFrame("11", {}); }

int TAMRISK_CALL ecf_CargaCliche(const char* option, const char* line1, const char* line2,
                                 const char* line3, const char* field3a, const char* field3b) {
  return SendFixedFrame("13", {option, line1, line2, line3, field3a, field3b});
}

int TAMRISK_CALL ecf_IdComprador(const char* text40a, const char* option, const char* field18,
                                 const char* text40b, const char* text40c) {
  return SendFixedFrame("14", {text40a, option, field18, text40b, text40c});
}

int TAMRISK_CALL ecf_CargaAliquota(const char* number, const char* rate) {
  return SendFixedFrame("15", {number, rate});
}

int TAMRISK_CALL ecf_CancelaItem(const char* item) { return SendFixedFrame("17", {item}); }

int TAMRISK_CALL ecf_AcrescimoSubtotal(const char* text10, const char* amount) {
  return SendFixedFrame("18", {text10, amount});
}

int TAMRISK_CALL ecf_DescontoSubtotal(const char* text10, const char* amount) {
  return SendFixedFrame("19", {text10, amount});
}

int TAMRISK_CALL ecf_DescontoItem(const char* option, const char* text10, const char* amount) {
  return SendFixedFrame("20", {option, text10, amount});
}

// Mode '0' sends the date and time; '1' and '2' send zeros in their place; any other mode leaves
// those bytes as earlier frames left them.
int TAMRISK_CALL ecf_ProgramaRelogio(const char* mode, const char* date, const char* time) {
  ExclusiveCall exclusive;
  const CommandLayout& row = Layout("22");
  if (IsMode(mode, '0')) {
    WriteFrame(row, std::initializer_list<const char*>{mode, date, time}.begin());
  } else if (IsMode(mode, '1') || IsMode(mode, '2')) {
    WriteFrame(row, std::initializer_list<const char*>{mode, "00000000", "000000"}.begin());
  } else {
    StartFrame(row.code);
    WriteField(row.offset(0), row.fields[0], mode);
  }
  return SendWrittenFrame(row);
}

int TAMRISK_CALL ecf_FormaPagamento(const char* number, const char* description) {
  return SendFixedFrame("23", {number, description});
}

int TAMRISK_CALL ecf_DefineAliquota(const char* number, const char* rate, const char* option) {
  return SendFixedFrame("25", {number, rate, option});
}

int TAMRISK_CALL ecf_EspacamentoLinhas(const char* spacing) {
  return SendFixedFrame("26", {spacing});
}

int TAMRISK_CALL ecf_CupomStub(int32_t number) {
  ExclusiveCall exclusive;
  const CommandLayout& row = Layout("30");
  StartFrame(row.code);
  WriteNumber(row.offset(0), row.fields[0].width, number);
  return SendWrittenFrame(row);
}

// Linked documents, reports and device commands.

int TAMRISK_CALL ecf_Relatorio_XZ(const char* mode) {
  ExclusiveCall exclusive;
  int result = SendFixedFrame("08", {mode});
  if (IsMode(mode, '1') && result == ECF_OK) WaitForReportEnd();
  return result;
}

int TAMRISK_CALL ecf_Propaganda(const char* text) { return SendFixedFrame("12", {text}); }

int TAMRISK_CALL ecf_CargaNaoVinculado(const char* number, const char* description,
                                       const char* option) {
  return SendFixedFrame("24", {number, description, option});
}

int TAMRISK_CALL ecf_VinculadoTEF(const char* number1, const char* field16, const char* amount,
                                  const char* text, const char* number2, const char* number3) {
  return SendFixedFrame("27", {number1, field16, amount, text, number2, number3});
}

int TAMRISK_CALL ecf_Autentica(const char* text) { return SendFixedFrame("29", {text}); }

int TAMRISK_CALL ecf_NovoEstabelecimento(const char* field18, const char* field15a,
                                         const char* field15b) {
  return SendFixedFrame("35", {field18, field15a, field15b});
}

int TAMRISK_CALL ecf_VinculadoCartao(const char* number1, const char* field16, const char* field4,
                                     const char* amount, const char* text, const char* number2,
                                     const char* number3) {
  return SendFixedFrame("36", {number1, field16, field4, amount, text, number2, number3});
}

int TAMRISK_CALL ecf_Mecanismo(const char* mechanism) { return SendFixedFrame("39", {mechanism}); }

int TAMRISK_CALL ecf_EmiteNaoVinculado(const char* number, const char* text, const char* amount) {
  return SendFixedFrame("42", {number, text, amount});
}

int TAMRISK_CALL ecf_VinculadoNSeq(const char* sequence, const char* number2, const char* text) {
  return SendFixedFrame("44", {sequence, number2, text});
}

int TAMRISK_CALL ecf_FinalizaRelatorio(void) { return SendFixedFrame("45", {}); }

int TAMRISK_CALL ecf_CortaPapel(void) { return SendFixedFrame("46", {}); }

int TAMRISK_CALL ecf_CMC7ToECF(void) { return SendFixedFrame("47", {}); }

// The count goes to a three-digit field and the text to a fixed area behind it: exactly count
// bytes of text (zero bytes past its end) and a zero behind them. A count of 1000 or more does not
// fit the field, and is refused with nothing sent.
int TAMRISK_CALL ecf_LinhasLivres(const char* count_text, const char* text) {
  ExclusiveCall exclusive;
  const CommandLayout& row = Layout("48");
  int count = count_text != nullptr ? std::atoi(count_text) : 0;
  if (count > kFreeLinesMaxCount) return State().initialised ? ECF_BUFFER_LIMIT : ECF_NOT_OPEN;
  StartFrame(row.code);
  WriteNumber(row.offset(0), row.fields[0].width, count);
  if (count > 0) {
    std::strncpy(reinterpret_cast<char*>(g_command_frame) + kFreeLinesTextOffset,
                 text != nullptr ? text : "", static_cast<size_t>(count));
    g_command_frame[kFreeLinesTextOffset + count] = 0;
  }
  return SendWrittenFrame(row);
}

int TAMRISK_CALL ecf_EjetarCheque(void) { return SendFixedFrame("49", {}); }

int TAMRISK_CALL ecf_Vinculado(const char* number1, const char* field16, const char* amount,
                               const char* field20, const char* option, const char* text,
                               const char* number2, const char* number3) {
  return SendFixedFrame("50", {number1, field16, amount, field20, option, text, number2, number3});
}

int TAMRISK_CALL ecf_Rascunho(const char* text) { return SendFixedFrame("51", {text}); }

int TAMRISK_CALL ecf_ContrasteTermico(const char* contrast) {
  return SendFixedFrame("52", {contrast});
}

int TAMRISK_CALL ecf_CruzarCheque(const char* option, const char* line1, const char* line2,
                                  const char* line3) {
  return SendFixedFrame("54", {option, line1, line2, line3});
}

int TAMRISK_CALL ecf_CodigoBarras(const char* option, const char* barcode) {
  return SendFixedFrame("56", {option, barcode});
}

int TAMRISK_CALL ecf_PropagandaEx(const char* text) { return SendFixedFrame("57", {text}); }

int TAMRISK_CALL ecf_ChancelarCheque(const char* number1, const char* number2, const char* text) {
  return SendFixedFrame("59", {number1, number2, text});
}

}  // extern "C"
