#include "fiscal/fiscal_rules.h"

#include <algorithm>

#include "commands/layouts.h"
#include "fiscal/amounts.h"
#include "fiscal/fiscal_job.h"
#include "fiscal/fiscal_status.h"
#include "fiscal/memory_checks.h"
#include "fiscal/roll_lines.h"

namespace ecfsim {

namespace rules {

// The day begins with its first document; its Z report is due once its date has passed.
void OpenDay(Job& j) {
  if (j.m.day_date == 0) j.m.day_date = j.Today();
}

// A new document takes the next operation number, which it prints. The document before it is no
// longer the last one: its value can no longer be authenticated, nor its slip reprinted.
int64_t NextOperation(Job& j) {
  j.m.authentication = Authentication();
  j.m.reprint_slip = 0;
  return ++j.m.counters.operations;
}

// Commands that need the printer free of documents: 0 when it is.
uint8_t NoDocumentOpen(const Job& j) {
  if (j.m.receipt.InProgress()) return kReceiptOpen;
  if (j.m.linked_open || j.m.report_open) return kLinkedDocumentOpen;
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
    {"12", [](Job& j) { return rules::FreeText(j, j.Text(0)); }, true},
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
    {"29", rules::Authenticate, true},
    {"36", [](Job& j) { return rules::Linked(j, 0, 3, 4, -1); }, true},
    {"42", rules::NonLinked, true},
    {"44", [](Job& j) { return rules::Linked(j, 1, -1, 2, 0); }, true},
    {"45", rules::EndDocument, true},
    {"48", [](Job& j) { return rules::FreeText(j, CountedText(j.Raw(0), j.Raw(1))); }, true},
    {"50", [](Job& j) { return rules::Linked(j, 0, 2, 5, -1); }, true},
    {"57", [](Job& j) { return rules::FreeText(j, j.Text(0)); }, true},
    // "60", the raw command, is answered by ApplyRawCommand.
};

const FiscalCommand* FindCommand(const std::string& code) {
  for (const FiscalCommand& command : kFiscalCommands) {
    if (code == command.code) return &command;
  }
  return nullptr;
}

}  // namespace

bool IsFiscalCode(const std::string& code) {
  return code == kRawCommandCode || FindCommand(code) != nullptr;
}

namespace {

// One rule applied to the memory, then what every accepted frame must keep: every total and
// counter within what its register shows (one place for every limit, whatever the command), and
// a document's time as the last document's.
uint8_t Run(FiscalMemory* memory, const FrameFields& fields, int64_t host_local_s,
            std::string* roll, uint8_t (*rule)(Job& j), bool document) {
  Job job{*memory, fields, host_local_s, *roll};
  const uint8_t status = rule(job);
  if (status != kFiscalAccepted) return status;
  if (!WithinLimits(*memory)) return kTotalFull;
  if (document) memory->last_document = std::max(memory->last_document, job.Now());
  return status;
}

}  // namespace

uint8_t ApplyFiscalFrame(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                         std::string* roll) {
  const std::string code = FrameCode(frame);
  const tamrisk::CommandLayout* layout = tamrisk::FindLayout(code.c_str());
  if (layout == nullptr || static_cast<int>(frame.size()) != layout->send_len()) return kBadField;
  const FiscalCommand* command = FindCommand(code);
  if (command == nullptr || command->rule == nullptr) return kBadField;
  return Run(memory, FrameFields(frame, layout), host_local_s, roll, command->rule,
             command->document);
}

namespace {

// The command of a raw command's text: up to its ';' or a blank.
std::string RawCommandName(const std::string& frame) {
  const std::string text = FrameFields(frame).Raw(1);
  return text.substr(0, text.find_first_of("; \r\n"));
}

}  // namespace

uint8_t ApplyRawCommand(FiscalMemory* memory, const std::string& frame, int64_t host_local_s,
                        std::string* roll) {
  if (RawCommandName(frame) != kRawXReading) return kBadField;
  return Run(memory, FrameFields(frame), host_local_s, roll, rules::XReport, true);
}

std::string RawCommandReply(const std::string& frame, uint8_t status) {
  const std::string text = FrameFields(frame).Raw(1);
  if (RawCommandName(frame) != kRawXReading) {
    return text + "\nUNKNOWN COMMAND: the simulated printer carries out " + kRawXReading +
           " alone\n";
  }
  if (status == kFiscalAccepted) return text + "\nOK\n";
  return text + "\nREFUSED " + static_cast<char>(status) + ": " + FiscalStatusMeaning(status) +
         "\n";
}

}  // namespace ecfsim
