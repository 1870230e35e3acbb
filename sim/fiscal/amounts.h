// Amounts, quantities and rates as the frames carry them: right-aligned decimal text with a
// decimal comma. Values are kept as integers in the field's smallest unit (cents, thousandths,
// hundredths of a percent); nothing here uses floating point, so totals add up to the cent.
#pragma once

#include <cstdint>
#include <string>

namespace ecfsim {

constexpr int kMoneyDecimals = 2;     // amounts: cents
constexpr int kQuantityDecimals = 3;  // quantities and unit prices: thousandths

// Parses blanks, digits, optionally a comma and at most `decimals` digits, blanks. Fewer decimal
// digits are filled with zeros ("3,5" is 3,50). No sign, no thousands separator, no blank inside,
// no empty side of the comma. *value is in units of 10^-decimals. False for anything else,
// including more than 15 digits (so sums of values stay far from overflowing).
bool ParseAmount(const std::string& field, int decimals, int64_t* value);

// A tax rate in hundredths of a percent. With a comma it reads like an amount ("7,5" is 7,50 %);
// without one its digits are hundredths ("1800" is 18,00 %), as the four-character rate field of
// the tax-rate commands carries it.
bool ParseRate(const std::string& field, int64_t* hundredths);

// A whole number of at most 9 digits with blanks around it (item and register numbers).
bool ParseWhole(const std::string& field, int* value);

// 123456 with 2 decimals -> "1.234,56"; -100 -> "-1,00". Thousands are grouped with '.'.
std::string FormatAmount(int64_t value, int decimals = kMoneyDecimals);

// A unit price in thousandths, with two decimals unless the third one is needed: "23,90", "5,499".
std::string FormatPrice(int64_t thousandths);

// a * b / c with the product kept whole (128 bits), truncated toward zero as integer division
// is; c is not 0 and the quotient fits 64 bits. For compilers without a 128-bit integer (i686).
int64_t MulDiv(int64_t a, int64_t b, int64_t c);

}  // namespace ecfsim
