/*
 * Turns printer state into the JSON the page reads. FrameJson describes one frame: its fields, its
 * answer, the printed lines, and whether the paper is cut. MemoryJson or PlainJson fills the
 * memory panel, and BehavioursJson the faults panel. These build on small helpers that read
 * FiscalMemory, Plan and the fault counts, and every string goes through JsonQuoted by way of
 * JsonObject.
 */
#include "web/page_json.h"

#include <chrono>

#include "commands/layouts.h"
#include "decode/frame_describe.h"
#include "decode/frame_fields.h"
#include "fiscal/amounts.h"
#include "fiscal/fiscal_day.h"
#include "fiscal/fiscal_status.h"
#include "fiscal/printer_clock.h"
#include "fiscal/roll_lines.h"
#include "printer/replies.h"
#include "web/json_text.h"

namespace ecfsim::web {

namespace {

std::string Utf8(const std::string& bytes) { return VisibleText(bytes, TextStyle::kUtf8); }

// A setting's text as the page lists it: its start, and its length when it is long (a generated
// reading may run to megabytes).
std::string Shortened(const std::string& bytes) {
  // Text over 80 bytes is cut before decoding: a 100-byte text shows its first 80 bytes followed
  // by "... (100 bytes)".
  constexpr size_t kShown = 80;
  if (bytes.size() <= kShown) return Utf8(bytes);
  return Utf8(bytes.substr(0, kShown)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

// The answer's first byte when it is a status byte: not for register data ("04") or the free
// text of a raw command ("60").
int StatusOf(const FrameEvent& e, const std::string& code) {
  // -1 tells the page there is no status byte: an empty reply, or the data answers of 04 and 60.
  if (e.reply.empty() || code == "04" || code == "60") return -1;
  return static_cast<uint8_t>(e.reply[0]);
}

// One quoted note for each delivery setting in force; an empty array when the plan has none.
std::vector<std::string> Notes(const Plan& plan) {
  std::vector<std::string> notes;
  if (plan.lose_reply) notes.push_back(JsonQuoted("answer lost: carried out, not sent"));
  if (plan.delay_ms > 0) {
    notes.push_back(JsonQuoted("after " + std::to_string(plan.delay_ms) + " ms"));
  }
  if (plan.pacing) notes.push_back(JsonQuoted("at 9600 baud"));
  if (plan.chunk_bytes > 0) {
    notes.push_back(JsonQuoted("in pieces of " + std::to_string(plan.chunk_bytes) + " bytes"));
  }
  return notes;
}

std::string Date(int yyyymmdd) {
  // YYYYMMDD times 1000000 is a YYYYMMDDHHMMSS value at midnight, and the int64_t keeps that
  // product from overflowing int. The first 10 characters of ClockText are kept, and 0 means no
  // date, so the result is empty.
  return yyyymmdd == 0 ? std::string() : ClockText(int64_t{yyyymmdd} * 1000000).substr(0, 10);
}

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kNone: return "none";
    case Phase::kOpen: return "open";
    case Phase::kItems: return "selling items";
    case Phase::kTotalled: return "totalled";
    case Phase::kPaid: return "paid";
    case Phase::kClosed: return "closed";
  }
  return "";
}

// Checked in this order, so a clock behind the last document is reported even when the day is also
// closed or waiting for Z.
const char* DayState(const FiscalMemory& m, int64_t printer_time) {
  if (ClockBehind(m, printer_time)) return "clock behind the last document";
  if (DayClosed(m, printer_time)) return "closed by Z";
  if (ZPending(m, printer_time)) return "Z pending";
  return "open";
}

std::string Money(int64_t cents) { return FormatAmount(cents); }

std::string DocumentJson(const FiscalMemory& m) {
  const Receipt& r = m.receipt;
  return JsonObject()
      .Text("phase", PhaseName(r.phase))
      .Flag("in_progress", r.InProgress())
      .Number("number", r.number)
      .Number("items", r.LiveItems())
      .Text("total", Money(r.Total()))
      .Text("paid", Money(r.Paid()))
      .Flag("linked_open", m.linked_open)
      .Close();
}

std::string CountersJson(const Counters& c) {
  return JsonObject()
      .Number("operations", c.operations)
      .Number("receipts", c.receipts)
      .Number("receipts_cancelled", c.receipts_cancelled)
      .Number("items_cancelled", c.items_cancelled)
      .Number("x_reports", c.x_reports)
      .Number("z_reports", c.z_reports)
      .Number("linked_documents", c.linked_documents)
      .Number("non_linked_documents", c.non_linked_documents)
      .Close();
}

std::string RateText(const FiscalMemory& m, int tax) {
  auto it = m.tax_rates.find(tax);
  // Empty when the tax has no rate in the table.
  return it == m.tax_rates.end() ? std::string() : FormatAmount(it->second.hundredths) + "%";
}

std::string DayJson(const FiscalMemory& m, int64_t printer_time) {
  std::vector<std::string> by_tax;
  for (const auto& t : m.day.by_tax) {
    by_tax.push_back(JsonObject()
                         .Text("tax", TaxName(t.first))
                         .Text("rate", RateText(m, t.first))
                         .Text("amount", Money(t.second))
                         .Close());
  }
  const DayTotals& d = m.day;
  return JsonObject()
      .Text("state", DayState(m, printer_time))
      .Text("date", Date(m.day_date))
      .Text("last_z", Date(m.last_z_date))
      .Text("gross", Money(d.gross))
      .Text("cancellations", Money(d.cancellations))
      .Text("discounts", Money(d.discounts))
      .Text("surcharges", Money(d.surcharges))
      .Text("net", Money(d.Net()))
      .Text("non_linked", Money(d.non_linked))
      .Json("by_tax", JsonArray(by_tax))
      .Close();
}

std::string TablesJson(const FiscalMemory& m) {
  std::vector<std::string> rates, forms, documents;
  for (const auto& r : m.tax_rates) {
    rates.push_back(JsonObject()
                        .Text("name", TaxName(r.first))
                        .Text("rate", FormatAmount(r.second.hundredths) + "%")
                        .Text("kind", r.second.kind == 'S' ? "ISS" : "ICMS")
                        .Close());
  }
  for (const auto& f : m.payment_forms) {
    forms.push_back(JsonObject().Number("number", f.first).Text("name", Utf8(f.second)).Close());
  }
  for (const auto& f : m.non_linked_forms) {
    documents.push_back(
        JsonObject().Number("number", f.first).Text("name", Utf8(f.second)).Close());
  }
  return JsonObject()
      .Json("tax_rates", JsonArray(rates))
      .Json("payment_forms", JsonArray(forms))
      .Json("non_linked_forms", JsonArray(documents))
      .Close();
}

std::string CodeName(const std::string& code) {
  return code == Faults::kAnyCode ? std::string("any") : code;
}

std::string CountsJson(const std::map<std::string, int>& counts) {
  std::vector<std::string> items;
  for (const auto& c : counts) {
    // Counts of zero are left out, so a used-up fault disappears from the panel.
    if (c.second == 0) continue;  // used up
    items.push_back(
        JsonObject().Text("code", CodeName(c.first)).Number("frames", c.second).Close());
  }
  return JsonArray(items);
}

}  // namespace

// Splits at each '\n': "a\n\nb" gives "a", "" and "b", a final '\n' adds no empty line, and an
// empty roll gives no lines.
std::vector<std::string> RollLinesUtf8(const std::string& roll) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < roll.size()) {
    size_t end = roll.find('\n', start);
    if (end == std::string::npos) end = roll.size();
    lines.push_back(Utf8(roll.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

bool EndsDocument(const std::string& code, const std::string& roll, bool fiscal) {
  if (roll.empty()) return false;
  // Built once, on the first call.
  static const std::string kDocumentEnd = RollDouble();
  const bool framed =
      roll.size() >= kDocumentEnd.size() &&
      roll.compare(roll.size() - kDocumentEnd.size(), kDocumentEnd.size(), kDocumentEnd) == 0;
  // 46 always ends a document; otherwise the fiscal mode needs the roll to end with the double
  // rule, and the plain mode needs code 09.
  return code == "46" || (fiscal ? framed : code == "09");
}

// Checks run from the most basic failure down: hang-up, then silence, then an empty reply. Next
// come the two data answers described by length, then 53's data-follows byte, then a known fiscal
// status, and last a byte set by the user.
std::string AnswerMeaning(const FrameEvent& e) {
  const std::string code = FrameCode(e.frame);
  if (e.plan.hang_up) return "no answer: the printer hung up the line";
  if (!e.plan.answer) return "no answer: the printer kept silent";
  if (e.reply.empty()) return "no answer";
  if (code == "04") return "register data, " + std::to_string(e.reply.size()) + " of 30 bytes";
  if (code == "60") return "free text, " + std::to_string(e.reply.size()) + " bytes";
  const uint8_t status = static_cast<uint8_t>(e.reply[0]);
  if (code == "53" && status == kDataFollows) return "CMC-7 data follows";
  if (FindFiscalStatus(status) != nullptr) return FiscalStatusMeaning(status);
  return "status byte " + std::to_string(status) + ", as set for this command";
}

std::string FrameJson(const FrameEvent& e, int64_t seq, bool fiscal) {
  const std::string code = FrameCode(e.frame);
  const FrameFields fields(e.frame);
  const int status = StatusOf(e, code);
  // A status that is neither accepted nor 53's data-follows counts as refused; data answers
  // (status -1) never do.
  const bool refused =
      status >= 0 && status != kAccepted && !(code == "53" && status == kDataFollows);
  std::vector<std::string> roll;
  for (const std::string& line : RollLinesUtf8(e.roll)) roll.push_back(JsonQuoted(line));
  // Milliseconds since the epoch of the clock that stamped arrival.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(e.arrived.time_since_epoch());
  // unanswered is true when the plan sent nothing, hung up, or lost the reply, even if a reply was
  // built.
  return JsonObject()
      .Number("seq", seq)
      .Number("time_ms", ms.count())
      .Text("code", Utf8(code))
      .Text("name", fields.layout() != nullptr ? fields.layout()->name : "unknown command")
      .Text("fields", DescribeFrame(e.frame, TextStyle::kUtf8))
      .Text("reply", Utf8(e.reply))
      .Number("status", status)
      .Text("meaning", AnswerMeaning(e))
      .Json("notes", JsonArray(Notes(e.plan)))
      .Flag("refused", refused)
      .Flag("unanswered", !e.plan.answer || e.plan.hang_up || e.plan.lose_reply)
      .Json("roll", JsonArray(roll))
      .Flag("cut", EndsDocument(code, e.roll, fiscal))
      .Close();
}

// The whole fiscal panel at once; each part comes from the helpers above, at the same printer
// time.
std::string MemoryJson(const FiscalMemory& m, int64_t printer_time) {
  std::vector<std::string> cliche;
  for (const std::string& line : m.cliche) cliche.push_back(JsonQuoted(Utf8(line)));
  return JsonObject()
      .Text("mode", "fiscal")
      .Text("clock", ClockText(printer_time))
      .Json("day", DayJson(m, printer_time))
      .Json("document", DocumentJson(m))
      .Text("grand_total", Money(m.counters.grand_total))
      .Json("counters", CountersJson(m.counters))
      .Json("tables", TablesJson(m))
      .Json("cliche", JsonArray(cliche))
      .Close();
}

std::string PlainJson(int64_t frames, int64_t documents) {
  return JsonObject()
      .Text("mode", "plain")
      .Number("frames", frames)
      .Number("documents", documents)
      .Close();
}

// One entry per command whose status byte is overridden, and the long answer texts shortened for
// the panel.
std::string BehavioursJson(const SimPrinter::Behaviours& now) {
  const Faults& f = now.faults;
  const ReplySettings& r = now.replies;
  std::vector<std::string> statuses;
  for (const auto& s : r.status) {
    statuses.push_back(JsonObject().Text("code", s.first).Number("byte", s.second).Close());
  }
  return JsonObject()
      .Flag("paper_out", now.paper_out)
      .Flag("printer_error", f.printer_error)
      .Json("silent", CountsJson(f.silent))
      .Json("lost_reply", CountsJson(f.lost_reply))
      .Number("delay_ms", f.delay_ms)
      .Number("partial", r.partial_register)
      .Flag("pacing", f.pacing)
      .Number("chunk_bytes", f.chunk_bytes)
      .Number("chunk_pause_ms", f.chunk_pause_ms)
      .Number("hang_up_after", f.hang_up_after)
      .Json("status", JsonArray(statuses))
      .Text("reading_text", Shortened(r.reading_text))
      .Text("cmc7", Shortened(r.cmc7_data))
      .Text("free_text", Shortened(r.free_text))
      .Text("register_data", Shortened(r.register_data))
      .Close();
}

}  // namespace ecfsim::web
