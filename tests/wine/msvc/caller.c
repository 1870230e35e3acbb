/* A caller built the way a Microsoft toolchain builds one: compiled by clang-cl from tamrisk.h
 * alone, linked by lld-link against Tamrisk.lib alone, with no C runtime (none exists for the
 * test). It runs a receipt on the port named on its command line (default COM7) and prints each
 * call's result; exit code 0 when every call returned what a working printer answers. */
#include "tamrisk.h"

/* The few kernel32 functions the program needs, declared here: no Windows headers are used. */
typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) const char* __stdcall GetCommandLineA(void);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

static void put(const char* text) {
  unsigned long n = 0, written = 0;
  while (text[n]) ++n;
  WriteFile(GetStdHandle((unsigned long)-11), text, n, &written, 0);
}

static void put_number(int value) {
  char digits[12];
  int i = (int)sizeof digits - 1;
  unsigned int v = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
  digits[i] = 0;
  do {
    digits[--i] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) digits[--i] = '-';
  put(digits + i);
}

static int failures;

static void check(const char* name, int result, int expected) {
  put(result == expected ? "PASS " : "FAIL ");
  put(name);
  put(" => ");
  put_number(result);
  put("\r\n");
  if (result != expected) ++failures;
}

/* The last word of the command line: the port. */
static const char* port_argument(void) {
  const char* line = GetCommandLineA();
  const char* last = 0;
  int quoted = 0;
  for (; *line; ++line) {
    if (*line == '"') quoted = !quoted;
    if (!quoted && *line == ' ' && line[1] && line[1] != ' ') last = line + 1;
  }
  return last ? last : "COM7";
}

void caller_main(void) {
  char version[64];
  check("ecf_InicializaDLL", ecf_InicializaDLL(port_argument()), ECF_OK);
  check("ecf_VersaoDLL", ecf_VersaoDLL(version), 24);
  check("ecf_VendaItem",
        ecf_VendaItem("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "12,90", "01", "UN", "0"),
        ECF_OK);
  check("ecf_Pagamento", ecf_Pagamento("1", "DINHEIRO", "20,00"), ECF_OK);
  check("ecf_FechaCupom", ecf_FechaCupom("FIM"), ECF_OK);
  check("ecf_FinalizaDLL", ecf_FinalizaDLL(), ECF_OK);
  put(failures ? "FAIL\r\n" : "PASS\r\n");
  ExitProcess(failures ? 1u : 0u);
}
