// A frame as a person reads it: the export that sends it and each field, cut at the widths of the
// command's layout. Used by the demo and by anyone reading a recorded exchange.
#pragma once

#include <string>

namespace ecfsim {

// For example: ecf_Pagamento "10" (26 bytes): "01" "DINHEIRO" "20,00"
// Text fields are shown without their filling blanks; bytes outside the printable range as <ESC>,
// <00> and the like; a frame whose length does not match its layout says so.
std::string DescribeFrame(const std::string& frame);

// How bytes outside printable ASCII are shown: all as <XX>, or Windows-1252 letters as UTF-8
// (control bytes and the five bytes Windows-1252 leaves undefined still as <XX>).
enum class TextStyle { kEscaped, kUtf8 };
std::string DescribeFrame(const std::string& frame, TextStyle style);
std::string VisibleText(const std::string& bytes, TextStyle style);

// "1b66303030" -> the bytes; false for text that is not hex.
bool FromHex(const std::string& hex, std::string* bytes);

}  // namespace ecfsim
