/*
 * Converts between UTF-8 and UTF-16 in two calls: the first measures the output, the second fills
 * a buffer of that size; a failed measure yields an empty string.
 */
#include "os/win32/win32_text.h"

namespace ecfsim {

std::wstring Wide(const std::string& utf8) {
  // An empty input returns at once, because a zero length makes MultiByteToWideChar fail.
  if (utf8.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  }
  return out;
}

std::string Utf8(const wchar_t* wide, size_t length) {
  if (length == 0) return std::string();
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &out[0], n, nullptr, nullptr);
  }
  return out;
}

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

std::string SystemErrorText(DWORD code) {
  wchar_t text[512] = L"";
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
  std::string out = Utf8(text, n);
  // Strips the line end and final period the system text carries, so "Access is denied.\r\n"
  // becomes "Access is denied".
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  // A code with no system text, where FormatMessageW returns 0, gives for example "error 1234".
  return out.empty() ? "error " + std::to_string(code) : out;
}

}  // namespace ecfsim
