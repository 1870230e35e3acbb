// The frame being applied and what the rules share, for the rule files of the fiscal mode
// (receipt_rules.cpp, document_rules.cpp, table_rules.cpp) and their table (fiscal_rules.cpp).
// Not for use outside them: fiscal_rules.h is the mode's entry.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "decode/frame_fields.h"
#include "fiscal/fiscal_memory.h"
#include "fiscal/printer_clock.h"

namespace ecfsim::rules {

// One frame being applied: the memory (a copy the caller may throw away), the frame's fields
// and the printer's clock.
struct Job {
  FiscalMemory& m;
  const FrameFields& fields;
  int64_t host_local_s;
  std::string& roll;

  // Field i exactly as it stands in the frame.
  std::string Raw(int i) const { return fields.Raw(i); }
  // Field i as text: blanks at both ends and zero bytes dropped.
  std::string Text(int i) const { return fields.Text(i); }
  char Char(int i) const { return fields.Char(i); }
  int64_t Now() const { return PrinterTime(m, host_local_s); }
  int Today() const { return static_cast<int>(Now() / 1000000); }
  std::string When() const { return ClockText(Now()); }
};

// What the rules share (fiscal_rules.cpp).
void OpenDay(Job& j);
// The next operation number, for a new document; what only the last document allowed (its
// authentication, the reprint of a slip) ends with it.
int64_t NextOperation(Job& j);
// 0 when no receipt, linked document or management report is open; else the refusal.
uint8_t NoDocumentOpen(const Job& j);
bool Positive(const std::string& field, int decimals, int64_t* value);
bool Money(const std::string& field, int64_t* value);
bool TableNumber(const std::string& field, int limit, int* n);

// The rules of a receipt, one per command; each returns the status byte (receipt_rules.cpp).
uint8_t Sell(Job& j);                            // "05"
uint8_t CancelLastItem(Job& j);                  // "06"
uint8_t CancelReceipt(Job& j);                   // "07"
uint8_t Close(Job& j);                           // "09"
uint8_t Pay(Job& j);                             // "10"
uint8_t PrintHeader(Job& j);                     // "11"
uint8_t CancelNumberedItem(Job& j);              // "17"
uint8_t AdjustSubtotal(Job& j, bool surcharge);  // "18", "19"
uint8_t DiscountItem(Job& j);                    // "20"

// Reports and the documents outside receipts (document_rules.cpp).
uint8_t Report(Job& j);     // "08"
uint8_t XReport(Job& j);    // "08" mode '0', and the raw command "EmiteLeituraX"
uint8_t NonLinked(Job& j);  // "42"
// "27", "36", "50", "44": the fields of the slip's form, amount, text and the receipt's operation
// number (-1: none).
uint8_t Linked(Job& j, int form_field, int amount_field, int text_field, int operation_field);
uint8_t EndDocument(Job& j);  // "45": the linked document or the management report
// "48", "12", "57": free text, printed in the linked document or management report open, or in a
// management report it opens.
uint8_t FreeText(Job& j, const std::string& text);
uint8_t Authenticate(Job& j);  // "29"

// The tables and the clock (table_rules.cpp).
uint8_t LoadCliche(Job& j);                     // "13"
uint8_t LoadTaxRate(Job& j, bool with_option);  // "15", "25"
uint8_t SetClock(Job& j);                       // "22"
// "23", "24": a description under a number in the table, printed with what it is.
uint8_t LoadForm(Job& j, std::map<int, std::string>* table, const char* what);

}  // namespace ecfsim::rules
