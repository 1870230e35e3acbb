/*
 * Computes a receipt's item and payment sums, counts its live items, tells whether any payment has
 * a linked slip, and names a tax for the roll.
 */
#include "fiscal/fiscal_memory.h"

#include <cstdio>

namespace ecfsim {

int64_t Receipt::ItemsNet() const {
  int64_t sum = 0;
  // A cancelled item keeps its place in items, and so its number, but adds nothing to the sum.
  for (const Item& item : items) sum += item.cancelled ? 0 : item.Net();
  return sum;
}

int64_t Receipt::Paid() const {
  int64_t sum = 0;
  for (const Payment& payment : payments) sum += payment.amount;
  return sum;
}

int Receipt::LiveItems() const {
  int n = 0;
  for (const Item& item : items) n += item.cancelled ? 0 : 1;
  return n;
}

bool Receipt::AnyLinked() const {
  for (const Payment& payment : payments) {
    if (payment.linked) return true;
  }
  return false;
}

std::string TaxName(int tax) {
  if (tax == kTaxSubstitution) return "F";
  if (tax == kTaxExempt) return "I";
  if (tax == kTaxNotSubject) return "N";
  char name[8];
  // Loaded rate numbers get a two-digit name, e.g. 3 prints as "T03"; snprintf cuts anything past
  // the eight-byte buffer.
  std::snprintf(name, sizeof name, "T%02d", tax);
  return name;
}

}  // namespace ecfsim
