/*
 * Converts between the frames' decimal-comma text and integers counted in the field's smallest
 * unit. ParseAmount is the single parser. ParseRate and ParseWhole choose its decimals and add
 * their own limits, and FormatAmount goes the other way, grouping thousands with '.'. MulDiv
 * scales a product that may not fit 64 bits, with a portable 128-bit path for compilers without
 * __int128.
 */
#include "fiscal/amounts.h"

#include <cstdlib>

namespace ecfsim {

namespace {

// Fifteen digits keep a parsed value under 10^15, far below the int64 maximum of about 9.2·10^18.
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
    // The digit count is shared by the calls for the whole part and the fraction, so the limit
    // applies to both together. A sign, a '.' or an inner blank fails here.
    if (!IsDigit(c) || ++*digits > kMaxDigits) return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool ParseAmount(const std::string& field, int decimals, int64_t* value) {
  const std::string text = Trim(field);
  // For "  3,5 " with 2 decimals: the text is "3,5", whole is "3", fraction is "5", v becomes 35,
  // and one pass of the fill loop makes it 350.
  const size_t comma = text.find(',');
  const std::string whole = text.substr(0, comma);
  const std::string fraction = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  // ",50" and an all-blank field have an empty whole part.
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

bool ParseRate(const std::string& field, int64_t* hundredths) {
  // "7,5" is read with 2 decimals and gives 750. "1800" is read with 0 decimals and gives 1800
  // hundredths, that is 18,00 %.
  if (field.find(',') != std::string::npos) return ParseAmount(field, 2, hundredths);
  return ParseAmount(field, 0, hundredths);
}

bool ParseWhole(const std::string& field, int* value) {
  int64_t v = 0;
  const std::string text = Trim(field);
  // The length is checked after trimming, so blanks do not count. Nine digits stay below 10^9,
  // which fits a 32-bit int.
  if (text.empty() || text.size() > 9 || !ParseAmount(text, 0, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string FormatAmount(int64_t value, int decimals) {
  const bool negative = value < 0;
  // Subtracting in unsigned arithmetic gives the magnitude even of INT64_MIN, whose negation as
  // int64 would overflow.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(v);
  // Zeros are padded in until at least one whole digit remains: 5 with 2 decimals becomes "005",
  // and then "0,05".
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  // Groups are cut from the right: "1234567" gets a dot at 4, then at 1, giving "1.234.567".
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
    whole.insert(static_cast<size_t>(at), ".");
  }
  std::string out = negative ? "-" + whole : whole;
  if (decimals > 0) out += "," + digits.substr(digits.size() - static_cast<size_t>(decimals));
  return out;
}

std::string FormatPrice(int64_t thousandths) {
  // 23900 ends in 0 and shows as 2390 with two decimals, "23,90"; 5499 keeps three decimals,
  // "5,499".
  if (thousandths % 10 == 0) return FormatAmount(thousandths / 10, 2);
  return FormatAmount(thousandths, 3);
}

int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
#ifdef __SIZEOF_INT128__
  return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
#else
  auto magnitude = [](int64_t v) {
    // The two's-complement negation is done in unsigned arithmetic, so INT64_MIN gives 2^63
    // without overflow.
    return v < 0 ? ~static_cast<uint64_t>(v) + 1 : static_cast<uint64_t>(v);
  };
  // The result is negative when an odd number of the three operands are negative.
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const uint64_t x = magnitude(a), y = magnitude(b), d = magnitude(c);
  // The 128-bit product of the magnitudes from 32-bit halves.
  const uint64_t x0 = x & 0xFFFFFFFFu, x1 = x >> 32, y0 = y & 0xFFFFFFFFu, y1 = y >> 32;
  const uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
  // Each of the three terms is below 2^32, so their sum cannot overflow. Its low half goes into
  // low and its high half carries into high.
  const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  const uint64_t low = (middle << 32) | (p00 & 0xFFFFFFFFu);
  const uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
  // Long division, one bit at a time; d is at most 2^63, so the remainder never overflows.
  uint64_t quotient = 0, remainder = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const uint64_t next = bit >= 64 ? (high >> (bit - 64)) & 1 : (low >> bit) & 1;
    remainder = (remainder << 1) | next;
    if (remainder >= d) {
      remainder -= d;
      // Quotient bits above 63 are not kept, since the quotient must fit 64 bits.
      if (bit < 64) quotient |= uint64_t{1} << bit;
    }
  }
  return negative ? -static_cast<int64_t>(quotient) : static_cast<int64_t>(quotient);
#endif
}

}  // namespace ecfsim
