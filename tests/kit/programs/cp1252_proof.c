/* Sells every character of the Windows-1252 table through the C interface (the bytes as they
 * are) and prints the register field it reads. Usage: cp1252_proof DEVICE TABLE
 * (see binding_cp1252.sh) */
#include <stdio.h>
#include <string.h>

#include <tamrisk.h>

int main(int argc, char** argv) {
  unsigned char table[256];
  char line[512], sale[63], data[31];
  size_t count = 0, i;
  unsigned int byte;
  int result = 0;
  FILE* file;
  if (argc != 3 || (file = fopen(argv[2], "r")) == NULL) return 2;
  while (fgets(line, sizeof line, file) != NULL && count < sizeof table) {
    if (line[0] != '#' && sscanf(line, "%2x", &byte) == 1) table[count++] = (unsigned char)byte;
  }
  fclose(file);
  if (ecf_InicializaDLL(argv[1]) != ECF_OK) return 1;
  for (i = 0; i < count && result == 0; i += 62) {
    size_t n = count - i < 62 ? count - i : 62;
    memcpy(sale, table + i, n);
    sale[n] = 0;
    if (ecf_VendaItem("1", sale, "1,000", "1,00", "T1", "UN", "0") != ECF_OK) result = 1;
  }
  memset(data, 0, sizeof data);
  if (result == 0 && ecf_LeRegistrador("001", data) == ECF_OK) {
    printf("register ");
    for (i = 0; i < 30; ++i) printf("%02x", (unsigned char)data[i]);
    printf("\n");
  } else {
    result = 1;
  }
  ecf_FinalizaDLL();
  return result;
}
