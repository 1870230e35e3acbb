#include "fiscal_memory.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "amounts.h"

namespace ecfsim {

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
  std::snprintf(name, sizeof name, "T%02d", tax);
  return name;
}

// ---- Registers ----

namespace {

constexpr int kFirstTaxRegister = 31;  // 031..046 the tax rates, 047 F, 048 I, 049 N

int64_t DayClosed(const FiscalMemory& m, int64_t printer_time) {
  return m.last_z_date != 0 && printer_time / 1000000 <= m.last_z_date ? 1 : 0;
}

// YYYYMMDD -> DDMMYYYY, as people read dates here.
int64_t DayMonthYear(int64_t yyyymmdd) {
  return (yyyymmdd % 100) * 1000000 + (yyyymmdd / 100 % 100) * 10000 + yyyymmdd / 10000;
}

bool RegisterValue(const FiscalMemory& m, int n, int64_t printer_time, int64_t* v) {
  const Counters& c = m.counters;
  const DayTotals& d = m.day;
  const Receipt& r = m.receipt;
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
    case 9:
      *v = c.operations;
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
  if (ParseWhole(field, &n) && RegisterValue(memory, n, printer_time, &value) && value >= 0) {
    std::snprintf(text, sizeof text, "%03d=%026lld", n, static_cast<long long>(value));
  } else {
    std::snprintf(text, sizeof text, "%-3.3s?%-26s", field.c_str(), "UNKNOWN REGISTER");
  }
  return std::string(text, 30);
}

// ---- State file ----

namespace {

const char kMagic[] = "ecfsim-fiscal-memory 2";
const char kOldMagic[] = "ecfsim-fiscal-memory 1";  // no checksum, no operation counter

// CRC-32 (the polynomial of zip and PNG): every change of one byte, and every burst of up to 32
// bits, gives another value.
uint32_t Crc32(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : text) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string ChecksumLine(const std::string& text) {
  char line[32];
  std::snprintf(line, sizeof line, "checksum %08x\n", static_cast<unsigned>(Crc32(text)));
  return line;
}

// A text as one token: '=' and the text with blanks, '%' and control bytes as %XX.
std::string Token(const std::string& text) {
  std::string out = "=";
  for (unsigned char c : text) {
    if (c <= ' ' || c == '%' || c >= 0x7F) {
      char hex[4];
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
    if (i + 2 >= token.size() || !std::isxdigit(static_cast<unsigned char>(token[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(token[i + 2]))) {
      return false;
    }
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
  out << "receipt " << static_cast<int>(r.phase) << " " << r.number << " " << r.discount << " "
      << r.surcharge << " " << r.operation << "\n";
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
      << c.non_linked_documents << " " << c.grand_total << " " << c.operations << "\n";
  const DayTotals& d = m.day;
  out << "day " << d.gross << " " << d.cancellations << " " << d.discounts << " " << d.surcharges
      << " " << d.non_linked << "\n";
  for (const auto& t : d.by_tax) out << "day_tax " << t.first << " " << t.second << "\n";
  std::string text = out.str();
  return text + ChecksumLine(text) + "end\n";
}

namespace {

// The lines every memory has once, whatever it holds.
const char* const kRequiredLines[] = {"clock",   "last_z",      "day_date", "last_document",
                                      "receipt", "linked_open", "counters", "day"};

// One line of the state file into the memory. False when it does not read. `old` is the format
// without the operation counter.
bool LoadLine(const std::string& key, std::istringstream& in, FiscalMemory* m, bool old) {
  Receipt& r = m->receipt;
  std::string a, b, c;
  int n = 0;
  int64_t v = 0;
  if (key == "clock") return static_cast<bool>(in >> m->clock_offset_s);
  if (key == "last_z") return static_cast<bool>(in >> m->last_z_date);
  if (key == "day_date") return static_cast<bool>(in >> m->day_date);
  if (key == "last_document") return static_cast<bool>(in >> m->last_document);
  if (key == "cliche") return (in >> n >> a) && n >= 0 && n < 3 && Untoken(a, &m->cliche[n]);
  if (key == "tax_rate") {
    TaxRate t;
    if (!(in >> n >> t.hundredths >> a) || !Untoken(a, &b) || b.size() != 1) return false;
    t.kind = b[0];
    m->tax_rates[n] = t;
    return true;
  }
  if (key == "payment_form") return (in >> n >> a) && Untoken(a, &m->payment_forms[n]);
  if (key == "non_linked_form") return (in >> n >> a) && Untoken(a, &m->non_linked_forms[n]);
  if (key == "receipt") {
    if (!(in >> n >> r.number >> r.discount >> r.surcharge) || n < 0 ||
        n > static_cast<int>(Phase::kClosed) || (!old && !(in >> r.operation))) {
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
    if (!Untoken(a, &i.code) || !Untoken(b, &i.description) || !Untoken(c, &i.unit)) return false;
    r.items.push_back(i);
    return true;
  }
  if (key == "payment") {
    Payment p;
    if (!(in >> p.form >> p.amount)) return false;
    if (in >> n) p.linked = n != 0;  // files written before slips were tracked have no flag
    r.payments.push_back(p);
    return true;
  }
  if (key == "receipt_tax") return (in >> n >> v) && (r.by_tax[n] = v, true);
  if (key == "linked_open") return (in >> n) && (m->linked_open = n != 0, true);
  if (key == "counters") {
    Counters& k = m->counters;
    return (in >> k.receipts >> k.receipts_cancelled >> k.items_cancelled >> k.x_reports >>
            k.z_reports >> k.linked_documents >> k.non_linked_documents >> k.grand_total) &&
           (old || in >> k.operations);
  }
  if (key == "day") {
    DayTotals& d = m->day;
    return static_cast<bool>(in >> d.gross >> d.cancellations >> d.discounts >> d.surcharges >>
                             d.non_linked);
  }
  if (key == "day_tax") return (in >> n >> v) && (m->day.by_tax[n] = v, true);
  return false;
}

// The previous format numbered only receipts: every document it counted takes an operation
// number, and the cancellations of closed receipts, which it did not tell apart, are counted
// as documents too, so the counter never gives a number twice.
void MigrateOldMemory(FiscalMemory* m) {
  Counters& c = m->counters;
  c.operations = c.receipts + c.x_reports + c.z_reports + c.linked_documents +
                 c.non_linked_documents + c.receipts_cancelled;
  if (m->receipt.phase != Phase::kNone) m->receipt.operation = c.operations;
}

}  // namespace

bool LoadMemory(const std::string& text, FiscalMemory* memory, std::string* error,
                bool* old_format) {
  std::istringstream lines(text);
  std::string line;
  FiscalMemory m;
  if (!std::getline(lines, line) || (line != kMagic && line != kOldMagic)) {
    *error = "not a fiscal memory file";
    return false;
  }
  const bool old = line == kOldMagic;
  std::map<std::string, int> seen;
  int number = 1;
  size_t at = line.size() + 1;  // where the current line starts
  bool checksum_read = false;
  for (; std::getline(lines, line); at += line.size() + 1) {
    ++number;
    std::istringstream in(line);
    std::string key, rest;
    in >> key;
    if (key == "end") {
      if (at + line.size() + 1 != text.size() || line != "end") {
        *error = "line " + std::to_string(number) + ": the end line is not the last";
        return false;
      }
      if (!old && !checksum_read) {
        *error = "no checksum: the file was cut or altered";
        return false;
      }
      for (const char* required : kRequiredLines) {
        if (seen[required] != 1) {
          *error = std::string("the line ") + required + " is missing or repeated";
          return false;
        }
      }
      if (old) MigrateOldMemory(&m);
      if (!CheckMemory(m, error)) return false;
      if (old_format != nullptr) *old_format = old;
      *memory = m;
      return true;
    }
    if (checksum_read) {
      *error = "line " + std::to_string(number) + " follows the checksum";
      return false;
    }
    if (key == "checksum" && !old) {
      if (line + "\n" != ChecksumLine(text.substr(0, at))) {
        *error = "the checksum does not match: the file was altered";
        return false;
      }
      checksum_read = true;
      continue;
    }
    ++seen[key];
    if (!LoadLine(key, in, &m, old) || (in >> rest)) {
      *error = "line " + std::to_string(number) + " does not read: " + line;
      return false;
    }
  }
  *error = "the file ends before its end line";
  return false;
}

// ---- Limits and consistency ----

namespace {

bool InRange(int64_t value, int64_t limit) { return value >= 0 && value <= limit; }

// YYYYMMDD, or 0 for "none yet".
bool DateOrZero(int64_t date) {
  return date == 0 || (date >= 19700101 && date <= 99991231 && date / 100 % 100 >= 1 &&
                       date / 100 % 100 <= 12 && date % 100 >= 1 && date % 100 <= 31);
}

}  // namespace

bool WithinLimits(const FiscalMemory& m) {
  const Counters& c = m.counters;
  for (int64_t count : {c.operations, c.receipts, c.receipts_cancelled, c.items_cancelled,
                        c.x_reports, c.z_reports, c.linked_documents, c.non_linked_documents}) {
    if (!InRange(count, kMaxCount)) return false;
  }
  const DayTotals& d = m.day;
  for (int64_t total : {c.grand_total, d.gross, d.cancellations, d.discounts, d.surcharges,
                        d.non_linked, d.Net(), m.receipt.Total(), m.receipt.Paid()}) {
    if (!InRange(total, kMaxTotal)) return false;
  }
  for (const auto& t : d.by_tax) {
    if (t.second > kMaxTotal || t.second < -kMaxTotal) return false;
  }
  return true;
}

bool CheckMemory(const FiscalMemory& m, std::string* error) {
  const Counters& c = m.counters;
  const Receipt& r = m.receipt;
  const DayTotals& d = m.day;
  const char* fault = nullptr;
  // Every document counted by its own counter took an operation number; a cancelled closed
  // receipt took one too, a receipt cancelled while in progress did not.
  const int64_t documents =
      c.receipts + c.x_reports + c.z_reports + c.linked_documents + c.non_linked_documents;
  int64_t day_by_tax = 0;
  for (const auto& t : d.by_tax) day_by_tax += t.second;  // each within kMaxTotal: no overflow
  const int last_document_date = static_cast<int>(m.last_document / 1000000);
  if (!WithinLimits(m)) {
    fault = "a total or counter is negative or past its limit";
  } else if (m.clock_offset_s < -kMaxClockOffset || m.clock_offset_s > kMaxClockOffset) {
    fault = "the clock offset is not one of a date";
  } else if (c.receipts_cancelled > c.receipts) {
    fault = "more receipts cancelled than receipts";
  } else if (r.number > c.receipts || (r.phase != Phase::kNone && r.number != c.receipts)) {
    fault = "the receipt's number is not the last one the receipt counter gave";
  } else if (c.operations < documents || c.operations > documents + c.receipts_cancelled ||
             r.operation > c.operations || (r.phase != Phase::kNone && r.operation < 1)) {
    fault = "the operation counter does not agree with the documents";
  } else if (d.gross > c.grand_total) {
    fault = "the day's sales exceed the grand total";
  } else if (d.Net() != day_by_tax + (r.InProgress() ? r.Total() : 0)) {
    fault = "the day's net sales are not the sum of its totals per tax";
  } else if (m.day_date == 0 && (d.gross != 0 || d.non_linked != 0 || r.InProgress())) {
    fault = "the day has documents but no date";
  } else if ((c.z_reports == 0) != (m.last_z_date == 0) || !DateOrZero(m.last_z_date) ||
             !DateOrZero(m.day_date) || !DateOrZero(last_document_date) ||
             m.last_document % 1000000 > 235959 || m.last_z_date > last_document_date ||
             m.day_date > last_document_date) {
    fault = "the dates do not agree with the Z report counter or the last document";
  } else if (r.items.size() > static_cast<size_t>(kMaxItems) || r.discount < 0 ||
             r.surcharge < 0 || (m.linked_open && r.phase != Phase::kClosed)) {
    fault = "the receipt is not one the printer could hold";
  }
  int cancelled = 0;
  for (size_t i = 0; fault == nullptr && i < r.items.size(); ++i) {
    const Item& item = r.items[i];
    cancelled += item.cancelled ? 1 : 0;
    if (item.number != static_cast<int>(i) + 1 || item.quantity <= 0 ||
        item.quantity > kMaxQuantity || item.unit_price <= 0 || item.unit_price > kMaxUnitPrice ||
        item.total != item.quantity * item.unit_price / 10000 || item.total <= 0 ||
        item.total > kMaxItemTotal || item.discount < 0 || item.discount >= item.total) {
      fault = "an item's number, amounts or discount do not agree";
    }
  }
  if (fault == nullptr && cancelled > c.items_cancelled) {
    fault = "more items cancelled than counted";
  }
  for (const Payment& p : r.payments) {
    if (fault == nullptr && (p.form < 1 || p.form > kMaxTableEntries || p.amount <= 0 ||
                             p.amount > kMaxFieldAmount)) {
      fault = "a payment's form or amount is out of range";
    }
  }
  for (const auto& t : m.tax_rates) {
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
