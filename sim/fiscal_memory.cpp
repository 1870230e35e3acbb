/*
 * Keeps the simulated printer's fiscal memory readable and durable: it sums a receipt's items and
 * payments, answers numbered register reads as fixed 30-byte texts, turns the whole memory into
 * one record per line and back, and checks that loaded content is possible. SaveMemory writes a
 * header line, keyed records and a closing "end" line. LoadMemory reads those records through
 * LoadLine into a fresh memory and hands it over only after CheckMemory passes, so a caller's
 * memory is never left half loaded. Texts travel as single tokens made by Token and read back by
 * Untoken, so blanks and control bytes survive the space-separated format.
 */
#include "fiscal_memory.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "amounts.h"

namespace ecfsim {

// Cancelled items add nothing; every other item adds its Net().
int64_t Receipt::ItemsNet() const {
  int64_t sum = 0;
  for (const Item& item : items) sum += item.cancelled ? 0 : item.Net();
  return sum;
}

int64_t Receipt::Paid() const {
  int64_t sum = 0;
  for (const Payment& payment : payments) sum += payment.amount;
  return sum;
}

// Counts only the items not cancelled.
int Receipt::LiveItems() const {
  int n = 0;
  for (const Item& item : items) n += item.cancelled ? 0 : 1;
  return n;
}

// True as soon as any payment is flagged linked; false when there are no payments.
bool Receipt::AnyLinked() const {
  for (const Payment& payment : payments) {
    if (payment.linked) return true;
  }
  return false;
}

std::string TaxName(int tax) {
  // The three special tax codes get letters; any other number becomes "T" with at least two
  // digits, so 3 gives "T03" and 12 gives "T12".
  if (tax == kTaxSubstitution) return "F";
  if (tax == kTaxExempt) return "I";
  if (tax == kTaxNotSubject) return "N";
  char name[8];
  std::snprintf(name, sizeof name, "T%02d", tax);
  return name;
}

// ---- Registers ----

namespace {

constexpr int kFirstTaxRegister = 31;  // 031..046 the tax rates, 047 F, 048 I, 049 N

int64_t DayClosed(const FiscalMemory& m, int64_t printer_time) {
  // The date part of printer_time is its digits above the last six. The day counts as closed,
  // giving 1, only when a Z report has a date and that date is the same as or later than the
  // printer's date.
  return m.last_z_date != 0 && printer_time / 1000000 <= m.last_z_date ? 1 : 0;
}

// YYYYMMDD -> DDMMYYYY, as people read dates here.
int64_t DayMonthYear(int64_t yyyymmdd) {
  // The day moves to the top, the month to the middle and the year to the last four digits:
  // DD*1000000 + MM*10000 + YYYY.
  return (yyyymmdd % 100) * 1000000 + (yyyymmdd / 100 % 100) * 10000 + yyyymmdd / 10000;
}

// Writes the register's value into *v and returns true, or returns false for a number with no
// register and leaves *v untouched.
bool RegisterValue(const FiscalMemory& m, int n, int64_t printer_time, int64_t* v) {
  const Counters& c = m.counters;
  const DayTotals& d = m.day;
  const Receipt& r = m.receipt;
  // Registers from 31 up to but not including 31 + kTaxNotSubject read the day's total for one tax
  // code: 31 reads code 1 and 32 reads code 2. A code with no entry in by_tax reads 0.
  if (n >= kFirstTaxRegister && n < kFirstTaxRegister + kTaxNotSubject) {
    auto it = d.by_tax.find(n - kFirstTaxRegister + 1);
    *v = it == d.by_tax.end() ? 0 : it->second;
    return true;
  }
  switch (n) {
    case 1:
      *v = c.grand_total;
      return true;
    case 2:
      *v = c.receipts;
      return true;
    case 3:
      *v = c.receipts_cancelled;
      return true;
    case 4:
      *v = c.items_cancelled;
      return true;
    case 5:
      *v = c.x_reports;
      return true;
    case 6:
      *v = c.z_reports;
      return true;
    case 7:
      *v = c.linked_documents;
      return true;
    case 8:
      *v = c.non_linked_documents;
      return true;
    case 10:
      *v = d.gross;
      return true;
    case 11:
      *v = d.cancellations;
      return true;
    case 12:
      *v = d.discounts;
      return true;
    case 13:
      *v = d.surcharges;
      return true;
    case 14:
      *v = d.Net();
      return true;
    case 15:
      *v = d.non_linked;
      return true;
    case 20:
      *v = r.Total();
      return true;
    case 21:
      *v = r.Paid();
      return true;
    case 22:
      *v = static_cast<int64_t>(r.items.size());
      return true;
    // Registers 50 and 51 split printer_time into its date, shown day first, and its last six
    // digits.
    case 50:
      *v = DayMonthYear(printer_time / 1000000);
      return true;
    case 51:
      *v = printer_time % 1000000;
      return true;
    case 52:
      *v = DayClosed(m, printer_time);
      return true;
    case 53:
      *v = DayMonthYear(m.last_z_date);
      return true;
    // Numbers with no case here, such as 9 or 16, have no register.
    default:
      return false;
  }
}

}  // namespace

std::string ReadRegister(const FiscalMemory& memory, const std::string& field,
                         int64_t printer_time) {
  char text[64];
  int n = 0;
  int64_t value = 0;
  // A field that ParseWhole rejects, a number with no register, and a negative value all get the
  // unknown reply.
  if (ParseWhole(field, &n) && RegisterValue(memory, n, printer_time, &value) && value >= 0) {
    // The register number in three digits, then '=', then the value zero-padded to 26 digits.
    // Register 2 holding 5 becomes "002=" followed by 25 zeros and "5", 30 bytes in all.
    std::snprintf(text, sizeof text, "%03d=%026lld", n, static_cast<long long>(value));
  } else {
    // The field is cut or padded to three bytes, followed by '?' and then the notice
    // left-justified in 26 bytes, which again makes 30 bytes.
    std::snprintf(text, sizeof text, "%-3.3s?%-26s", field.c_str(), "UNKNOWN REGISTER");
  }
  // Both formats write at least 30 bytes, so the reply is always exactly 30 bytes long.
  return std::string(text, 30);
}

// ---- State file ----

namespace {

const char kMagic[] = "ecfsim-fiscal-memory 1";

// A text as one token: '=' and the text with blanks, '%' and control bytes as %XX.
std::string Token(const std::string& text) {
  // The leading '=' keeps even an empty text a non-empty token, so stream extraction still finds
  // it on load.
  std::string out = "=";
  for (unsigned char c : text) {
    if (c <= ' ' || c == '%' || c >= 0x7F) {
      char hex[4];
      // For example, "A B" becomes "=A%20B" and a lone '%' becomes "=%25".
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool Untoken(const std::string& token, std::string* text) {
  if (token.empty() || token[0] != '=') return false;
  text->clear();
  for (size_t i = 1; i < token.size(); ++i) {
    if (token[i] != '%') {
      text->push_back(token[i]);
      continue;
    }
    // An escape needs two hex digits after the '%'. One cut short at the end of the token, such as
    // "=A%4", is refused.
    if (i + 2 >= token.size() || !std::isxdigit(static_cast<unsigned char>(token[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(token[i + 2]))) {
      return false;
    }
    // Lowercase hex digits read as well as the uppercase ones that Token writes.
    text->push_back(static_cast<char>(std::stoi(token.substr(i + 1, 2), nullptr, 16)));
    i += 2;
  }
  return true;
}

}  // namespace

std::string SaveMemory(const FiscalMemory& m) {
  std::ostringstream out;
  out << kMagic << "\n";
  out << "clock " << m.clock_offset_s << "\n";
  out << "last_z " << m.last_z_date << "\n";
  out << "day_date " << m.day_date << "\n";
  out << "last_document " << m.last_document << "\n";
  // All three cliche lines are written; an empty one is a bare "=".
  for (int i = 0; i < 3; ++i) out << "cliche " << i << " " << Token(m.cliche[i]) << "\n";
  for (const auto& t : m.tax_rates) {
    out << "tax_rate " << t.first << " " << t.second.hundredths << " "
        << Token(std::string(1, t.second.kind)) << "\n";
  }
  for (const auto& f : m.payment_forms)
    out << "payment_form " << f.first << " " << Token(f.second) << "\n";
  for (const auto& f : m.non_linked_forms)
    out << "non_linked_form " << f.first << " " << Token(f.second) << "\n";
  const Receipt& r = m.receipt;
  // The phase goes out as its integer, which LoadLine range-checks against Phase::kClosed.
  out << "receipt " << static_cast<int>(r.phase) << " " << r.number << " " << r.discount << " "
      << r.surcharge << "\n";
  // Items are written in order and LoadLine appends them in the order read, which keeps the 1, 2,
  // 3 numbering that CheckMemory requires.
  for (const Item& i : r.items) {
    out << "item " << i.number << " " << i.tax << " " << i.quantity << " " << i.unit_price << " "
        << i.total << " " << i.discount << " " << (i.cancelled ? 1 : 0) << " " << Token(i.code)
        << " " << Token(i.description) << " " << Token(i.unit) << "\n";
  }
  for (const Payment& p : r.payments) {
    out << "payment " << p.form << " " << p.amount << " " << (p.linked ? 1 : 0) << "\n";
  }
  for (const auto& t : r.by_tax) out << "receipt_tax " << t.first << " " << t.second << "\n";
  out << "linked_open " << (m.linked_open ? 1 : 0) << "\n";
  const Counters& c = m.counters;
  out << "counters " << c.receipts << " " << c.receipts_cancelled << " " << c.items_cancelled << " "
      << c.x_reports << " " << c.z_reports << " " << c.linked_documents << " "
      << c.non_linked_documents << " " << c.grand_total << "\n";
  const DayTotals& d = m.day;
  out << "day " << d.gross << " " << d.cancellations << " " << d.discounts << " " << d.surcharges
      << " " << d.non_linked << "\n";
  for (const auto& t : d.by_tax) out << "day_tax " << t.first << " " << t.second << "\n";
  // The closing "end" line is what tells LoadMemory that the file is complete.
  out << "end\n";
  return out.str();
}

namespace {

// One line of the state file into the memory. False when it does not read.
bool LoadLine(const std::string& key, std::istringstream& in, FiscalMemory* m) {
  Receipt& r = m->receipt;
  std::string a, b, c;
  int n = 0;
  int64_t v = 0;
  if (key == "clock") return static_cast<bool>(in >> m->clock_offset_s);
  if (key == "last_z") return static_cast<bool>(in >> m->last_z_date);
  if (key == "day_date") return static_cast<bool>(in >> m->day_date);
  if (key == "last_document") return static_cast<bool>(in >> m->last_document);
  // The index is checked before it subscripts cliche, relying on left-to-right short-circuit
  // evaluation.
  if (key == "cliche") return (in >> n >> a) && n >= 0 && n < 3 && Untoken(a, &m->cliche[n]);
  if (key == "tax_rate") {
    TaxRate t;
    // The kind must decode to exactly one byte.
    if (!(in >> n >> t.hundredths >> a) || !Untoken(a, &b) || b.size() != 1) return false;
    t.kind = b[0];
    m->tax_rates[n] = t;
    return true;
  }
  if (key == "payment_form") return (in >> n >> a) && Untoken(a, &m->payment_forms[n]);
  if (key == "non_linked_form") return (in >> n >> a) && Untoken(a, &m->non_linked_forms[n]);
  if (key == "receipt") {
    // Phase codes outside 0..Phase::kClosed are refused before the cast.
    if (!(in >> n >> r.number >> r.discount >> r.surcharge) || n < 0 ||
        n > static_cast<int>(Phase::kClosed)) {
      return false;
    }
    r.phase = static_cast<Phase>(n);
    return true;
  }
  if (key == "item") {
    Item i;
    if (!(in >> i.number >> i.tax >> i.quantity >> i.unit_price >> i.total >> i.discount >> n >>
          a >> b >> c)) {
      return false;
    }
    i.cancelled = n != 0;
    // An item is appended only after all three of its text tokens decode.
    if (!Untoken(a, &i.code) || !Untoken(b, &i.description) || !Untoken(c, &i.unit)) return false;
    r.items.push_back(i);
    return true;
  }
  if (key == "payment") {
    Payment p;
    if (!(in >> p.form >> p.amount)) return false;
    // When no flag follows, the extraction fails and p.linked keeps its default. The failed stream
    // then also makes LoadMemory's check for trailing tokens find nothing.
    if (in >> n) p.linked = n != 0;  // files written before slips were tracked have no flag
    r.payments.push_back(p);
    return true;
  }
  // The comma expression stores the value and yields true, so the line succeeds only when both
  // numbers read.
  if (key == "receipt_tax") return (in >> n >> v) && (r.by_tax[n] = v, true);
  if (key == "linked_open") return (in >> n) && (m->linked_open = n != 0, true);
  if (key == "counters") {
    Counters& k = m->counters;
    return static_cast<bool>(in >> k.receipts >> k.receipts_cancelled >> k.items_cancelled >>
                             k.x_reports >> k.z_reports >> k.linked_documents >>
                             k.non_linked_documents >> k.grand_total);
  }
  if (key == "day") {
    DayTotals& d = m->day;
    return static_cast<bool>(in >> d.gross >> d.cancellations >> d.discounts >> d.surcharges >>
                             d.non_linked);
  }
  if (key == "day_tax") return (in >> n >> v) && (m->day.by_tax[n] = v, true);
  // An unknown key makes the line unreadable.
  return false;
}

}  // namespace

bool LoadMemory(const std::string& text, FiscalMemory* memory, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  // Records go into a fresh local memory, so *memory changes only on success.
  FiscalMemory m;
  if (!std::getline(lines, line) || line != kMagic) {
    *error = "not a fiscal memory file";
    return false;
  }
  int number = 1;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::string key, rest;
    in >> key;
    if (key == "end") {
      // Lines after "end" are never read. The content loaded so far must pass CheckMemory before
      // it replaces *memory.
      if (!CheckMemory(m, error)) return false;
      *memory = m;
      return true;
    }
    // A line fails when its key is unknown or blank, when its values do not read, or when anything
    // is left after them.
    if (!LoadLine(key, in, &m) || (in >> rest)) {
      *error = "line " + std::to_string(number) + " does not read: " + line;
      return false;
    }
  }
  *error = "the file ends before its end line";
  return false;
}

// ---- Limits and consistency ----

namespace {

// Both ends of the range are allowed: 0 and limit pass, while -1 and limit + 1 do not.
bool InRange(int64_t value, int64_t limit) { return value >= 0 && value <= limit; }

// YYYYMMDD, or 0 for "none yet".
bool DateOrZero(int64_t date) {
  // Zero passes. Otherwise the year must be 1970 to 9999, the month 1 to 12 and the day 1 to 31.
  return date == 0 || (date >= 19700101 && date <= 99991231 && date / 100 % 100 >= 1 &&
                       date / 100 % 100 <= 12 && date % 100 >= 1 && date % 100 <= 31);
}

}  // namespace

bool WithinLimits(const FiscalMemory& m) {
  const Counters& c = m.counters;
  for (int64_t count : {c.receipts, c.receipts_cancelled, c.items_cancelled, c.x_reports,
                        c.z_reports, c.linked_documents, c.non_linked_documents}) {
    if (!InRange(count, kMaxCount)) return false;
  }
  const DayTotals& d = m.day;
  // These totals, including the day's Net() and the open receipt's Total() and Paid(), must each
  // lie in 0..kMaxTotal.
  for (int64_t total : {c.grand_total, d.gross, d.cancellations, d.discounts, d.surcharges,
                        d.non_linked, d.Net(), m.receipt.Total(), m.receipt.Paid()}) {
    if (!InRange(total, kMaxTotal)) return false;
  }
  // Only the per-tax day totals may be negative, within -kMaxTotal..kMaxTotal.
  for (const auto& t : d.by_tax) {
    if (t.second > kMaxTotal || t.second < -kMaxTotal) return false;
  }
  return true;
}

bool CheckMemory(const FiscalMemory& m, std::string* error) {
  const Counters& c = m.counters;
  const Receipt& r = m.receipt;
  // fault keeps the first failed check. Every later check runs only while fault is still null, so
  // the error names exactly one cause.
  const char* fault = nullptr;
  if (!WithinLimits(m)) {
    fault = "a total or counter is negative or past its limit";
  } else if (c.receipts_cancelled > c.receipts) {
    fault = "more receipts cancelled than receipts";
  } else if (r.number > c.receipts || (r.phase != Phase::kNone && r.number < 1)) {
    fault = "the receipt's number is not one the receipt counter gave";
  } else if (m.day.gross > c.grand_total) {
    fault = "the day's sales exceed the grand total";
  } else if ((c.z_reports == 0) != (m.last_z_date == 0) || !DateOrZero(m.last_z_date) ||
             !DateOrZero(m.day_date) || m.last_document < 0) {
    fault = "the dates do not agree with the Z report counter";
  } else if (r.items.size() > static_cast<size_t>(kMaxItems) || r.discount < 0 ||
             r.surcharge < 0 || (m.linked_open && r.phase != Phase::kClosed)) {
    fault = "the receipt is not one the printer could hold";
  }
  int cancelled = 0;
  for (size_t i = 0; fault == nullptr && i < r.items.size(); ++i) {
    const Item& item = r.items[i];
    cancelled += item.cancelled ? 1 : 0;
    // Item numbers must run 1, 2, 3 in order. The total must equal quantity * unit_price / 10000
    // with integer division, so quantity 1500 at unit price 200 must total 30. The discount must
    // stay below the total.
    if (item.number != static_cast<int>(i) + 1 || item.quantity <= 0 ||
        item.quantity > kMaxQuantity || item.unit_price <= 0 || item.unit_price > kMaxUnitPrice ||
        item.total != item.quantity * item.unit_price / 10000 || item.total <= 0 ||
        item.total > kMaxAmount || item.discount < 0 || item.discount >= item.total) {
      fault = "an item's number, amounts or discount do not agree";
    }
  }
  // The items marked cancelled in this receipt cannot outnumber the items_cancelled counter.
  if (fault == nullptr && cancelled > c.items_cancelled) {
    fault = "more items cancelled than counted";
  }
  for (const Payment& p : r.payments) {
    // Payment forms must be numbered 1..kMaxTableEntries, and amounts must lie in 1..kMaxAmount.
    if (fault == nullptr && (p.form < 1 || p.form > kMaxTableEntries || p.amount <= 0 ||
                             p.amount > kMaxAmount)) {
      fault = "a payment's form or amount is out of range";
    }
  }
  for (const auto& t : m.tax_rates) {
    // Tax rates must be numbered 1..kMaxTaxRates and hold 0..9999 hundredths.
    if (fault == nullptr && (t.first < 1 || t.first > kMaxTaxRates || t.second.hundredths < 0 ||
                             t.second.hundredths >= 10000)) {
      fault = "a tax rate's number or value is out of range";
    }
  }
  for (const auto* table : {&m.payment_forms, &m.non_linked_forms}) {
    for (const auto& f : *table) {
      if (fault == nullptr && (f.first < 1 || f.first > kMaxTableEntries)) {
        fault = "a form's number is out of range";
      }
    }
  }
  if (fault == nullptr) return true;
  *error = std::string("impossible content: ") + fault;
  return false;
}

}  // namespace ecfsim
