#include "fiscal_status.h"

namespace ecfsim {

const uint8_t kFiscalStatuses[] = {
    kFiscalAccepted,   kBadField,
    kDayClosed,        kNoReceipt,
    kReceiptOpen,      kPastThatStep,
    kTaxRateNotLoaded, kPaymentFormNotLoaded,
    kNoSuchItem,       kPaymentsShort,
    kDiscountTooLarge, kReceiptFull,
    kNothingToActOn,   kLinkedDocumentOpen,
    kClockBeforeLastZ, kDocumentNotLoaded,
    kMemoryNotStored,  kTaxRatesLocked,
    kNoPaymentToLink,  kLinkedAbovePayment,
    kZPending,         kTaxKindMismatch,
    kTotalFull,        kClockOnlyAfterZ,
    kPaperOut,         0,
};

const char* FiscalStatusMeaning(uint8_t status) {
  switch (status) {
    case kFiscalAccepted:
      return "accepted";
    case kBadField:
      return "a field does not parse or is out of range";
    case kDayClosed:
      return "the day is closed by the Z report";
    case kNoReceipt:
      return "no receipt is open";
    case kReceiptOpen:
      return "a receipt is open";
    case kPastThatStep:
      return "the receipt is past that step";
    case kTaxRateNotLoaded:
      return "tax rate not loaded";
    case kPaymentFormNotLoaded:
      return "payment form not loaded";
    case kNoSuchItem:
      return "no such item, or it was cancelled";
    case kPaymentsShort:
      return "payments short of the total";
    case kDiscountTooLarge:
      return "discount not smaller than the amount it reduces";
    case kReceiptFull:
      return "the receipt is full";
    case kNothingToActOn:
      return "no document to end, link to or cancel";
    case kLinkedDocumentOpen:
      return "a linked document is open";
    case kClockBeforeLastZ:
      return "clock behind the last document";
    case kDocumentNotLoaded:
      return "non-linked document not loaded";
    case kMemoryNotStored:
      return "the fiscal memory could not be stored";
    case kTaxRatesLocked:
      return "tax rates load only after a Z report, before the first sale";
    case kNoPaymentToLink:
      return "no payment by that form to link the document to";
    case kLinkedAbovePayment:
      return "linked amount above its payment";
    case kZPending:
      return "Z report pending: the day's date has passed";
    case kTaxKindMismatch:
      return "tax code of another kind than its rate";
    case kTotalFull:
      return "a total or counter would pass its limit";
    case kClockOnlyAfterZ:
      return "the clock is set only after a Z report, before the day's first document";
    case kPaperOut:
      return "paper out: the roll could not be printed";
    default:
      return "unknown status";
  }
}

}  // namespace ecfsim
