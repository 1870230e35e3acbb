/*
 * Converts between the printer's Windows-1252 bytes and UTF-8 text. Bytes go to UTF-8 through a
 * local table of 0x80..0x9F, and UTF-8 goes to bytes through the functions of tamrisk_cp1252.h.
 * Utf8ToCp1252 words the header's errors in its own messages.
 */
#include "decode/cp1252_text.h"

#include <cstdio>

#include "tamrisk_cp1252.h"

namespace ecfsim {

namespace {

// Handles only code points below 0x10000, which is where every Windows-1252 character lies: 0xC9
// becomes C3 89 and 0x20AC becomes E2 82 AC.
void AppendUtf8(unsigned long code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The characters of the bytes 0x80..0x9F (0: undefined); 0xA0..0xFF are Latin-1's. The same
// table as tamrisk_cp1252_byte's, read the other way (the tests hold the two together).
constexpr unsigned short kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool AppendCp1252Letter(unsigned char byte, std::string* out) {
  if (byte < 0x80) {
    out->push_back(static_cast<char>(byte));
    return true;
  }
  // Bytes 0x80..0x9F index the table, so 0x80 gives 0x20AC; from 0xA0 on, the byte is its own code
  // point.
  const unsigned long code = byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
  if (code == 0) return false;
  AppendUtf8(code, out);
  return true;
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (AppendCp1252Letter(c, &out)) continue;
    // '<81>' and its zero byte take five of the eight bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", c);
    out += hex;
  }
  return out;
}

bool IsUtf8(const std::string& text) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text.c_str());
  const unsigned char* end = at + text.size();
  unsigned long code = 0;
  while (at < end) {
    // The zero byte that c_str puts after the text stops a sequence cut short at the end, since
    // zero is not a continuation byte.
    const size_t length = tamrisk_utf8_read(at, &code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool Utf8ToCp1252(const std::string& text, std::string* bytes, std::string* error) {
  // text.size() + 1 bytes always suffice, so the conversion never stops for length and the message
  // below needs to tell only the other two reasons.
  std::string out(text.size() + 1, '\0');
  tamrisk_text_error where{};
  const int status = tamrisk_utf8_to_cp1252(text.c_str(), &out[0], out.size(), &where);
  if (status != TAMRISK_TEXT_OK) {
    char message[96];
    if (status == TAMRISK_TEXT_NOT_UTF8) {
      std::snprintf(message, sizeof message, "byte 0x%02lX at position %lu is not UTF-8",
                    where.code_point, static_cast<unsigned long>(where.position));
    } else {
      std::snprintf(message, sizeof message,
                    "character U+%04lX at position %lu has no Windows-1252 byte", where.code_point,
                    static_cast<unsigned long>(where.position));
    }
    *error = message;
    return false;
  }
  // The converter zero-terminates its output, so the first zero marks where the converted bytes
  // end; it also stops at the first zero byte of text.
  out.resize(out.find('\0'));
  *bytes = out;
  return true;
}

}  // namespace ecfsim
