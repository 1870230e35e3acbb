// The status bytes of the simulated printer's fiscal mode: 33 ('!') when a command is accepted,
// one value per kind of refusal otherwise. The refusals are capital letters, so they stand out in
// a trace and never collide with the driver's own result codes (1 to 29) or with 10, which the
// driver takes for a reply that did not come.
#pragma once

#include <cstdint>

namespace ecfsim {

enum FiscalStatus : uint8_t {
  kFiscalAccepted = 33,         // '!'
  kBadField = 'A',              // a field does not parse, or is out of its range
  kDayClosed = 'B',             // the Z report closed the day; wait for the printer's next date
  kNoReceipt = 'C',             // no receipt is open
  kReceiptOpen = 'D',           // a receipt is open; close or cancel it first
  kPastThatStep = 'E',          // the receipt is past that step (subtotal adjusted, payment taken)
  kTaxRateNotLoaded = 'F',      // the item's tax rate was not loaded
  kPaymentFormNotLoaded = 'G',  // the payment form was not loaded
  kNoSuchItem = 'H',            // the item does not exist or was cancelled; or no item is left
  kPaymentsShort = 'I',         // the payments do not cover the total
  kDiscountTooLarge = 'J',      // the discount is not smaller than the item or the subtotal
  kReceiptFull = 'K',           // the receipt already holds 999 items
  kNothingToActOn = 'L',        // no linked document to end, no receipt to link to or cancel
  kLinkedDocumentOpen = 'M',    // a linked document is open; end it first ("45")
  kClockBeforeLastZ = 'N',      // the clock may not go back behind the last document printed
  kDocumentNotLoaded = 'O',     // the non-linked document was not loaded
  kMemoryNotStored = 'P',       // the fiscal memory could not be written to its state file
  kTaxRatesLocked = 'Q',        // tax rates load only between a Z report and the day's first sale
  kNoPaymentToLink = 'R',       // no payment by that form left in the last receipt for a slip
  kLinkedAbovePayment = 'S',    // the slip's amount is above the payment it goes with
  kZPending = 'T',              // the day's date has passed: its Z report comes first
  kTaxKindMismatch = 'U',       // the item's tax code is of another kind than its rate
  kTotalFull = 'V',             // a total or counter would pass what its register can show
  kClockOnlyAfterZ = 'W',       // the clock is set only after a Z report, before the day's first
                                // document
  kPaperOut = 'X',              // paper out: the roll could not be printed; no new document
};

// What a status byte of the fiscal mode means, in a few words; "unknown status" for any other byte.
const char* FiscalStatusMeaning(uint8_t status);

// Every status byte of the fiscal mode, in table order, ended by 0 (for listings and tests).
extern const uint8_t kFiscalStatuses[];

}  // namespace ecfsim
