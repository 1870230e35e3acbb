/* The UTF-8 to Windows-1252 helper of tamrisk_cp1252.h: every defined character of the table
 * gives its byte, and every text that cannot go as it was written is refused with the place and
 * the one-line message, leaving an empty output. No library is needed.
 * Usage: cp1252_text_test TABLE     (tests/kit/cp1252_table.txt; exit 0 when every case holds) */
#include <stdio.h>
#include <string.h>

#include <tamrisk_cp1252.h>

/* Each failed case adds one here; main's exit status and its PASS line both depend on it staying
   zero. */
static int failures = 0;

/* Prints the case and keeps going, so that one run reports every case that does not hold, not just
   the first. */
static void fail(const char* what, const char* detail) {
  printf("FAIL %s: %s\n", what, detail);
  ++failures;
}

/* The UTF-8 bytes of a code point (no check: the table holds valid ones). */
static size_t utf8(unsigned long c, char* out) {
  /* For example, U+00C9 (É) is at least 0x80 and below 0x800, so it takes two bytes: 0xC0 | (0xC9
     >> 6) = 0xC3 and 0x80 | (0xC9 & 0x3F) = 0x89, giving C3 89 as in the texts below. */
  if (c < 0x80) {
    out[0] = (char)c;
    return 1;
  }
  if (c < 0x800) {
    out[0] = (char)(0xC0 | (c >> 6));
    out[1] = (char)(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = (char)(0xE0 | (c >> 12));
    out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[2] = (char)(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | (c >> 18));
  out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
  out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
  out[3] = (char)(0x80 | (c & 0x3F));
  return 4;
}

/* Every character of the table, one by one and all in one text. */
static void table(const char* path) {
  char line[128], text[1024], out[512], expected[512], detail[160];
  size_t length = 0, count = 0;
  unsigned int byte;
  unsigned long code_point;
  tamrisk_text_error error;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    fail("table", "cannot open it");
    return;
  }
  while (fgets(line, sizeof line, file) != NULL) {
    /* One character's UTF-8 bytes, four at most, and its zero byte. */
    char one[5];
    size_t n;
    int status;
    /* Lines starting with '#' are skipped, as are lines that do not read as two hex numbers; the
       first number is the expected byte and the second the code point. */
    if (line[0] == '#' || sscanf(line, "%2x %lx", &byte, &code_point) != 2) continue;
    n = utf8(code_point, one);
    one[n] = 0;
    status = tamrisk_utf8_to_cp1252(one, out, sizeof out, &error);
    /* out[1] must be the zero byte, so each character has to convert to exactly one byte. */
    if (status != TAMRISK_TEXT_OK || (unsigned char)out[0] != byte || out[1] != 0) {
      sprintf(detail, "U+%04lX gave status %d, byte %02X; expected %02X", code_point, status,
              (unsigned char)out[0], byte);
      fail("table", detail);
    }
    /* Each character is also added to one long text, and its byte to the expected output, for the
       whole-table check below. */
    memcpy(text + length, one, n);
    length += n;
    expected[count++] = (char)byte;
  }
  fclose(file);
  text[length] = 0;
  if (count != 219) fail("table", "not the 219 characters from 0x20 to 0xFF");
  /* A size of count + 1 holds exactly the bytes and the zero byte, so the whole table must convert
     with no room to spare. */
  if (tamrisk_utf8_to_cp1252(text, out, count + 1, &error) != TAMRISK_TEXT_OK ||
      memcmp(out, expected, count) != 0 || out[count] != 0) {
    fail("table", "the whole table in one text");
  }
}

/* A text the helper must refuse, with the status, the error fields and the message it must give. */
struct refusal {
  const char* what;
  const char* text;
  size_t size;     /* the output's size */
  int status;
  size_t position; /* in characters */
  /* Position counts characters, and offset counts bytes. In "\xC3\xA9\x80" the stray byte is
     character 1 but byte 2. */
  size_t offset;   /* in bytes */
  unsigned long code_point;
  const char* message; /* with the argument "description" */
};

/* In the emoji case, É and Ç take two bytes each, so the emoji is character 3 but starts at byte
   5. */
static const struct refusal refusals[] = {
    {"an arrow", "SETA \xE2\x86\x92", 64, TAMRISK_TEXT_NOT_IN_CP1252, 5, 5, 0x2192,
     "description: character U+2192 at position 5 has no Windows-1252 byte; nothing was sent"},
    {"an emoji after accents, named by its code point", "\xC3\x89\xC3\x87 \xF0\x9F\x98\x80", 64,
     TAMRISK_TEXT_NOT_IN_CP1252, 3, 5, 0x1F600,
     "description: character U+1F600 at position 3 has no Windows-1252 byte; nothing was sent"},
    {"a C1 control character", "A\xC2\x81", 64, TAMRISK_TEXT_NOT_IN_CP1252, 1, 1, 0x81,
     "description: character U+0081 at position 1 has no Windows-1252 byte; nothing was sent"},
    {"a letter of Latin Extended-A", "\xC5\x81\xC3\xB3""d\xC5\xBA", 64, TAMRISK_TEXT_NOT_IN_CP1252,
     0, 0, 0x141,
     "description: character U+0141 at position 0 has no Windows-1252 byte; nothing was sent"},
    {"a Windows-1252 byte given as it is", "CAF\xC9", 64, TAMRISK_TEXT_NOT_UTF8, 3, 3, 0xC9,
     "description: byte 0xC9 at position 3 (offset 3) is not UTF-8; nothing was sent"},
    {"a stray continuation byte", "\xC3\xA9\x80", 64, TAMRISK_TEXT_NOT_UTF8, 1, 2, 0x80,
     "description: byte 0x80 at position 1 (offset 2) is not UTF-8; nothing was sent"},
    {"an overlong form", "\xC0\x80", 64, TAMRISK_TEXT_NOT_UTF8, 0, 0, 0xC0,
     "description: byte 0xC0 at position 0 (offset 0) is not UTF-8; nothing was sent"},
    {"an overlong three-byte form", "\xE0\x9F\xBF", 64, TAMRISK_TEXT_NOT_UTF8, 0, 0, 0xE0,
     "description: byte 0xE0 at position 0 (offset 0) is not UTF-8; nothing was sent"},
    {"a surrogate", "\xED\xA0\x80", 64, TAMRISK_TEXT_NOT_UTF8, 0, 0, 0xED,
     "description: byte 0xED at position 0 (offset 0) is not UTF-8; nothing was sent"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 64, TAMRISK_TEXT_NOT_UTF8, 0, 0, 0xF4,
     "description: byte 0xF4 at position 0 (offset 0) is not UTF-8; nothing was sent"},
    {"a sequence cut short by the end", "AB\xE2\x82", 64, TAMRISK_TEXT_NOT_UTF8, 2, 2, 0xE2,
     "description: byte 0xE2 at position 2 (offset 2) is not UTF-8; nothing was sent"},
    {"one byte too many", "ABCD", 4, TAMRISK_TEXT_TOO_LONG, 3, 3, 'D',
     "description: the text does not fit in 4 bytes (from the character at position 3); "
     "nothing was sent"},
    {"no room for the zero byte", "", 0, TAMRISK_TEXT_TOO_LONG, 0, 0, 0,
     "description: the text does not fit in 0 bytes (from the character at position 0); "
     "nothing was sent"},
};

static void refused(const struct refusal* r) {
  char out[64], message[200], detail[400];
  tamrisk_text_error error;
  int status;
  /* The output is first filled with 'x', so a zero in out[0] afterwards shows that the helper
     emptied the output when it refused. */
  memset(out, 'x', sizeof out);
  status = tamrisk_utf8_to_cp1252(r->text, out, r->size, &error);
  tamrisk_text_message(status, &error, "description", message, sizeof message);
  /* With a size of 0 the helper has no byte it may write, so the output is only checked when size
     is above zero. */
  if (status != r->status || error.position != r->position || error.offset != r->offset ||
      error.code_point != r->code_point || strcmp(message, r->message) != 0 ||
      (r->size > 0 && out[0] != 0)) {
    /* The output is printed with %.8s, because after a failure it may hold no zero byte. */
    sprintf(detail, "status %d, position %lu, offset %lu, U+%04lX, output \"%.8s\", \"%s\"",
            status, (unsigned long)error.position, (unsigned long)error.offset, error.code_point,
            r->size > 0 ? out : "", message);
    fail(r->what, detail);
  }
}

static void fits(void) {
  char out[18], message[24];
  tamrisk_text_error error;
  /* "CAFÉ TORRADO 500G": 17 characters and the zero byte fill 18 bytes exactly. */
  if (tamrisk_utf8_to_cp1252("CAF\xC3\x89 TORRADO 500G", out, sizeof out, &error) !=
          TAMRISK_TEXT_OK ||
      strcmp(out, "CAF\xC9 TORRADO 500G") != 0) {
    fail("a text that just fits", out);
  }
  /* An empty text needs only its zero byte, and this call also passes no error record. */
  if (tamrisk_utf8_to_cp1252("", out, 1, NULL) != TAMRISK_TEXT_OK || out[0] != 0) {
    fail("an empty text", "");
  }
  /* A message buffer too small is cut, never overrun, and always ends with its zero byte. */
  error.code_point = 0x2192;
  error.position = 5;
  memset(message, 'x', sizeof message);
  /* A size of 10 leaves room for the 9 letters of "character" and a zero byte. message[10] still
     holding 'x' shows that nothing was written past the stated size. */
  tamrisk_text_message(TAMRISK_TEXT_NOT_IN_CP1252, &error, NULL, message, 10);
  if (strcmp(message, "character") != 0 || message[10] != 'x') fail("a short message buffer", message);
}

int main(int argc, char** argv) {
  size_t i;
  /* A wrong argument count returns 2, which is kept apart from 1, the status for failed cases. */
  if (argc != 2) return 2;
  table(argv[1]);
  for (i = 0; i < sizeof refusals / sizeof refusals[0]; ++i) refused(&refusals[i]);
  fits();
  if (failures == 0) printf("PASS: the table, %lu refusals and the edges\n",
                            (unsigned long)(sizeof refusals / sizeof refusals[0]));
  return failures == 0 ? 0 : 1;
}
