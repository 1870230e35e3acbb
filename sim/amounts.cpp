/*
 * Converts the printer's decimal fields to and from integers scaled by a count of decimals.
 * Reading takes plain digits with an optional comma, with no sign or dots; writing adds a dot
 * every three whole digits and a comma before the decimals. ParseAmount and FormatAmount do the
 * work for the other functions.
 */
#include "amounts.h"

#include <cstdlib>

namespace ecfsim {

namespace {

constexpr int kMaxDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The field without its surrounding blanks; an inner blank stays and fails the parse.
std::string Trim(const std::string& field) {
  size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

// Appends the digits of text to *value; false for a non-digit or too many digits in all.
bool TakeDigits(const std::string& text, int64_t* value, int* digits) {
  for (char c : text) {
    if (!IsDigit(c) || ++*digits > kMaxDigits) return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// With two decimals, '12,9' gives 129, and the loop below adds the missing decimal to make 1290.
// An empty side of the comma, a second comma or a fraction longer than decimals fails.
bool ParseAmount(const std::string& field, int decimals, int64_t* value) {
  const std::string text = Trim(field);
  const size_t comma = text.find(',');
  const std::string whole = text.substr(0, comma);
  const std::string fraction = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  if (whole.empty()) return false;
  if (comma != std::string::npos &&
      (fraction.empty() || static_cast<int>(fraction.size()) > decimals)) {
    return false;
  }
  int64_t v = 0;
  int digits = 0;
  if (!TakeDigits(whole, &v, &digits) || !TakeDigits(fraction, &v, &digits)) return false;
  for (int i = static_cast<int>(fraction.size()); i < decimals; ++i) v *= 10;
  *value = v;
  return true;
}

// '7,5' is read with two decimals and gives 750; a field without a comma is read with none, so '7'
// gives 7.
bool ParseRate(const std::string& field, int64_t* hundredths) {
  if (field.find(',') != std::string::npos) return ParseAmount(field, 2, hundredths);
  return ParseAmount(field, 0, hundredths);
}

bool ParseWhole(const std::string& field, int* value) {
  int64_t v = 0;
  const std::string text = Trim(field);
  // At most nine characters keep the value below 10^9, inside int; any comma fails because no
  // decimals are allowed.
  if (text.empty() || text.size() > 9 || !ParseAmount(text, 0, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string FormatAmount(int64_t value, int decimals) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the lowest int64_t value, whose negation does not
  // fit in int64_t.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(v);
  // Zeros in front leave at least one whole digit: 5 with two decimals becomes '005', so '0,05'.
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  // 1234567 with two decimals leaves the whole part '12345', which becomes '12.345', so
  // '12.345,67'.
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
    whole.insert(static_cast<size_t>(at), ".");
  }
  std::string out = negative ? "-" + whole : whole;
  if (decimals > 0) out += "," + digits.substr(digits.size() - static_cast<size_t>(decimals));
  return out;
}

std::string FormatPrice(int64_t thousandths) {
  // 12900 thousandths shows as '12,90'; 12345 keeps its third decimal as '12,345'.
  if (thousandths % 10 == 0) return FormatAmount(thousandths / 10, 2);
  return FormatAmount(thousandths, 3);
}

}  // namespace ecfsim
