// A frame as a person reads it: the export that sends it and each field, cut at the widths of the
// command's layout. Used by the demo and by anyone reading a recorded exchange.
#pragma once

#include <string>

namespace ecfsim {

// For example: ecf_Pagamento "10" (26 bytes): "01" "DINHEIRO" "20,00"
// Text fields are shown without their filling blanks; bytes outside the printable range as <ESC>,
// <00> and the like; a frame whose length does not match its layout says so.
std::string DescribeFrame(const std::string& frame);

// "1b66303030" -> the bytes; false for text that is not hex.
bool FromHex(const std::string& hex, std::string* bytes);

}  // namespace ecfsim
