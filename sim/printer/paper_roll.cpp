#include "paper_roll.h"

#include <cctype>
#include <cstring>

#include "commands/layouts.h"
#include "replies.h"

namespace ecfsim {

namespace {

// What each command prints. {i} stands for field i of the command's layout, with its blanks
// trimmed; '\n' starts a new line. Commands without a row print nothing. A row with a length
// serves only frames of that length (the two forms of the check "34").
struct RollRow {
  const char* code;
  const char* text;
  size_t length = 0;
};

const RollRow kRollRows[] = {
    {"01", "DRAWER OPENED"},
    {"03", "FEED {0} LINES"},
    {"05", "ITEM {0} {1} {2} x {3} {4}"},
    {"06", "SALE CANCELLED {0}"},
    {"07", "RECEIPT CANCELLED {0}"},
    {"08", "X/Z REPORT mode {0}"},
    {"09", "RECEIPT CLOSED {0}"},
    {"10", "PAYMENT {0} {1} {2}"},
    {"11", "HEADER"},
    {"12", "ADVERTISING {0}"},
    {"13", "[CLICHE {0}]\n{1}\n{2}\n{3}"},
    {"14", "BUYER {0} {2}\n{3}\n{4}"},
    {"15", "[TAX RATE {0} {1}]"},
    {"17", "ITEM CANCELLED {0}"},
    {"18", "SURCHARGE {1} {2}"},
    {"19", "DISCOUNT {1} {2}"},
    {"20", "ITEM DISCOUNT {0} {1} {2}"},
    {"22", "[CLOCK {0} {1} {2}]"},
    {"23", "[PAYMENT FORM {0} {1}]"},
    {"24", "[NON-LINKED FORM {0} {1}]"},
    {"25", "[TAX RATE {0} {1} {2}]"},
    {"26", "[LINE SPACING {0}]"},
    {"27", "TEF {0} {1} {2}\n{3}"},
    {"29", "AUTHENTICATION {0}"},
    {"30", "STUB {0}"},
    // Checks: their texts, one line each, after the amount.
    {"34", "CHECK {15}\n{16}\n{17}\n{18}\n{19}\n{20}\n{21}", 169},
    {"34", "CHECK {25}\n{26}\n{27}\n{28}\n{29}\n{30}\n{31}", 189},
    {"35", "[ESTABLISHMENT {0} {1} {2}]"},
    {"36", "CARD {0} {1} {2} {3}\n{4}"},
    {"39", "[MECHANISM {0}]"},
    {"42", "NON-LINKED {0} {1} {2}"},
    {"44", "LINKED SEQ {0} {1} {2}"},
    {"45", "END OF REPORT"},
    {"46", "PAPER CUT"},
    {"47", "CMC-7 TO PRINTER"},
    {"48", "FREE LINES {0}\n{1}"},
    {"49", "CHECK EJECTED"},
    {"50", "LINKED {0} {1} {2} {3}\n{5}"},
    {"51", "DRAFT {0}"},
    {"52", "[CONTRAST {0}]"},
    {"54", "CHECK CROSSED {1}\n{2}\n{3}"},
    {"56", "BARCODE {1}"},
    {"57", "ADVERTISING {0}"},
    {"58",
     "CHECK 2 {33}\n{34}\n{35}\n{36}\n{37}\n{38}\n{39}\n{40}\n{41}\n{44}\n{45}\n{46}\n{47}\n"
     "{49}"},
    {"59", "CHECK ENDORSED {0} {1} {2}"},
};

const char kXReading[] = "X READING\nGRAND TOTAL 000000012345";

const RollRow* FindRow(const std::string& code, size_t length) {
  for (const RollRow& row : kRollRows) {
    if (code == row.code && (row.length == 0 || row.length == length)) return &row;
  }
  return nullptr;
}

// A field as readable text: blanks at the ends cut, runs of blanks and control bytes made one
// blank, zero bytes (an empty single-character field) dropped.
std::string Readable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\0') continue;
    bool blank = c == ' ' || std::iscntrl(static_cast<unsigned char>(c));
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Field(const tamrisk::CommandLayout& layout, const std::string& frame, int i) {
  if (i < 0 || i >= layout.field_count) return std::string();
  size_t at = static_cast<size_t>(layout.offset(i));
  if (at >= frame.size()) return std::string();
  // The last field of a frame may be longer than its layout says (the extended check form).
  size_t width = i == layout.field_count - 1 ? std::string::npos : layout.fields[i].width;
  return Readable(frame.substr(at, width));
}

std::string Fill(const char* text, const tamrisk::CommandLayout& layout, const std::string& frame) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const char* digits = p + 1;
    int index = 0;
    while (std::isdigit(static_cast<unsigned char>(*digits))) index = index * 10 + (*digits++ - '0');
    if (p[0] == '{' && digits > p + 1 && *digits == '}') {
      out += Field(layout, frame, index);
      p = digits;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// Splits on '\n', drops lines left empty by empty fields, wraps long ones at the roll's width.
std::string Wrap(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Readable(text.substr(start, end - start));
    // Break at the last blank that fits, as a printer's word wrap would; cut a word only when it
    // is longer than the roll is wide.
    while (line.size() > kRollWidth) {
      size_t cut = line.rfind(' ', kRollWidth);
      size_t next = cut == std::string::npos || cut == 0 ? kRollWidth : cut + 1;
      if (cut == std::string::npos || cut == 0) cut = kRollWidth;
      out += line.substr(0, cut) + "\n";
      line.erase(0, next);
    }
    if (!line.empty()) out += line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string RollLines(const std::string& frame) {
  if (frame.size() < 4) return std::string();
  const std::string code = frame.substr(2, 2);
  if (code == "60") {
    // The X reading asked for by a raw command is printed after the command's own line.
    const std::string text = frame.substr(8);
    std::string lines = Wrap("VELMORA " + text);
    if (text.rfind("EmiteLeituraX", 0) == 0) lines += Wrap(kXReading);
    return lines;
  }
  // A reading in modes '4' to '7' goes to the computer; in any other mode it is printed.
  if (code == "16") {
    const bool streamed = frame.size() > 4 && frame[4] >= '4' && frame[4] <= '7';
    return streamed ? std::string() : Wrap(DefaultReading(frame));
  }
  const RollRow* row = FindRow(code, frame.size());
  const tamrisk::CommandLayout* layout =
      tamrisk::FindFrameLayout(code.c_str(), static_cast<int>(frame.size()));
  if (row == nullptr || layout == nullptr) return std::string();
  return Wrap(Fill(row->text, *layout, frame));
}

std::string WrapRoll(const std::string& text) { return Wrap(text); }

}  // namespace ecfsim
