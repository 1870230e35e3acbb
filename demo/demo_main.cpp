// Drives the printer named on the command line through the driver's exports: version, status,
// a whole fiscal receipt with the refusals a fiscal printer gives, a sale whose reply may be lost
// and how the program finds out whether it was made, a linked document, register reads, the X
// and Z reports, printing every call and its result.
#include <cstdio>
#include <cstring>

#include "fiscal_status.h"
#include "tamrisk.h"

namespace {

int failures = 0;

// A result as the demo expected it or not: accepted (33), or refused with a status byte.
void Show(const char* call, int result, bool refusal_expected) {
  const char* note = result == ECF_OK ? "  (accepted)" : "";
  std::printf("  %-58s -> %3d%s", call, result, note);
  if (result == ECF_REPLY_INCOMPLETE) std::printf("  (no reply in time)");
  else if (result != ECF_OK)
    std::printf("  (refused: %s)", ecfsim::FiscalStatusMeaning(static_cast<uint8_t>(result)));
  std::printf("\n");
  if ((result == ECF_OK) == refusal_expected) ++failures;
}

#define CALL(expr) Show(#expr, expr, false)
#define REFUSED(expr) Show(#expr, expr, true)

void ShowRegister(const char* number, const char* what) {
  char reg[31];
  const int result = ecf_LeRegistrador(number, reg);
  if (result != ECF_OK) ++failures;
  std::printf("  register %s %-28s \"%s\"\n", number, what, result == ECF_OK ? reg : "(not read)");
}

// Reads one register into reg (31 bytes); false when the read itself fails.
bool ReadRegister(const char* number, char* reg) {
  reg[0] = '\0';
  return ecf_LeRegistrador(number, reg) == ECF_OK;
}

// A sale that must never be made twice. When its reply does not come (10, or another reception
// failure) the printer may have carried it out all the same: the receipt counter (register 002)
// and the item count of the receipt (022) say whether it did. Either one moved: the item is on
// the receipt. Neither: it is not, and the sale may be sent again.
int SellOnce(const char* code, const char* description, const char* quantity, const char* price,
             const char* tax) {
  char receipts[31], items[31], receipts_after[31], items_after[31];
  if (!ReadRegister("002", receipts) || !ReadRegister("022", items)) return ECF_REPLY_INCOMPLETE;
  ecf_ProximoTimeout("2");  // the printer answers a sale at once; do not wait 15 s for it
  int result = ecf_VendaItem(code, description, quantity, price, tax, "UN", "0");
  Show("ecf_VendaItem(...) (a sale that must not be made twice)", result, false);
  if (result != ECF_REPLY_INCOMPLETE && result != ECF_RX_ERROR) return result;
  --failures;  // a lost reply is what this part rehearses
  std::printf("  no reply: reading registers 002 and 022 to learn whether the item was sold\n");
  if (!ReadRegister("002", receipts_after) || !ReadRegister("022", items_after)) {
    std::printf("  the printer does not answer: the sale stays undecided\n");
    return result;
  }
  std::printf("  before: \"%s\" \"%s\"  after: \"%s\" \"%s\"\n", receipts, items, receipts_after,
              items_after);
  if (std::strcmp(receipts, receipts_after) != 0 || std::strcmp(items, items_after) != 0) {
    std::printf("  the item is on the receipt: it is not sold again\n");
    return ECF_OK;
  }
  std::printf("  the item is not on the receipt: selling it again\n");
  result = ecf_VendaItem(code, description, quantity, price, tax, "UN", "0");
  Show("ecf_VendaItem(...) (sent again)", result, false);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
    return 2;
  }
  const char* device = argv[1];
  char version[64];
  ecf_VersaoDLL(version);
  std::printf("Driver: %s\n", version);

  std::printf("\nOpening on %s\n", device);
  CALL(ecf_InicializaDLL(device));
  // The open takes the trace switch stored by the last close (off on a first run); switched on
  // here, the trace shows the session and the close stores "on" for the next run.
  ecf_LogSerial("1");
  CALL(ecf_EstadoImpressora());

  std::printf("\nThe printer's tables\n");
  CALL(ecf_CargaCliche("1", "MERCADO EXEMPLO", "RUA DAS FLORES 10", "SAO PAULO SP", "", ""));
  CALL(ecf_FormaPagamento("1", "DINHEIRO"));
  CALL(ecf_FormaPagamento("2", "CARTAO"));
  CALL(ecf_CargaAliquota("1", "1800"));

  std::printf("\nA fiscal receipt\n");
  CALL(ecf_AbreGaveta());
  CALL(ecf_ImprimeCabecalho());
  // scripts/demo.sh starts the simulated printer with "--lost-reply 05:1": this first sale is
  // carried out but its reply never arrives.
  if (SellOnce("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1") != ECF_OK) ++failures;
  CALL(ecf_VendaItem("7891000200200", "FEIJAO PRETO 1KG", "2,000", "8,49", "T1", "UN", "0"));
  REFUSED(ecf_VendaItem("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75", "T2", "UN", "0"));
  CALL(ecf_VendaItem("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75", "T1", "UN", "0"));
  CALL(ecf_CancelaItem("2"));
  REFUSED(ecf_CancelaItem("2"));
  CALL(ecf_DescontoItem("0", "DESC ITEM", "1,00"));
  CALL(ecf_AcrescimoSubtotal("ACRESCIMO", "0,50"));
  REFUSED(ecf_DescontoSubtotal("DESCONTO", "2,00"));  // one adjustment of the subtotal
  REFUSED(ecf_Pagamento("9", "VALE", "5,00"));
  CALL(ecf_Pagamento("1", "DINHEIRO", "20,00"));
  REFUSED(ecf_FechaCupom("OBRIGADO"));
  CALL(ecf_Pagamento("2", "CARTAO", "20,00"));
  CALL(ecf_FechaCupom("OBRIGADO"));

  std::printf("\nA linked document under the receipt\n");
  CALL(ecf_Vinculado("02", "000123", "20,00", "CARTAO", "1", "COMPROVANTE DE PAGAMENTO", "01",
                     "01"));
  CALL(ecf_FinalizaRelatorio());

  std::printf("\nRegisters\n");
  ShowRegister("001", "(grand total, cents)");
  ShowRegister("002", "(receipts)");
  ShowRegister("020", "(receipt total, cents)");
  ShowRegister("021", "(paid, cents)");
  ShowRegister("011", "(day cancellations, cents)");
  ShowRegister("014", "(day net sales, cents)");
  ShowRegister("031", "(day total at T01, cents)");

  std::printf("\nThe X and Z reports\n");
  CALL(ecf_Relatorio_XZ("0"));
  CALL(ecf_Relatorio_XZ("1"));
  REFUSED(ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0"));
  ShowRegister("006", "(Z reports)");

  std::printf("\nClosing\n");
  CALL(ecf_FinalizaDLL());
  std::printf("\n%d call(s) answered otherwise than expected\n", failures);
  return failures == 0 ? 0 : 1;
}
