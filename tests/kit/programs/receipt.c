/* A caller's first program: open the driver on a device, load the tax rate and the payment form
 * the sale uses, sell two items, take the payment, close the receipt and close the driver. Amounts
 * are texts in the printer's format (quantities "1,000", prices and payments "12,90"); accented
 * descriptions are Windows-1252 bytes. Written in C99 against the public header only, so it also
 * checks that the header compiles cleanly (-std=c99 -Wall -Wextra -Werror) for every target and
 * links against every build of the library; on the fiscal simulated printer it ends with the
 * receipt closed.
 * Usage: receipt DEVICE   (exit 0 when every command was accepted) */
#include <stdio.h>
#include <string.h>

#include <tamrisk.h>

static int failures = 0;

static void expect_ok(const char* what, int result) {
  printf("%-18s %d%s\n", what, result, result == ECF_OK ? "" : "  <- not accepted");
  if (result != ECF_OK) ++failures;
}

int main(int argc, char** argv) {
  char version[64];
  int opened;
  if (argc != 2) {
    fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
    return 2;
  }
  memset(version, 0, sizeof(version));
  ecf_VersaoDLL(version);
  printf("driver %s\n", version);

  opened = ecf_InicializaDLL(argv[1]);
  expect_ok("ecf_InicializaDLL", opened);
  if (opened != ECF_OK) return 1;
  expect_ok("ecf_CargaAliquota", ecf_CargaAliquota("01", "1800")); /* tax rate 01: 18,00 % */
  expect_ok("ecf_FormaPagamento", ecf_FormaPagamento("01", "DINHEIRO"));
  expect_ok("ecf_VendaItem", ecf_VendaItem("7891000100103", "CAF\xC9 TORRADO 500G", "1,000",
                                            "12,90", "T1", "UN", "0"));
  expect_ok("ecf_VendaItem", ecf_VendaItem("7891000055120", "A\xC7\xDA" "CAR REFINADO 1KG",
                                            "2,000", "3,50", "T1", "KG", "0"));
  expect_ok("ecf_Pagamento", ecf_Pagamento("01", "DINHEIRO", "20,00"));
  expect_ok("ecf_FechaCupom", ecf_FechaCupom("OBRIGADO"));
  expect_ok("ecf_FinalizaDLL", ecf_FinalizaDLL());
  return failures == 0 ? 0 : 1;
}
