// The status bytes of the simulated printer's fiscal mode: 33 ('!') when a command is accepted,
// one value per kind of refusal otherwise. The refusals are letters, capital ones first, so they
// stand out in a trace and never collide with the driver's own result codes (1 to 29) or with 10,
// which the driver takes for a reply that did not come.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ecfsim {

enum FiscalStatus : uint8_t {
  kFiscalAccepted = 33,  // '!'
  kBadField = 'A',
  kDayClosed = 'B',
  kNoReceipt = 'C',
  kReceiptOpen = 'D',
  kPastThatStep = 'E',
  kTaxRateNotLoaded = 'F',
  kPaymentFormNotLoaded = 'G',
  kNoSuchItem = 'H',
  kPaymentsShort = 'I',
  kDiscountTooLarge = 'J',
  kReceiptFull = 'K',
  kNothingToActOn = 'L',
  kLinkedDocumentOpen = 'M',
  kClockBeforeLastZ = 'N',
  kDocumentNotLoaded = 'O',
  kMemoryNotStored = 'P',
  kTablesLocked = 'Q',
  kNoPaymentToLink = 'R',
  kLinkedAbovePayment = 'S',
  kZPending = 'T',
  kTaxKindMismatch = 'U',
  kTotalFull = 'V',
  kClockOnlyAfterZ = 'W',
  kPaperOut = 'X',
  kClockNotSettable = 'Y',
  kSummerTimeAlready = 'Z',
  kTaxRateProgrammed = 'a',
  kNotAuthenticable = 'b',
  kNoReprint = 'c',
  kPrinterError = 'd',
};

// A status byte: what it means in a few words, and when the fiscal mode gives it.
struct FiscalStatusRow {
  uint8_t byte;
  const char* meaning;
  const char* given_when;
};

// Every status byte of the fiscal mode, in byte order: the one place of their meanings, which
// ecfdecode --status, the trace reader, the demo and the table of docs/simulator.md show.
extern const FiscalStatusRow kFiscalStatusTable[];
extern const size_t kFiscalStatusCount;

// The row of a status byte of the fiscal mode, or null.
const FiscalStatusRow* FindFiscalStatus(uint8_t status);

// What a status byte of the fiscal mode means, in a few words; "unknown status" for any other byte.
const char* FiscalStatusMeaning(uint8_t status);

}  // namespace ecfsim
