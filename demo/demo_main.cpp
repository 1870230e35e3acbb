// Drives the printer named on the command line through the driver's exports: version, status,
// a whole fiscal receipt with the refusals a fiscal printer gives, a linked document, register
// reads, the X and Z reports, printing every call and its result.
#include <cstdio>

#include "fiscal_status.h"
#include "tamrisk.h"

namespace {

int failures = 0;

// A result as the demo expected it or not: accepted (33), or refused with a status byte.
void Show(const char* call, int result, bool refusal_expected) {
  const char* note = result == ECF_OK ? "  (accepted)" : "";
  std::printf("  %-58s -> %3d%s", call, result, note);
  if (result != ECF_OK)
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
  CALL(ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0"));
  CALL(ecf_VendaItem("7891000200200", "FEIJAO PRETO 1KG", "2,000", "8,49", "T1", "UN", "0"));
  REFUSED(ecf_VendaItem("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75", "T2", "UN", "0"));
  CALL(ecf_VendaItem("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75", "T1", "UN", "0"));
  CALL(ecf_CancelaItem("2"));
  REFUSED(ecf_CancelaItem("2"));
  CALL(ecf_DescontoItem("0", "DESC ITEM", "1,00"));
  CALL(ecf_AcrescimoSubtotal("ACRESCIMO", "0,50"));
  CALL(ecf_DescontoSubtotal("DESCONTO", "2,00"));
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
