/*
 * Cuts a frame into the fields of its command layout. FrameCode takes the two code bytes after ESC
 * 'f', and the one-argument constructor finds the layout by that code and by the frame's length.
 * Has and Raw slice the frame at the layout's offsets and widths. Text, Readable and Char all read
 * from Raw, so a field the frame does not reach gives an empty result or 0. The object holds its
 * own string of the frame and only a pointer to the layout.
 */
#include "decode/frame_fields.h"

#include <cctype>

namespace ecfsim {

std::string FrameCode(const std::string& frame) {
  return frame.size() < static_cast<size_t>(tamrisk::kHeaderLength) ? std::string()
                                                                    : frame.substr(2, 2);
}

FrameFields::FrameFields(const std::string& frame)
    : FrameFields(frame, tamrisk::FindFrameLayout(FrameCode(frame).c_str(),
                                                  static_cast<int>(frame.size()))) {}

FrameFields::FrameFields(const std::string& frame, const tamrisk::CommandLayout* layout)
    : frame_(frame), layout_(layout) {}

// A field counts as present when its offset lies inside the frame, even if its width does not.
// With offset 10, width 8 and a 14-byte frame, Raw gives the 4 bytes that remain.
bool FrameFields::Has(int i) const {
  return layout_ != nullptr && i >= 0 && i < layout_->field_count &&
         static_cast<size_t>(layout_->offset(i)) < frame_.size();
}

std::string FrameFields::Raw(int i) const {
  if (!Has(i)) return std::string();
  const tamrisk::FieldSpec& spec = layout_->fields[i];
  // The last field is open even when it has a nonzero width.
  const bool open = spec.width == 0 || i == layout_->field_count - 1;
  return frame_.substr(static_cast<size_t>(layout_->offset(i)),
                       open ? std::string::npos : spec.width);
}

// Zero bytes are dropped anywhere in the field, and blanks only at its ends; inner blanks stay.
std::string FrameFields::Text(int i) const {
  std::string out;
  for (char c : Raw(i)) {
    if (c != '\0') out.push_back(c);
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string FrameFields::Readable(int i) const { return ReadableText(Raw(i)); }

char FrameFields::Char(int i) const {
  const std::string raw = Raw(i);
  return raw.empty() ? '\0' : raw[0];
}

// For example, "  A\n\nB  " gives "A B": the leading blanks are skipped while out is empty, the
// two newlines become one blank, and the trailing blank is popped.
std::string ReadableText(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\0') continue;
    const bool blank = c == ' ' || std::iscntrl(static_cast<unsigned char>(c));
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace ecfsim
