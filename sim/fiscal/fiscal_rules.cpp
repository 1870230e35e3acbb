#include "fiscal/fiscal_rules.h"

#include <algorithm>

#include "commands/layouts.h"
#include "fiscal/amounts.h"
#include "fiscal/fiscal_job.h"
#include "fiscal/fiscal_status.h"
#include "fiscal/memory_checks.h"

namespace ecfsim {

namespace rules {

// The day begins with its first document; its Z report is due once its date has passed.
void OpenDay(Job& j) {
  if (j.m.day_date == 0) j.m.day_date = j.Today();
}

// A new document takes the next operation number, which it prints.
int64_t NextOperation(Job& j) { return ++j.m.counters.operations; }

// Commands that need the printer free of documents: 0 when it is.
uint8_t NoDocumentOpen(const Job& j) {
  if (j.m.receipt.InProgress()) return kReceiptOpen;
  if (j.m.linked_open) return kLinkedDocumentOpen;
  return 0;
}

// A positive amount of a field, or false.
bool Positive(const std::string& field, int decimals, int64_t* value) {
  return ParseAmount(field, decimals, value) && *value > 0;
}

// An amount of money of one frame: positive. Its field holds at most 15 digits; the totals it
// goes into are checked against their limits (kTotalFull) once the frame is applied.
bool Money(const std::string& field, int64_t* value) {
  return Positive(field, kMoneyDecimals, value);
}

// A table number 1..limit, or false.
bool TableNumber(const std::string& field, int limit, int* n) {
  return ParseWhole(field, n) && *n >= 1 && *n <= limit;
}

}  // namespace rules

namespace {

using rules::Job;

// A command under the fiscal rules: its code and its rule. A document's time becomes the last
// document's; the loads of tables and the clock print no document of their own.
struct FiscalCommand {
  const char* code;
  uint8_t (*rule)(Job& j);  // null: the register read, which ReadRegister answers
  bool document;
};

const FiscalCommand kFiscalCommands[] = {
    {"04", nullptr, false},
    {"05", rules::Sell, true},
    {"06", rules::CancelLastItem, true},
    {"07", rules::CancelReceipt, true},
    {"08", rules::Report, true},
    {"09", rules::Close, true},
    {"10", rules::Pay, true},
    {"11", rules::PrintHeader, true},
    {"13", rules::LoadCliche, false},
    {"15", [](Job& j) { return rules::LoadTaxRate(j, false); }, false},
    {"17", rules::CancelNumberedItem, true},
    {"18", [](Job& j) { return rules::AdjustSubtotal(j, true); }, true},
    {"19", [](Job& j) { return rules::AdjustSubtotal(j, false); }, true},
    {"20", rules::DiscountItem, true},
    {"22", rules::SetClock, false},
    {"23", [](Job& j) { return rules::LoadForm(j, &j.m.payment_forms, "PAYMENT FORM"); }, false},
    {"24", [](Job& j) { return rules::LoadForm(j, &j.m.non_linked_forms, "NON-FISCAL FORM"); },
     false},
    {"25", [](Job& j) { return rules::LoadTaxRate(j, true); }, false},
    {"27", [](Job& j) { return rules::Linked(j, 0, 2, 3, -1); }, true},
    {"36", [](Job& j) { return rules::Linked(j, 0, 3, 4, -1); }, true},
    {"42", rules::NonLinked, true},
    {"44", [](Job& j) { return rules::Linked(j, 1, -1, 2, 0); }, true},
    {"45", rules::EndLinked, true},
    {"50", [](Job& j) { return rules::Linked(j, 0, 2, 5, -1); }, true},
};

const FiscalCommand* FindCommand(const std::string& code) {
  for (const FiscalCommand& command : kFiscalCommands) {
    if (code == command.code) return &command;
  }
  return nullptr;
}

}  // namespace

bool IsFiscalCode(const std::string& code) { return FindCommand(code) != nullptr; }

uint8_t ApplyFiscalFrame(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                         std::string* roll) {
  const std::string code = FrameCode(frame);
  const tamrisk::CommandLayout* layout = tamrisk::FindLayout(code.c_str());
  if (layout == nullptr || static_cast<int>(frame.size()) != layout->send_len()) return kBadField;
  const FiscalCommand* command = FindCommand(code);
  if (command == nullptr || command->rule == nullptr) return kBadField;
  const FrameFields fields(frame, layout);
  Job job{*memory, fields, host_local_s, *roll};
  const uint8_t status = command->rule(job);
  if (status != kFiscalAccepted) return status;
  // One place for every limit: a frame that would take a total or counter past what its
  // register shows is refused, whatever the command.
  if (!WithinLimits(*memory)) return kTotalFull;
  if (command->document) memory->last_document = std::max(memory->last_document, job.Now());
  return status;
}

}  // namespace ecfsim
