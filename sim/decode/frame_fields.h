// The one reader of a frame's fields. A frame is ESC 'f', the two digits of its code, then the
// fields of its command's layout (driver/commands/layouts.h) at their widths; the simulated
// printer's rules, roll and replies and the frame decoder all cut fields here.
#pragma once

#include <string>

#include "commands/layouts.h"

namespace ecfsim {

// The command code of a frame ("05"); empty for a frame shorter than its four-byte header.
std::string FrameCode(const std::string& frame);

class FrameFields {
 public:
  // The layout found by the frame's code and length (the short or extended form of "34"); none
  // for an unknown code.
  explicit FrameFields(const std::string& frame);
  // The fields of a given layout; none when layout is null.
  FrameFields(const std::string& frame, const tamrisk::CommandLayout* layout);

  const tamrisk::CommandLayout* layout() const { return layout_; }
  // True when i is a field of the layout and the frame reaches it.
  bool Has(int i) const;
  // Field i as it stands in the frame, at its layout's width. The last field, and one of open
  // length, runs to the end of the frame (the extended check form, the raw command's text).
  // Empty when the frame does not reach the field or the layout has none such.
  std::string Raw(int i) const;
  // The field as text: zero bytes (an empty single-character field) and blanks at both ends
  // dropped.
  std::string Text(int i) const;
  // The field as a person reads it on paper: ReadableText of Raw.
  std::string Readable(int i) const;
  // The field's first byte; 0 when it is empty.
  char Char(int i) const;

 private:
  std::string frame_;
  const tamrisk::CommandLayout* layout_;
};

// Text as a person reads it on paper: zero bytes dropped, blanks and control bytes made one blank
// each run, blanks at both ends cut.
std::string ReadableText(const std::string& bytes);

}  // namespace ecfsim
