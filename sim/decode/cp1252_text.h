// The printer's texts are Windows-1252 bytes; people read them in UTF-8 (a terminal, the roll
// file) and type them in UTF-8 (the simulator's command line). One table both ways, the one the
// driver's callers use (include/tamrisk_cp1252.h).
#pragma once

#include <string>

namespace ecfsim {

// Appends the UTF-8 form of a Windows-1252 byte (ASCII as it is). False, with nothing appended,
// for the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool AppendCp1252Letter(unsigned char byte, std::string* out);

// Windows-1252 bytes as UTF-8 text: ASCII as it is (line ends included), each letter or sign of
// 0x80..0xFF as its character, an undefined byte as <81> and the like, so that a text that went
// out in another encoding shows as the wrong characters it prints as. "CAF\xC9" -> "CAFÉ"; the
// UTF-8 bytes of "CAFÉ" sent as they are -> "CAFÃ‰".
std::string Cp1252ToUtf8(const std::string& bytes);

// True when the bytes read as UTF-8 (ASCII among them).
bool IsUtf8(const std::string& text);

// UTF-8 text as Windows-1252 bytes. False with *error saying which character, for a character
// Windows-1252 lacks or bytes that are not UTF-8.
bool Utf8ToCp1252(const std::string& text, std::string* bytes, std::string* error);

}  // namespace ecfsim
