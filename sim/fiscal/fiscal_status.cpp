// The status bytes of the fiscal mode in one table. This file and its header also ship as part of
// the worked example (demo/), so they need nothing else of the simulator.
#include "fiscal_status.h"

namespace ecfsim {

// One row per status byte: the byte, a short meaning, and prose listing the cases that produce it,
// where other statuses are named by their byte in backticks. Only the meaning leaves this table
// through FiscalStatusMeaning, which both the console notice of a refused commit and the reply to
// a raw command append to their text. FindFiscalStatus scans the rows in order, so if a byte
// appeared in two rows, only the first would ever be found.
const FiscalStatusRow kFiscalStatusTable[] = {
    {kFiscalAccepted, "accepted", "the command was carried out"},
    {kBadField, "a field does not parse or is out of range",
     "an amount, quantity, number, date or time that does not read (see Fields); a zero "
     "quantity, price, payment or discount; an item whose total is under a cent; an empty item "
     "description or form description; a tax-rate number outside 01..16, a form number outside "
     "01..20; a report mode other than '0' and '1'; a clock mode other than '0', '1', '2'; a "
     "clock set more than a hundred years off the host's; an item discount option other than '0' "
     "and '1'; a percentage discount too small to take a cent; a quantity or price past its "
     "limit (see Limits)"},
    {kDayClosed, "the day is closed by the Z report",
     "a sale, a header (\"11\"), a non-linked or linked document, free text that would open a "
     "management report (\"48\", \"12\", \"57\"), or a second Z on the day of the last Z "
     "report (with the clock not behind the last document, else `N`)"},
    {kNoReceipt, "no receipt is open",
     "a payment, close, item cancellation, item or subtotal discount or surcharge without a "
     "receipt in progress"},
    {kReceiptOpen, "a receipt is open",
     "loading the cliché, a tax rate, a payment form or a non-linked form, setting the clock, an "
     "X or Z report (\"08\", or the raw \"EmiteLeituraX\"), a non-linked or linked document, "
     "free text (\"48\", \"12\", \"57\"), an authentication, or a header while a receipt is "
     "in progress"},
    {kPastThatStep, "the receipt is past that step",
     "a sale, item cancellation or item discount after the subtotal was adjusted or a payment "
     "taken; a second subtotal adjustment (\"18\" or \"19\": one discount or one surcharge per "
     "receipt), or one after a payment; a payment once the total is paid"},
    {kTaxRateNotLoaded, "tax rate not loaded",
     "a sale under a tax-rate number never loaded with \"15\" or \"25\""},
    {kPaymentFormNotLoaded, "payment form not loaded",
     "a payment with a form number never loaded with \"23\""},
    {kNoSuchItem, "no such item, or it was cancelled",
     "cancelling (\"06\", \"17\") or discounting an item that does not exist or is cancelled; a "
     "payment, close or subtotal adjustment while the receipt has no live item"},
    {kPaymentsShort, "payments short of the total",
     "closing (\"09\") a receipt whose payments do not cover its total"},
    {kDiscountTooLarge, "discount not smaller than the amount it reduces",
     "an item discount that would take the item to zero or below (a percentage of 100 % or more "
     "is refused before it is multiplied); a subtotal discount not smaller than the total"},
    {kReceiptFull, "the receipt is full",
     "a sale when the receipt already holds 999 items (cancelled ones count)"},
    {kNothingToActOn, "no document to end, link to or cancel",
     "\"45\" with no linked document or management report open; a linked document when the last "
     "receipt is not closed (or a report, a non-linked document, a management report or a "
     "cancellation came after it); \"44\" with a number other than the last receipt's operation "
     "number (register 009 read after it); \"07\" with no receipt to cancel, or when the last "
     "receipt is no longer the last document (an X or Z report, a non-linked document, a "
     "management report or a linked document came after it)"},
    {kLinkedDocumentOpen, "a linked document or a management report is open",
     "a sale, header, report, table load, clock, non-linked document, authentication or receipt "
     "cancellation before \"45\" ends the linked document or the management report; a linked "
     "document while a management report is open; a reprint (\"44\") before \"45\" ends the "
     "slip"},
    {kClockBeforeLastZ, "clock behind the last document",
     "\"22\" mode '2' (leaving summer time) less than an hour after the last document or notice "
     "printed, so the clock would go behind it; \"22\" mode '0' setting a clock that is behind "
     "the last document to a time still behind it; a new receipt, report, non-linked or linked "
     "document, management report, or the cancellation of a closed receipt, while the printer's "
     "clock is behind the last document (the host's clock went back, or a Z report was made with "
     "`--clock-offset` and the program restarted without it): this comes before `B` and `T`, "
     "whose day would only look closed or past because of the clock"},
    {kDocumentNotLoaded, "non-linked document not loaded",
     "\"42\" with a number never loaded with \"24\""},
    {kMemoryNotStored, "the fiscal memory could not be stored",
     "the state file could not be written, or the frame would leave a memory that fails the "
     "checks a state file is read with (see The state file), which the printer would refuse at "
     "its next start: the frame is refused, so memory and file stay alike and loadable"},
    {kTablesLocked, "tables load only after a Z report, before the day's first document",
     "\"15\" or \"25\" adding a tax rate, \"23\" or \"24\" adding or renaming a payment form "
     "or a non-linked form, once the day has a document (a receipt, a non-linked document or a "
     "management report) and until its Z report; loading an entry again as it is is always taken"},
    {kNoPaymentToLink, "no payment by that form to link the document to",
     "a linked document (\"27\", \"36\", \"50\", \"44\") whose form (its first field; \"44\": "
     "its second) paid nothing in the last receipt or was never loaded; \"27\", \"36\" and "
     "\"50\" also when every payment by that form has its slip already (\"44\" then reprints "
     "the last slip, once: see `c`)"},
    {kLinkedAbovePayment, "linked amount above its payment",
     "a linked document whose amount is above every payment by its form still without a slip"},
    {kZPending, "Z report pending: the day's date has passed",
     "a new receipt (sale or header), a non-linked or linked document, or the cancellation of "
     "the last closed receipt, once the printer's date is past the day of the day's first "
     "document (a receipt or a non-linked document) and no Z report was made"},
    {kTaxKindMismatch, "tax code of another kind than its rate",
     "a sale with `S` on an ICMS rate (loaded by \"15\", or \"25\" with `T`), or `T` on an ISS "
     "rate (\"25\" with `S`); the letter must be the rate's kind"},
    {kTotalFull, "a total or counter would pass its limit",
     "a frame that would take a total past 18 digits of cents or a counter past 999999 (see "
     "Limits)"},
    {kClockOnlyAfterZ, "the clock is set only after a Z report, before the day's first document",
     "\"22\" (any mode) once the day has a document (a receipt, a non-linked document or a "
     "management report) and until its Z report; mode '0' is taken mid-day only to set a clock "
     "that is behind the last document (see The day)"},
    {kPaperOut, "paper out: the roll could not be printed",
     "the status read \"00\", and every frame that would print, once a write to the `--roll` "
     "file failed (a full disk); the frame whose lines did not fit was carried out, as a printer "
     "whose paper ends mid-document. A new roll (`SetRollFile`, or a restart) ends it. Register "
     "reads still answer"},
    {kClockNotSettable, "the date and time are not set by a program",
     "\"22\" mode '0' moving the printer's clock (a fiscal printer's date and time are set by a "
     "technician; summer time, modes '1' and '2', is what a program sets); a clock behind the "
     "last document is the exception (see The day)"},
    {kSummerTimeAlready, "summer time is already on, or already off",
     "\"22\" mode '1' while summer time is on, or mode '2' while it is off (register 054)"},
    {kTaxRateProgrammed, "a programmed tax rate is never changed; a new one takes the next number",
     "\"15\" or \"25\" with another value or kind for a rate already loaded (at any time, "
     "after a Z report too), or a new rate under a number other than the next one (01, then 02, "
     "...)"},
    {kNotAuthenticable, "nothing to authenticate",
     "\"29\" other than right after a closed receipt or a non-linked document (another document "
     "came after it), or more than four times for one value"},
    {kNoReprint, "a slip is reprinted once, right after it",
     "\"44\" for a form whose payments all have their slip, when the last document is not that "
     "slip (another document came after it) or it was reprinted already"},
    {kPrinterError, "printer error: the mechanism stopped",
     "every frame, register reads included, while the printer error fault is on (set from the "
     "simulator's page); nothing is carried out or printed until it is cleared"},
};

// The count is taken from the array itself, so it follows any row that is added or removed.
const size_t kFiscalStatusCount = sizeof kFiscalStatusTable / sizeof kFiscalStatusTable[0];

// A linear scan is enough for a table of a few dozen rows; the result points into the static table
// and stays valid for the whole run.
const FiscalStatusRow* FindFiscalStatus(uint8_t status) {
  for (const FiscalStatusRow& row : kFiscalStatusTable) {
    // The first row whose byte matches wins.
    if (row.byte == status) return &row;
  }
  // A byte with no row, such as one no rule returns, gives nullptr.
  return nullptr;
}

// Returns the row's meaning, or "unknown status" for a byte with no row, so callers can append the
// result to a string without a null check.
const char* FiscalStatusMeaning(uint8_t status) {
  const FiscalStatusRow* row = FindFiscalStatus(status);
  return row != nullptr ? row->meaning : "unknown status";
}

}  // namespace ecfsim
