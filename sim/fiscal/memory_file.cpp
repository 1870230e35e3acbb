#include "fiscal/memory_file.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>

#include "fiscal/memory_checks.h"

namespace ecfsim {

namespace {

// The first line: this text and the format's version. Version 1 had no checksum and no operation
// counter; version 2 no grand total at the last Z report, no summer time, no management report,
// and a day's gross sales without its surcharges; version 3 is today's.
const char kMagic[] = "ecfsim-fiscal-memory ";
constexpr int kVersion = 3;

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

// The fields of one line after its key, in file order. One description of a line kind's fields
// (kLineKinds below) writes the line through LineWriter and reads it through LineReader, so the
// two directions cannot drift apart. Each call is false when the field does not read.
class Fields {
 public:
  virtual ~Fields() = default;
  virtual bool reading() const = 0;
  virtual bool Number(int& value) = 0;
  virtual bool Number(int64_t& value) = 0;
  // 0 or 1; read, any number other than 0 is set.
  virtual bool Flag(bool& value) = 0;
  // A text as a token (Token).
  virtual bool Text(std::string& value) = 0;
  // One character as a token.
  virtual bool Letter(char& value) = 0;
  // A number the first format did not have: read only from later ones.
  virtual bool Added(int64_t& value) = 0;
  // A flag that files written before it existed leave out: taken when it is there.
  virtual bool Optional(bool& value) = 0;
};

class LineWriter : public Fields {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  bool reading() const override { return false; }
  bool Number(int& value) override { return Put(value); }
  bool Number(int64_t& value) override { return Put(value); }
  bool Flag(bool& value) override { return Put(value ? 1 : 0); }
  bool Text(std::string& value) override { return Put(Token(value)); }
  bool Letter(char& value) override { return Put(Token(std::string(1, value))); }
  bool Added(int64_t& value) override { return Put(value); }
  bool Optional(bool& value) override { return Flag(value); }

 private:
  template <class T>
  bool Put(const T& value) {
    out_ << " " << value;
    return true;
  }
  std::ostream& out_;
};

class LineReader : public Fields {
 public:
  LineReader(std::istream& in, int version) : in_(in), version_(version) {}
  bool reading() const override { return true; }
  bool Number(int& value) override { return static_cast<bool>(in_ >> value); }
  bool Number(int64_t& value) override { return static_cast<bool>(in_ >> value); }
  bool Flag(bool& value) override {
    int n = 0;
    if (!(in_ >> n)) return false;
    value = n != 0;
    return true;
  }
  bool Text(std::string& value) override {
    std::string token;
    return (in_ >> token) && Untoken(token, &value);
  }
  bool Letter(char& value) override {
    std::string text;
    if (!Text(text) || text.size() != 1) return false;
    value = text[0];
    return true;
  }
  bool Added(int64_t& value) override { return version_ < 2 || Number(value); }
  // Left out only at the end of the line: anything else there must read as the flag.
  bool Optional(bool& value) override {
    in_ >> std::ws;
    return in_.eof() || Flag(value);
  }

 private:
  std::istream& in_;
  int version_;
};

// An entry of a table kept by number: written at its place i, read as a new entry.
template <class Value>
bool MapEntry(Fields& f, std::map<int, Value>& map, size_t i, bool (*value)(Fields&, Value&)) {
  if (f.reading()) {
    int key = 0;
    Value read{};
    if (!f.Number(key) || !value(f, read)) return false;
    map[key] = read;
    return true;
  }
  auto entry = std::next(map.begin(), static_cast<long>(i));
  int key = entry->first;
  return f.Number(key) && value(f, entry->second);
}

// An entry of a list: written at its place i, read as the next one.
template <class Value>
bool ListEntry(Fields& f, std::vector<Value>& list, size_t i, bool (*value)(Fields&, Value&)) {
  if (f.reading()) {
    list.emplace_back();
    return value(f, list.back());
  }
  return value(f, list[i]);
}

bool Amount(Fields& f, int64_t& value) { return f.Number(value); }
bool Name(Fields& f, std::string& value) { return f.Text(value); }

bool TaxRateFields(Fields& f, TaxRate& t) { return f.Number(t.hundredths) && f.Letter(t.kind); }

bool ItemFields(Fields& f, Item& i) {
  return f.Number(i.number) && f.Number(i.tax) && f.Number(i.quantity) && f.Number(i.unit_price) &&
         f.Number(i.total) && f.Number(i.discount) && f.Flag(i.cancelled) && f.Text(i.code) &&
         f.Text(i.description) && f.Text(i.unit);
}

bool PaymentFields(Fields& f, Payment& p) {
  return f.Number(p.form) && f.Number(p.amount) && f.Optional(p.linked);
}

bool ClicheLine(Fields& f, FiscalMemory& m, size_t i) {
  int n = static_cast<int>(i);
  return f.Number(n) && n >= 0 && n < 3 && f.Text(m.cliche[n]);
}

bool ReceiptLine(Fields& f, FiscalMemory& m, size_t) {
  Receipt& r = m.receipt;
  int phase = static_cast<int>(r.phase);
  if (!f.Number(phase) || phase < 0 || phase > static_cast<int>(Phase::kClosed)) return false;
  r.phase = static_cast<Phase>(phase);
  return f.Number(r.number) && f.Number(r.discount) && f.Number(r.surcharge) &&
         f.Added(r.operation);
}

bool CountersLine(Fields& f, FiscalMemory& m, size_t) {
  Counters& c = m.counters;
  return f.Number(c.receipts) && f.Number(c.receipts_cancelled) && f.Number(c.items_cancelled) &&
         f.Number(c.x_reports) && f.Number(c.z_reports) && f.Number(c.linked_documents) &&
         f.Number(c.non_linked_documents) && f.Number(c.grand_total) && f.Added(c.operations);
}

bool DayLine(Fields& f, FiscalMemory& m, size_t) {
  DayTotals& d = m.day;
  return f.Number(d.gross) && f.Number(d.cancellations) && f.Number(d.discounts) &&
         f.Number(d.surcharges) && f.Number(d.non_linked);
}

bool AuthenticationLine(Fields& f, FiscalMemory& m, size_t) {
  Authentication& a = m.authentication;
  return f.Number(a.operation) && f.Number(a.value) && f.Number(a.left);
}

// A kind of line: its key, how many lines of it a memory has, its fields, and the format that
// brought it (files of an earlier one do not have it).
struct LineKind {
  const char* key;
  // Lines of this kind in the memory; null: exactly one in every memory.
  size_t (*count)(const FiscalMemory& memory);
  // Line i's fields; reading, the line read is added to the memory.
  bool (*fields)(Fields& f, FiscalMemory& memory, size_t i);
  int since = 1;
};

using Memory = FiscalMemory&;
using Const = const FiscalMemory&;

// Every kind of line, in the order of the file.
const LineKind kLineKinds[] = {
    {"clock", nullptr, [](Fields& f, Memory m, size_t) { return f.Number(m.clock_offset_s); }},
    {"summer_time", nullptr, [](Fields& f, Memory m, size_t) { return f.Flag(m.summer_time); }, 3},
    {"last_z", nullptr, [](Fields& f, Memory m, size_t) { return f.Number(m.last_z_date); }},
    {"day_date", nullptr, [](Fields& f, Memory m, size_t) { return f.Number(m.day_date); }},
    {"last_document", nullptr,
     [](Fields& f, Memory m, size_t) { return f.Number(m.last_document); }},
    {"cliche", [](Const) -> size_t { return 3; }, ClicheLine},
    {"tax_rate", [](Const m) { return m.tax_rates.size(); },
     [](Fields& f, Memory m, size_t i) { return MapEntry(f, m.tax_rates, i, TaxRateFields); }},
    {"payment_form", [](Const m) { return m.payment_forms.size(); },
     [](Fields& f, Memory m, size_t i) { return MapEntry(f, m.payment_forms, i, Name); }},
    {"non_linked_form", [](Const m) { return m.non_linked_forms.size(); },
     [](Fields& f, Memory m, size_t i) { return MapEntry(f, m.non_linked_forms, i, Name); }},
    {"receipt", nullptr, ReceiptLine},
    {"item", [](Const m) { return m.receipt.items.size(); },
     [](Fields& f, Memory m, size_t i) { return ListEntry(f, m.receipt.items, i, ItemFields); }},
    {"payment", [](Const m) { return m.receipt.payments.size(); },
     [](Fields& f, Memory m, size_t i) {
       return ListEntry(f, m.receipt.payments, i, PaymentFields);
     }},
    {"receipt_tax", [](Const m) { return m.receipt.by_tax.size(); },
     [](Fields& f, Memory m, size_t i) { return MapEntry(f, m.receipt.by_tax, i, Amount); }},
    {"linked_open", nullptr, [](Fields& f, Memory m, size_t) { return f.Flag(m.linked_open); }},
    {"report_open", nullptr, [](Fields& f, Memory m, size_t) { return f.Flag(m.report_open); }, 3},
    {"reprint_slip", nullptr, [](Fields& f, Memory m, size_t) { return f.Number(m.reprint_slip); },
     3},
    {"authentication", nullptr, AuthenticationLine, 3},
    {"counters", nullptr, CountersLine},
    {"management_reports", nullptr,
     [](Fields& f, Memory m, size_t) { return f.Number(m.counters.management_reports); }, 3},
    {"grand_total_at_z", nullptr,
     [](Fields& f, Memory m, size_t) { return f.Number(m.grand_total_at_z); }, 3},
    {"day", nullptr, DayLine},
    {"day_tax", [](Const m) { return m.day.by_tax.size(); },
     [](Fields& f, Memory m, size_t i) { return MapEntry(f, m.day.by_tax, i, Amount); }},
};

const LineKind* FindKind(const std::string& key) {
  for (const LineKind& kind : kLineKinds) {
    if (key == kind.key) return &kind;
  }
  return nullptr;
}

// A memory of an earlier format as today's. Version 1 numbered only receipts: every document it
// counted takes an operation number, and the cancellations of closed receipts, which it did not
// tell apart, are counted as documents too, so the counter never gives a number twice. Versions 1
// and 2 kept the grand total and the day's gross sales without surcharges: the day's surcharges
// join both (the grand total at the last Z report is what the day had not yet added).
void MigrateOldMemory(FiscalMemory* m, int version) {
  Counters& c = m->counters;
  if (version < 2) {
    c.operations = c.receipts + c.x_reports + c.z_reports + c.linked_documents +
                   c.non_linked_documents + c.receipts_cancelled;
    if (m->receipt.phase != Phase::kNone) m->receipt.operation = c.operations;
  }
  if (version < 3) {
    m->grand_total_at_z = c.grand_total - m->day.gross;
    c.grand_total += m->day.surcharges;
    m->day.gross += m->day.surcharges;
  }
}

// The version of a file's first line, or 0 when it is not one of a memory.
int VersionOf(const std::string& line) {
  const size_t n = sizeof kMagic - 1;
  if (line.size() != n + 1 || line.compare(0, n, kMagic) != 0) return 0;
  const int version = line[n] - '0';
  return version >= 1 && version <= kVersion ? version : 0;
}

// A file being read, line by line after its first.
struct Reading {
  Reading(const std::string& file_text, int file_version)
      : text(file_text), version(file_version) {}

  const std::string& text;
  int version;
  FiscalMemory memory;
  std::map<std::string, int> seen;  // lines by key
  int number = 1;                   // of the line
  size_t at = 0;                    // where the line starts in the text
  bool checksum_read = false;
  bool ended = false;
};

// The end line: the last of the file, and every line there once that must be. False with a reason.
bool TakeEnd(Reading& r, const std::string& line, std::string* error) {
  if (r.at + line.size() + 1 != r.text.size() || line != "end") {
    *error = "line " + std::to_string(r.number) + ": the end line is not the last";
    return false;
  }
  if (r.version >= 2 && !r.checksum_read) {
    *error = "no checksum: the file was cut or altered";
    return false;
  }
  for (const LineKind& kind : kLineKinds) {
    auto count = r.seen.find(kind.key);
    if (kind.count == nullptr && kind.since <= r.version &&
        (count == r.seen.end() || count->second != 1)) {
      *error = std::string("the line ") + kind.key + " is missing or repeated";
      return false;
    }
  }
  r.ended = true;
  return true;
}

// One line after the first. False with a reason when it does not read where it stands.
bool TakeLine(Reading& r, const std::string& line, std::string* error) {
  std::istringstream in(line);
  std::string key, rest;
  in >> key;
  if (key == "end") return TakeEnd(r, line, error);
  if (r.checksum_read) {
    *error = "line " + std::to_string(r.number) + " follows the checksum";
    return false;
  }
  if (key == "checksum" && r.version >= 2) {
    if (line + "\n" != ChecksumLine(r.text.substr(0, r.at))) {
      *error = "the checksum does not match: the file was altered";
      return false;
    }
    r.checksum_read = true;
    return true;
  }
  ++r.seen[key];
  const LineKind* kind = FindKind(key);
  LineReader reader(in, r.version);
  if (kind == nullptr || kind->since > r.version || !kind->fields(reader, r.memory, 0) ||
      (in >> rest)) {
    *error = "line " + std::to_string(r.number) + " does not read: " + line;
    return false;
  }
  return true;
}

}  // namespace

std::string SaveMemory(const FiscalMemory& memory) {
  FiscalMemory m = memory;  // the line kinds take the memory as reading fills it
  std::ostringstream out;
  out << kMagic << kVersion << "\n";
  LineWriter writer(out);
  for (const LineKind& kind : kLineKinds) {
    const size_t lines = kind.count != nullptr ? kind.count(m) : 1;
    for (size_t i = 0; i < lines; ++i) {
      out << kind.key;
      kind.fields(writer, m, i);
      out << "\n";
    }
  }
  std::string text = out.str();
  return text + ChecksumLine(text) + "end\n";
}

bool LoadMemory(const std::string& text, FiscalMemory* memory, std::string* error,
                bool* old_format) {
  std::istringstream lines(text);
  std::string line;
  const int version = std::getline(lines, line) ? VersionOf(line) : 0;
  if (version == 0) {
    *error = "not a fiscal memory file";
    return false;
  }
  Reading r(text, version);
  r.at = line.size() + 1;
  while (!r.ended && std::getline(lines, line)) {
    ++r.number;
    if (!TakeLine(r, line, error)) return false;
    r.at += line.size() + 1;
  }
  if (!r.ended) {
    *error = "the file ends before its end line";
    return false;
  }
  if (version < kVersion) MigrateOldMemory(&r.memory, version);
  if (!CheckMemory(r.memory, error)) return false;
  if (old_format != nullptr) *old_format = version < kVersion;
  *memory = r.memory;
  return true;
}

}  // namespace ecfsim
