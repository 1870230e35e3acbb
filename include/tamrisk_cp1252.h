/* Tamrisk: UTF-8 text to the printer's Windows-1252 bytes, for C and C++ callers.
 *
 * The exports take their texts as Windows-1252 bytes, the printer's code page, on every system.
 * A program on Linux holds UTF-8 text (its literals, its command line, the files it reads): given
 * as it is, "CAFÉ" reaches the printer as the five bytes C A F 0xC3 0x89 and is printed as other
 * characters, with the printer's result 33 all the same. Convert such a text first:
 *
 *   char description[63];
 *   tamrisk_text_error error;
 *   int status = tamrisk_utf8_to_cp1252("CAFÉ TORRADO 500G", description, sizeof description,
 *                                       &error);
 *   if (status == TAMRISK_TEXT_OK)
 *     ecf_VendaItem("7891000100103", description, "1,000", "12,90", "T1", "UN", "0");
 *
 * A text that cannot go as it was written is refused, never sent with a '?' in place of what is
 * missing: a character that Windows-1252 lacks (an arrow, an emoji, and the control characters
 * U+0080 to U+009F, which stand where Windows-1252 has its own letters and signs), bytes that are
 * not UTF-8, or a text that does not fit in the bytes given. The error names the place, and
 * tamrisk_text_message words it as every binding of the library does ("description: character
 * U+2192 at position 5 has no Windows-1252 byte; nothing was sent").
 *
 * Everything is in this header, as functions of the program that includes it: the library itself
 * exports nothing more. C89 and later, C++98 and later.
 */
#ifndef TAMRISK_CP1252_H
#define TAMRISK_CP1252_H

#include <stddef.h>

#if defined(__cplusplus)
#define TAMRISK_TEXT_INLINE inline
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L
#define TAMRISK_TEXT_INLINE inline
#elif defined(__GNUC__)
#define TAMRISK_TEXT_INLINE __inline__
#elif defined(_MSC_VER)
#define TAMRISK_TEXT_INLINE __inline
#else
#define TAMRISK_TEXT_INLINE
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of tamrisk_utf8_to_cp1252. */
enum {
  TAMRISK_TEXT_OK = 0,            /* converted; the output ends with a zero byte */
  TAMRISK_TEXT_NOT_IN_CP1252 = 1, /* a character that Windows-1252 lacks */
  TAMRISK_TEXT_NOT_UTF8 = 2,      /* bytes that are not UTF-8 */
  TAMRISK_TEXT_TOO_LONG = 3       /* the text and its zero byte do not fit in the output */
};

/* Where a conversion stopped. */
typedef struct tamrisk_text_error {
  size_t position;          /* the character's place in the text, counting characters from 0 */
  size_t offset;            /* the offset of its first byte in the UTF-8 text */
  unsigned long code_point; /* the character (0x1F600 for U+1F600), or the byte that is not UTF-8 */
  size_t size;              /* the output's size in bytes, for TAMRISK_TEXT_TOO_LONG */
} tamrisk_text_error;

/* The Windows-1252 byte of a character, or -1 when Windows-1252 has none. */
static TAMRISK_TEXT_INLINE int tamrisk_cp1252_byte(unsigned long code_point) {
  /* The characters of the bytes 0x80 to 0x9F; 0 where Windows-1252 leaves the byte undefined. */
  static const unsigned short high[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  int i;
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) return (int)code_point;
  if (code_point < 0x100) return -1; /* U+0080..U+009F: control characters */
  for (i = 0; i < 32; ++i) {
    if (high[i] == code_point) return 0x80 + i;
  }
  return -1;
}

/* Reads the UTF-8 character at text; returns its length in bytes and sets *code_point, or
 * returns 0 for bytes that are not UTF-8 (a stray continuation byte, a sequence cut short, an
 * overlong form, a surrogate, a value above U+10FFFF). */
static TAMRISK_TEXT_INLINE size_t tamrisk_utf8_read(const unsigned char* text,
                                                    unsigned long* code_point) {
  static const unsigned long least[4] = {0, 0x80, 0x800, 0x10000};
  size_t length, i;
  unsigned long c = text[0];
  if (c < 0x80) {
    *code_point = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    c &= 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    c &= 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    c &= 0x07;
  } else {
    return 0;
  }
  for (i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0; /* the zero byte at the end stops here too */
    c = (c << 6) | (text[i] & 0x3F);
  }
  if (c < least[length - 1] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  *code_point = c;
  return length;
}

/* Converts the zero-terminated UTF-8 text to Windows-1252 bytes in out (out_size bytes, the
 * terminating zero included; strlen(utf8) + 1 bytes always suffice). Returns TAMRISK_TEXT_OK, or
 * the reason it stopped with *error (when error is not null) saying where; out then holds an
 * empty text (when out_size is not 0), so that nothing half converted can be sent. */
static TAMRISK_TEXT_INLINE int tamrisk_utf8_to_cp1252(const char* utf8, char* out, size_t out_size,
                                                      tamrisk_text_error* error) {
  const unsigned char* text = (const unsigned char*)utf8;
  size_t offset = 0, position = 0, used = 0;
  int status = TAMRISK_TEXT_OK;
  unsigned long code_point = 0;
  while (text[offset] != 0) {
    size_t length = tamrisk_utf8_read(text + offset, &code_point);
    int byte;
    if (length == 0) {
      code_point = text[offset];
      status = TAMRISK_TEXT_NOT_UTF8;
      break;
    }
    byte = tamrisk_cp1252_byte(code_point);
    if (byte < 0) {
      status = TAMRISK_TEXT_NOT_IN_CP1252;
      break;
    }
    if (used + 1 >= out_size) {
      status = TAMRISK_TEXT_TOO_LONG;
      break;
    }
    out[used++] = (char)byte;
    offset += length;
    ++position;
  }
  if (status == TAMRISK_TEXT_OK && used >= out_size) status = TAMRISK_TEXT_TOO_LONG;
  if (status != TAMRISK_TEXT_OK) {
    used = 0;
    if (error != NULL) {
      error->position = position;
      error->offset = offset;
      error->code_point = code_point;
      error->size = out_size;
    }
  }
  if (out_size > 0) out[used] = 0;
  return status;
}

/* Appends text to message (size bytes, *length used), as much as fits with the zero byte. */
static TAMRISK_TEXT_INLINE void tamrisk_text_append(char* message, size_t size, size_t* length,
                                                    const char* text) {
  while (*text != 0 && *length + 1 < size) message[(*length)++] = *text++;
  message[*length] = 0;
}

/* Appends value in base 10 or 16 with at least digits digits. */
static TAMRISK_TEXT_INLINE void tamrisk_text_append_number(char* message, size_t size,
                                                           size_t* length, unsigned long value,
                                                           unsigned base, int digits) {
  char text[24];
  int at = 23;
  text[at] = 0;
  do {
    text[--at] = "0123456789ABCDEF"[value % base];
    value /= base;
    --digits;
  } while (value != 0 || digits > 0);
  tamrisk_text_append(message, size, length, text + at);
}

/* Writes into message (size bytes, zero-terminated when size is not 0) the one line that says
 * why a conversion stopped, naming the argument when argument is not null:
 * "description: character U+2192 at position 5 has no Windows-1252 byte; nothing was sent". */
static TAMRISK_TEXT_INLINE void tamrisk_text_message(int status, const tamrisk_text_error* error,
                                                     const char* argument, char* message,
                                                     size_t size) {
  size_t length = 0;
  if (size == 0) return;
  message[0] = 0;
  if (argument != NULL) {
    tamrisk_text_append(message, size, &length, argument);
    tamrisk_text_append(message, size, &length, ": ");
  }
  if (status == TAMRISK_TEXT_NOT_IN_CP1252) {
    tamrisk_text_append(message, size, &length, "character U+");
    tamrisk_text_append_number(message, size, &length, error->code_point, 16, 4);
    tamrisk_text_append(message, size, &length, " at position ");
    tamrisk_text_append_number(message, size, &length, (unsigned long)error->position, 10, 1);
    tamrisk_text_append(message, size, &length, " has no Windows-1252 byte");
  } else if (status == TAMRISK_TEXT_NOT_UTF8) {
    tamrisk_text_append(message, size, &length, "byte 0x");
    tamrisk_text_append_number(message, size, &length, error->code_point, 16, 2);
    tamrisk_text_append(message, size, &length, " at position ");
    tamrisk_text_append_number(message, size, &length, (unsigned long)error->position, 10, 1);
    tamrisk_text_append(message, size, &length, " (offset ");
    tamrisk_text_append_number(message, size, &length, (unsigned long)error->offset, 10, 1);
    tamrisk_text_append(message, size, &length, ") is not UTF-8");
  } else if (status == TAMRISK_TEXT_TOO_LONG) {
    tamrisk_text_append(message, size, &length, "the text does not fit in ");
    tamrisk_text_append_number(message, size, &length, (unsigned long)error->size, 10, 1);
    tamrisk_text_append(message, size, &length, " bytes (from the character at position ");
    tamrisk_text_append_number(message, size, &length, (unsigned long)error->position, 10, 1);
    tamrisk_text_append(message, size, &length, ")");
  } else {
    tamrisk_text_append(message, size, &length, "converted");
    return;
  }
  tamrisk_text_append(message, size, &length, "; nothing was sent");
}

#ifdef __cplusplus
}
#endif

#endif /* TAMRISK_CP1252_H */
