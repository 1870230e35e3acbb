/*
 * Turns a recorded frame into one readable line. DescribeFrame looks up the command layout through
 * FrameFields by the frame's code and length, names the export and checks the frame's length
 * against that layout. It then shows each field the frame reaches through DescribeField, and
 * Visible renders the bytes. FromHex turns each hex line of the recording into the bytes these
 * functions take.
 */
#include "decode/frame_describe.h"

#include <cstdio>

#include "commands/layouts.h"
#include "decode/cp1252_text.h"
#include "decode/frame_fields.h"

namespace ecfsim {

namespace {

// ESC is tested first, so 0x1B shows as <ESC> and never as <1B>. In kUtf8 a byte of 0x80 or above
// that AppendCp1252Letter refuses falls through to the <XX> branch. In kEscaped the byte 0xE9
// shows as <E9>.
std::string Visible(const std::string& bytes, TextStyle style = TextStyle::kEscaped) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "<ESC>";
    } else if (style == TextStyle::kUtf8 && c >= 0x80 && AppendCp1252Letter(c, &out)) {
      continue;
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      // Eight bytes hold the longest output, "<FF>", plus its terminating zero.
      std::snprintf(hex, sizeof(hex), "<%02X>", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Only blanks are cut, not tabs or zero bytes; an all-blank field gives an empty string.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DescribeField(const tamrisk::FieldSpec& spec, const std::string& bytes,
                          TextStyle style) {
  // Single-character and fixed fields keep their blanks inside single quotes, so a blank value
  // stays visible. Every other field is trimmed, so "DINHEIRO   " shows as "DINHEIRO".
  bool single = spec.kind == tamrisk::FieldKind::kChar || spec.kind == tamrisk::FieldKind::kFixed;
  if (single) return "'" + Visible(bytes, style) + "'";
  return "\"" + Visible(Trimmed(bytes), style) + "\"";
}

}  // namespace

std::string DescribeFrame(const std::string& frame) {
  return DescribeFrame(frame, TextStyle::kEscaped);
}

std::string VisibleText(const std::string& bytes, TextStyle style) { return Visible(bytes, style); }

std::string DescribeFrame(const std::string& frame, TextStyle style) {
  // Under four bytes there is no whole header (ESC, 'f' and the two code digits), so the code
  // cannot be read.
  if (frame.size() < 4) return "short frame: " + Visible(frame, style);
  const std::string code = FrameCode(frame);
  const FrameFields fields(frame);
  const tamrisk::CommandLayout* layout = fields.layout();
  if (layout == nullptr) return "unknown code \"" + code + "\": " + Visible(frame, style);
  std::string out =
      std::string(layout->name) + " \"" + code + "\" (" + std::to_string(frame.size()) + " bytes):";
  // When the last field has width 0 it runs to the end of the frame, so no single length can be
  // checked.
  bool open_length = layout->field_count > 0 && layout->fields[layout->field_count - 1].width == 0;
  // A length other than send_len is still accepted when ExpectedFrameLengths lists it; it returns
  // at most two lengths, one for each slot of the array.
  if (!open_length && static_cast<int>(frame.size()) != layout->send_len()) {
    int lengths[2] = {0, 0};
    int n = tamrisk::ExpectedFrameLengths(code.c_str(), lengths);
    bool known = false;
    for (int i = 0; i < n; ++i) known = known || lengths[i] == static_cast<int>(frame.size());
    if (!known) return out + " length differs from the layout: " + Visible(frame.substr(4), style);
  }
  // The loop stops at the first field the frame does not reach, so a short frame shows only its
  // leading fields.
  for (int i = 0; fields.Has(i); ++i) {
    out += " " + DescribeField(layout->fields[i], fields.Raw(i), style);
  }
  return out;
}

// On false, *bytes keeps the pairs read before the bad one.
bool FromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1) return false;
    bytes->push_back(static_cast<char>(value));
  }
  return true;
}

}  // namespace ecfsim
