#include "printer/paper_roll.h"

#include <cctype>

#include "decode/frame_fields.h"
#include "printer/replies.h"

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
    {"49", "CHECK EJECTED"},
    {"50", "LINKED {0} {1} {2} {3}\n{5}"},
    {"51", "DRAFT {0}"},
    {"52", "[CONTRAST {0}]"},
    {"54", "CHECK CROSSED {1}\n{2}\n{3}"},
    {"56", "BARCODE {1}"},
    {"57", "ADVERTISING {0}"},
    {"58", "CHECK 2 {33}\n{34}\n{35}\n{36}\n{37}\n{38}\n{39}\n{40}\n{41}\n{44}\n{45}\n{46}\n{47}\n"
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

std::string Fill(const char* text, const FrameFields& fields) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const char* digits = p + 1;
    int index = 0;
    while (std::isdigit(static_cast<unsigned char>(*digits)))
      index = index * 10 + (*digits++ - '0');
    if (p[0] == '{' && digits > p + 1 && *digits == '}') {
      out += fields.Readable(index);
      p = digits;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

}  // namespace

std::string RollLines(const std::string& frame) {
  if (frame.size() < 4) return std::string();
  const std::string code = FrameCode(frame);
  const FrameFields fields(frame);
  if (code == "60") {
    // The X reading asked for by a raw command is printed after the command's own line.
    const std::string text = fields.Raw(1);
    std::string lines = WrapRoll("VELMORA " + text);
    if (text.rfind("EmiteLeituraX", 0) == 0) lines += WrapRoll(kXReading);
    return lines;
  }
  // Free lines: the text the count covers, never what the rest of the area held.
  if (code == "48")
    return WrapRoll("FREE LINES " + fields.Raw(0) + "\n" +
                    CountedText(fields.Raw(0), fields.Raw(1)));
  // A reading in modes '4' to '7' goes to the computer; in any other mode it is printed.
  if (code == "16") {
    const bool streamed = fields.Char(0) >= '4' && fields.Char(0) <= '7';
    return streamed ? std::string() : WrapRoll(DefaultReading(frame));
  }
  const RollRow* row = FindRow(code, frame.size());
  if (row == nullptr || fields.layout() == nullptr) return std::string();
  return WrapRoll(Fill(row->text, fields));
}

}  // namespace ecfsim
