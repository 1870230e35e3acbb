// Text between the simulator (UTF-8) and the wide Win32 calls, and the system's words for an error.
#pragma once

#include <windows.h>

#include <string>

namespace ecfsim {

// UTF-8 to UTF-16 for the W functions, and back; bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide, size_t length);

// What the error code means in the system's words, in its language (FormatMessageW), without the
// final line end; "error N" when the system has no text for it.
std::string SystemErrorText(DWORD code);

}  // namespace ecfsim
