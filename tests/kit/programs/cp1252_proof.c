/* Sells every character of the Windows-1252 table through the C interface, each description
 * written as UTF-8 (as a C program on Linux holds its text) and converted by tamrisk_cp1252.h,
 * checks that texts the helper cannot convert are refused before anything is sent, and prints
 * the register field it reads. Then sells a description written in this (UTF-8) file and the one
 * given on the command line, converted the same way.
 * Usage: cp1252_proof DEVICE TABLE TEXT     (see binding_cp1252.sh) */
#include <stdio.h>
#include <string.h>

#include <tamrisk.h>
#include <tamrisk_cp1252.h>

/* The same text as check_cp1252_frames.py's LITERAL. */
static const char kLiteral[] = "CAFÉ PÃO AÇÚCAR ÉÇÕ café açúcar pão €™";

/* Appends the UTF-8 bytes of a code point. */
static size_t append_utf8(unsigned long c, char* out) {
  if (c < 0x80) {
    out[0] = (char)c;
    return 1;
  }
  if (c < 0x800) {
    out[0] = (char)(0xC0 | (c >> 6));
    out[1] = (char)(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = (char)(0xE0 | (c >> 12));
  out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
  out[2] = (char)(0x80 | (c & 0x3F));
  return 3;
}

/* Sells a UTF-8 description; 1 when the helper refused it (the message printed after prefix),
 * -1 when the printer did not accept it, 0 when sold. */
static int sell(const char* utf8, const char* prefix) {
  char description[256], message[200];
  tamrisk_text_error error;
  int status = tamrisk_utf8_to_cp1252(utf8, description, sizeof description, &error);
  if (status != TAMRISK_TEXT_OK) {
    tamrisk_text_message(status, &error, "description", message, sizeof message);
    printf("%s%s\n", prefix, message);
    return 1;
  }
  return ecf_VendaItem("1", description, "1,000", "1,00", "T1", "UN", "0") == ECF_OK ? 0 : -1;
}

int main(int argc, char** argv) {
  /* 62 characters to a sale: at most 3 UTF-8 bytes each. */
  char line[512], sale[62 * 3 + 1], data[31];
  static const char* const refused[] = {"SETA \xE2\x86\x92", "\xC2\x81",
                                        "EMOJI \xF0\x9F\x98\x80"};
  unsigned long code_points[256];
  size_t count = 0, i, n, length;
  unsigned int byte;
  int result = 0;
  FILE* file;
  if (argc != 4 || (file = fopen(argv[2], "r")) == NULL) return 2;
  while (fgets(line, sizeof line, file) != NULL && count < 256) {
    if (line[0] != '#' && sscanf(line, "%2x %lx", &byte, &code_points[count]) == 2) ++count;
  }
  fclose(file);
  if (ecf_InicializaDLL(argv[1]) != ECF_OK) return 1;
  for (i = 0; i < count && result == 0; i += 62) {
    length = 0;
    for (n = i; n < count && n < i + 62; ++n) length += append_utf8(code_points[n], sale + length);
    sale[length] = 0;
    if (sell(sale, "refused: ") != 0) result = 1;
  }
  if (result == 0 && (sell(kLiteral, "refused: ") != 0 || sell(argv[3], "argument refused: ") < 0)) {
    result = 1;
  }
  for (i = 0; result == 0 && i < sizeof refused / sizeof refused[0]; ++i) {
    if (sell(refused[i], "refused: ") != 1) result = 1;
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
