// Drives the printer named on the command line through the driver's exports: version, status,
// a whole fiscal receipt, an X report and a linked document, printing every call and its result.
#include <cstdio>

#include "tamrisk.h"

namespace {

int failures = 0;

void Show(const char* call, int result) {
  std::printf("  %-58s -> %3d%s\n", call, result, result == ECF_OK ? "  (accepted)" : "");
  if (result != ECF_OK) ++failures;
}

#define CALL(expr) Show(#expr, expr)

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

  std::printf("\nA fiscal receipt\n");
  CALL(ecf_AbreGaveta());
  CALL(ecf_ImprimeCabecalho());
  CALL(ecf_FormaPagamento("1", "DINHEIRO"));
  CALL(ecf_FormaPagamento("2", "CARTAO"));
  CALL(ecf_CargaAliquota("1", "1800"));
  CALL(ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0"));
  CALL(ecf_VendaItem("7891000200200", "FEIJAO PRETO 1KG", "2,000", "8,49", "T1", "UN", "0"));
  CALL(ecf_VendaItem("7891000300307", "CAFE TORRADO 500G", "1,000", "15,75", "T1", "UN", "0"));
  CALL(ecf_CancelaItem("2"));
  CALL(ecf_DescontoItem("0", "DESC ITEM", "1,00"));
  CALL(ecf_AcrescimoSubtotal("ACRESCIMO", "0,50"));
  CALL(ecf_DescontoSubtotal("DESCONTO", "2,00"));
  CALL(ecf_Pagamento("1", "DINHEIRO", "20,00"));
  CALL(ecf_Pagamento("2", "CARTAO", "17,15"));
  CALL(ecf_FechaCupom("OBRIGADO"));

  std::printf("\nAn X report and a linked document\n");
  CALL(ecf_Relatorio_XZ("1"));
  CALL(ecf_Vinculado("02", "000123", "17,15", "CARTAO", "1", "COMPROVANTE DE PAGAMENTO", "01", "01"));
  CALL(ecf_FinalizaRelatorio());

  char reg[31];
  CALL(ecf_LeRegistrador("001", reg));
  std::printf("  register 001: \"%s\"\n", reg);

  std::printf("\nClosing\n");
  CALL(ecf_FinalizaDLL());
  std::printf("\n%d call(s) not accepted\n", failures);
  return failures == 0 ? 0 : 1;
}
