// tamrisk-reference: writes the reference of every export (docs/reference.md) from the driver's
// layout table, the notes on each export (exports.cpp) and the public header, and checks that
// the three agree: every export of the header has notes with the header's parameter names, and
// every field of a frame is filled by a parameter or by a rule the notes give.
//
//   tamrisk-reference HEADER              the reference on standard output
//   tamrisk-reference HEADER --write FILE write it to FILE
//   tamrisk-reference HEADER --check FILE exit 1 when FILE differs from what would be written
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/layouts.h"
#include "exports.h"

using reference::ExportNotes;
using reference::Family;
using reference::kNotInFrame;
using tamrisk::CommandLayout;
using tamrisk::FieldKind;
using tamrisk::FieldSpec;

namespace {

// One prototype read from the header. parameters keeps each declaration squeezed as written, for
// the printed prototype. names keeps only the identifiers, in the same order, for comparison with
// the notes.
struct Declared {
  std::string name;
  std::string result;                   // "int" or "void"
  std::vector<std::string> parameters;  // "const char* item_code"
  std::vector<std::string> names;       // "item_code"
};

// Normalises spacing: newlines and tabs become blanks, and runs of blanks collapse to one. Blanks
// at the start and right after "(" are dropped, and trailing blanks are trimmed, so " const
// char*\t x " gives "const char* x".
std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '(')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The prototypes of the header: "<result> TAMRISK_CALL ecf_Name(<parameters>);".
std::vector<Declared> ReadHeader(const std::string& text) {
  std::vector<Declared> found;
  size_t at = 0;
  // Each hit of the macro followed by "ecf_" is a candidate. The text from the start of its line
  // up to the macro becomes the result type.
  while ((at = text.find("TAMRISK_CALL ecf_", at)) != std::string::npos) {
    size_t line = text.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    size_t open = text.find('(', at);
    size_t close = text.find(')', open);
    Declared d;
    d.result = Squeeze(text.substr(line, at - line));
    // 13 is the length of "TAMRISK_CALL " with its blank, so the name starts at "ecf_" and runs up
    // to the opening parenthesis.
    d.name = text.substr(at + 13, open - at - 13);
    if (d.result != "int" && d.result != "void") {  // a typedef or a comment, not a prototype
      // Resuming at the parenthesis moves past this hit, so the next search cannot find it again.
      at = open;
      continue;
    }
    // A squeezed list of "void" means no parameters. Otherwise each comma-separated part is one
    // parameter.
    std::string list = Squeeze(text.substr(open + 1, close - open - 1));
    if (list != "void") {
      std::stringstream parts(list);
      std::string part;
      while (std::getline(parts, part, ',')) {
        part = Squeeze(part);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        // The name follows the last blank or star: "const char* item_code" is cut at the blank,
        // "const char *x" at the star, and "int stub_number" at the blank.
        size_t cut = part.find_last_of(" *");
        d.parameters.push_back(part);
        d.names.push_back(part.substr(cut + 1));
      }
    }
    found.push_back(d);
    // The next search starts after this prototype's first closing parenthesis.
    at = close;
  }
  return found;
}

// Describes a field as a printf-style pattern in backticks, with %% giving a literal percent sign.
// A left text of width 20 becomes `"%-20.20s"`, and a number of width 4 becomes `"%04.4d"`.
std::string Format(const FieldSpec& f) {
  char buf[64];
  switch (f.kind) {
    case FieldKind::kLeftText:
      std::snprintf(buf, sizeof buf, "`\"%%-%d.%ds\"`", f.width, f.width);
      return buf;
    case FieldKind::kRightText:
      std::snprintf(buf, sizeof buf, "`\"%%%d.%ds\"`", f.width, f.width);
      return buf;
    case FieldKind::kNumber:
      std::snprintf(buf, sizeof buf, "`\"%%0%d.%dd\"`", f.width, f.width);
      return buf;
    case FieldKind::kChar: return "one character";
    case FieldKind::kFixed:
      std::snprintf(buf, sizeof buf, "the fixed byte `'%c'`", f.fixed);
      return buf;
    case FieldKind::kArea: return "the text as it is";
  }
  return "";
}

// How a value longer or shorter than its field is sent.
std::string Rule(const FieldSpec& f) {
  const std::string w = std::to_string(f.width);
  switch (f.kind) {
    case FieldKind::kLeftText:
      return "left-aligned, blanks after; a longer text keeps its first " + w + " characters";
    case FieldKind::kRightText:
      return "right-aligned, blanks before; a longer text keeps its first " + w + " characters";
    case FieldKind::kNumber:
      return "read as a whole number (no digits give 0), " + w +
             " digits with leading zeros; a longer number keeps its first " + w + " characters";
    case FieldKind::kChar: return "the text's first character; an empty text sends byte 0";
    // kFixed and kArea get an empty rule. WriteFrame writes the rule of an area itself.
    default: return "";
  }
}

bool IsText(const FieldSpec& f) {
  return f.kind == FieldKind::kLeftText || f.kind == FieldKind::kRightText;
}

// The index of the field that parameter p fills in row, or kNotInFrame.
int FieldOf(const ExportNotes& e, const CommandLayout& row, int p) {
  // Outside the check family the notes' index is the field index itself. For checks it counts text
  // fields. With fields [number, left text, fixed, right text] and want 1, the left text is text 0
  // and the loop returns 3, the right text.
  int want = e.parameters[p].field;
  if (want == kNotInFrame || e.family != Family::kCheck) return want;
  for (int i = 0, texts = 0; i < row.field_count; ++i) {
    // texts++ runs only for text fields, because && stops at a non-text field. The comparison uses
    // the count before the increment.
    if (IsText(row.fields[i]) && texts++ == want) return i;
  }
  return kNotInFrame;
}

// A field that no parameter fills: what goes there.
std::string Source(const ExportNotes& e, const CommandLayout& row, int i) {
  const FieldSpec& f = row.fields[i];
  // A fixed field needs no parameter, in any export.
  if (f.kind == FieldKind::kFixed) return "always this byte";
  // Field 0 of code "60" holds the length of command_text. The notes mark command_text itself as
  // field 1.
  if (std::strcmp(e.code, "60") == 0 && i == 0) return "the length of `command_text`";
  if (e.family == Family::kCheck) {
    return IsText(f) ? "the spacing text (`eSpacamento`) of the layout file"
                     : "a number of the layout file's section";
  }
  // Any other unfilled field gives an empty text, which WriteFrame reports as a problem.
  return "";
}

// Builds the link target of an export's heading by lowercasing the name and keeping underscores:
// "ecf_VendaItem" gives "ecf_vendaitem".
std::string Anchor(const std::string& name) {
  std::string a;
  for (char c : name) a += (c == '_') ? '_' : static_cast<char>(std::tolower(c));
  return a;
}

const char* FamilyTitle(Family f) {
  switch (f) {
    case Family::kLifecycle: return "Lifecycle, version, trace and timeout";
    case Family::kSale: return "Status, receipt and sale";
    case Family::kDocument: return "Linked documents, reports and devices";
    case Family::kCapture: return "Answers captured into a file";
    case Family::kCheck: return "Checks";
  }
  return "";
}

void WriteRow(std::string& out, const std::string& name, const std::string& at,
              const std::string& width, const std::string& format, const std::string& meaning) {
  out += "| " + name + " | " + at + " | " + width + " | " + format + " | " + meaning + " |\n";
}

// Writes one layout row as a summary sentence and a field table. It marks in used each parameter
// that fills a field, so Generate can list the rest. It adds to problems each field that neither a
// parameter nor Source explains.
void WriteFrame(std::string& out, const ExportNotes& e, const CommandLayout& row,
                std::vector<bool>* used, std::vector<std::string>* problems) {
  char line[256];
  std::snprintf(line, sizeof line,
                "Frame: ESC `f` `\"%s\"`%s, %s bytes; reply: %d byte%s within "
                "%d s (or the seconds of `ecf_ProximoTimeout`); CTS flow control %s%s.\n\n",
                row.code, row.field_count ? " and the fields below" : " alone",
                std::strcmp(row.code, "60") == 0 ? "8 + the text's length"
                                                 : std::to_string(row.send_len()).c_str(),
                row.reply_len, row.reply_len == 1 ? "" : "s", row.timeout_s,
                row.cts_flow ? "on" : "off",
                row.close_after ? "" : "; the port stays open for the answer that follows");
  out += line;
  if (row.field_count == 0) return;
  out +=
      "| Parameter | Offset | Width | Written as | Meaning and rule |\n|---|---:|---:|---|---|\n";
  // Runs of layout-file numbers are one row: the layout file, not the caller, fills them.
  for (int i = 0; i < row.field_count; ++i) {
    const FieldSpec& f = row.fields[i];
    // When several parameters map to one field, the last one wins, and only that one is marked as
    // used.
    int p = -1;
    for (int k = 0; k < e.parameter_count; ++k) {
      if (FieldOf(e, row, k) == i) p = k;
    }
    if (p >= 0) {
      (*used)[p] = true;
      std::string rule = Rule(f);
      // An area has no generic rule. For code "48", line_count decides how many bytes go out;
      // otherwise the text goes as it is.
      if (f.kind == FieldKind::kArea) {
        rule = std::strcmp(e.code, "48") == 0
                   ? "exactly `line_count` bytes of the text, zero bytes after its end"
                   : "exactly the text: no filling, no terminating zero";
      }
      // Code "30" takes an integer, not a text, so the generic rule about the digits of a text is
      // replaced.
      if (f.kind == FieldKind::kNumber && std::strcmp(e.code, "30") == 0) {
        rule = "eight digits with leading zeros (a negative number puts its sign first)";
      }
      // An area of width 0 has no fixed size, so its width column reads "its length".
      WriteRow(out, "`" + std::string(e.parameters[p].name) + "`", std::to_string(row.offset(i)),
               f.kind == FieldKind::kArea && f.width == 0 ? "its length" : std::to_string(f.width),
               Format(f), std::string(e.parameters[p].meaning) + "; " + rule);
      continue;
    }
    std::string source = Source(e, row, i);
    if (source.empty()) {
      problems->push_back(e.name + std::string(": field ") + std::to_string(i) + " of code " +
                          row.code + " is filled by no parameter");
      continue;
    }
    // width and last grow when adjacent fields of the layout file are merged into one row. The i =
    // last at the end of the loop then skips the merged fields.
    int width = f.width, last = i;
    // For checks only, a run of number or character fields that no parameter takes becomes one
    // row. Three such fields of widths 2, 3 and 2 give one row of width 7, described as "3 numbers
    // of the layout file's section".
    if (e.family == Family::kCheck && !IsText(f) && f.kind != FieldKind::kFixed) {
      while (last + 1 < row.field_count && !IsText(row.fields[last + 1]) &&
             row.fields[last + 1].kind != FieldKind::kFixed) {
        bool taken = false;
        for (int k = 0; k < e.parameter_count; ++k) taken |= FieldOf(e, row, k) == last + 1;
        if (taken) break;
        width += row.fields[++last].width;
      }
      if (last > i) source = std::to_string(last - i + 1) + " numbers of the layout file's section";
    }
    std::string format = Format(f);
    // Check numbers are shown without the precision part: `"%03d"` for width 3.
    if (e.family == Family::kCheck && f.kind == FieldKind::kNumber) {
      format = "`\"%0" + std::to_string(f.width) + "d\"`";
    }
    // A merged row spans fields of different kinds, so it gets a format text covering all of them.
    if (last > i) format = "`\"%02d\"`, `\"%03d\"` or a setting character";
    WriteRow(out, "–", std::to_string(row.offset(i)), std::to_string(width), format, source);
    i = last;
  }
  out += "\n";
}

// The prototype on one line, or one parameter a line when that is too long to read.
std::string Prototype(const Declared& d) {
  // Puts all parameters on one line, writing "(void)" when there are none. A line over 96
  // characters is rebuilt with one indented parameter per line and ");" after the last.
  std::string one = d.result + " " + d.name + "(";
  for (size_t k = 0; k < d.parameters.size(); ++k) one += (k ? ", " : "") + d.parameters[k];
  one += std::string(d.parameters.empty() ? "void" : "") + ");";
  if (one.size() <= 96) return one;
  std::string many = d.result + " " + d.name + "(\n";
  for (size_t k = 0; k < d.parameters.size(); ++k) {
    many += "    " + d.parameters[k] + (k + 1 < d.parameters.size() ? ",\n" : ");");
  }
  return many;
}

// Builds the whole Markdown text in four parts: the fixed introduction, a contents line per
// family, one section per header prototype in header order, and a final check for notes with no
// prototype. Each disagreement is appended to problems and the run goes on, so one run reports
// them all.
std::string Generate(const std::vector<Declared>& header, std::vector<std::string>* problems) {
  std::string out =
      "# Reference of the exports\n\n"
      "<!-- Generated by tamrisk-reference from the driver's layout table and tamrisk.h; do not "
      "edit. Rebuild with `cmake --build --preset linux --target reference`. -->\n\n"
      "Every export takes zero-terminated 8-bit texts in Windows-1252 (never null; an empty text "
      "is allowed), writes them into one frame of fixed layout, sends it and returns a 32-bit "
      "result. The driver checks no value: a text is filled with blanks or cut to its field, a "
      "number is read as far as it has digits, and the printer's status byte says whether the "
      "command made sense.\n\n"
      "Amounts are texts with a decimal comma and two decimals, without thousands separators "
      "(`\"23,90\"`); quantities have up to three decimals (`\"1,000\"` is one unit); tax rates in "
      "the rate commands are hundredths of a percent (`\"1800\"` is 18,00 %).\n\n"
      "Results common to every printer command: 33 the printer accepted it; 2 the driver is not "
      "open (nothing is sent); 3 to 19 and 29 a link failure (10: the reply did not come in "
      "time); any other value is the printer's status byte, refusing the command. "
      "[result-codes.md](result-codes.md) explains each code.\n\n"
      "Offsets count from the ESC byte of the frame; the command code is at offsets 2 and 3.\n\n";
  for (Family family :
       {Family::kLifecycle, Family::kSale, Family::kDocument, Family::kCapture, Family::kCheck}) {
    out += std::string("- ") + FamilyTitle(family) + ": ";
    bool first = true;
    for (int n = 0; n < reference::kExportCount; ++n) {
      const ExportNotes& e = reference::kExports[n];
      if (e.family != family) continue;
      out += std::string(first ? "" : ", ") + "[" + e.name + "](#" + Anchor(e.name) + ")";
      first = false;
    }
    out += "\n";
  }
  for (const Declared& d : header) {
    // A linear search by name; if two rows of the notes had the same name, the last one would be
    // used.
    const ExportNotes* e = nullptr;
    for (int n = 0; n < reference::kExportCount; ++n) {
      if (d.name == reference::kExports[n].name) e = &reference::kExports[n];
    }
    if (e == nullptr) {
      problems->push_back(d.name + ": in the header, not in the notes");
      continue;
    }
    std::vector<std::string> names;
    for (int k = 0; k < e->parameter_count; ++k) names.push_back(e->parameters[k].name);
    // The names must match in count and order, because the notes' parameters are shown against the
    // header's prototype.
    if (names != d.names) problems->push_back(d.name + ": parameter names differ from the header");
    std::string purpose = e->purpose;
    // Needs a non-empty purpose. Its first letter is capitalised to start a sentence.
    purpose[0] = static_cast<char>(std::toupper(purpose[0]));
    out += "\n## " + d.name + "\n\n" + purpose + ".\n\n```c\n" + Prototype(d) + "\n```\n\n";
    // used is shared by every form of the row, so a parameter that fills a field in either form
    // counts as placed.
    std::vector<bool> used(e->parameter_count, false);
    if (e->code != nullptr) {
      const CommandLayout* row = tamrisk::FindLayout(e->code);
      // The layout row must carry the export's own name. Otherwise the mismatch is reported, and
      // the section ends after its prototype.
      if (row == nullptr || d.name != row->name) {
        problems->push_back(d.name + ": no layout row of its own for code " + e->code);
        continue;
      }
      // The row FindLayout gives is written first. Each following row with the same code is headed
      // as the extended form, until the code changes or the table ends.
      for (; row < tamrisk::kCommandLayouts + tamrisk::kCommandLayoutCount &&
             std::strcmp(row->code, e->code) == 0;
           ++row) {
        if (row != tamrisk::FindLayout(e->code)) {
          out += "Extended form (a \"Valor\" of four numbers in the layout file):\n\n";
        }
        WriteFrame(out, *e, *row, &used, problems);
      }
    }
    bool heading = false;
    for (int k = 0; k < e->parameter_count; ++k) {
      if (used[k]) continue;
      // A parameter that stayed unused although the notes give it a field means its index matched
      // no field of any form.
      if (e->parameters[k].field != kNotInFrame) {
        problems->push_back(d.name + ": parameter " + e->parameters[k].name + " has no field");
      }
      // Exports without a code list all their parameters under "Parameters". The others list only
      // the parameters outside the frame.
      if (!heading) out += std::string(e->code ? "Not in the frame:\n\n" : "Parameters:\n\n");
      heading = true;
      out += std::string("- `") + e->parameters[k].name + "`: " + e->parameters[k].meaning + "\n";
    }
    if (heading) out += "\n";
    if (e->frame_note) out += std::string(e->frame_note) + "\n\n";
    out += "Results: ";
    // Without a code, the notes' results stand alone. With a code, they are followed by ";
    // otherwise the common results".
    if (e->results) out += std::string(e->results) + (e->code ? "; otherwise " : "");
    if (e->code) out += "the common results";
    out += ".\n";
  }
  // The reverse check: every row of the notes must have a prototype in the header.
  for (int n = 0; n < reference::kExportCount; ++n) {
    bool declared = false;
    for (const Declared& d : header) declared |= d.name == reference::kExports[n].name;
    if (!declared)
      problems->push_back(std::string(reference::kExports[n].name) + ": not in the header");
  }
  return out;
}

bool ReadFile(const char* path, std::string* text) {
  // Binary mode keeps the bytes as they are, so the comparison of --check includes line endings.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: tamrisk-reference HEADER [--write FILE | --check FILE]\n");
    return 2;
  }
  std::string header;
  if (!ReadFile(argv[1], &header)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<std::string> problems;
  const std::string text = Generate(ReadHeader(header), &problems);
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  // Any problem ends the run with exit 1, before anything is written or compared.
  if (!problems.empty()) return 1;
  if (argc == 2) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  // Only "--write" writes. Any other word in that place runs the comparison.
  if (std::strcmp(argv[2], "--write") == 0) {
    std::ofstream out(argv[3], std::ios::binary);
    out << text;
    return out ? 0 : 2;
  }
  std::string committed;
  // A file that cannot be read counts as different.
  if (!ReadFile(argv[3], &committed) || committed != text) {
    std::fprintf(stderr,
                 "%s is not what the layout table and the header give; rebuild the target "
                 "'reference' and commit the file\n",
                 argv[3]);
    return 1;
  }
  return 0;
}
