// The private-profile reader of the POSIX platform. It gives what the Windows reader gives for
// the same file and call, quirks included, so that a layout file reads the same on both:
//
// - Lines end at LF, CR or CR LF; a UTF-8 byte-order mark before the first line is skipped.
// - A line whose first non-blank character is '[' and that holds a ']' after it starts a section;
//   the name runs to the last ']' of the line, blanks around it trimmed. Lines before the first
//   section belong to a section named "", which therefore always comes first.
// - The first section of a name counts (names compared without regard to ASCII case); a later
//   section of the same name is never read.
// - Other non-blank lines are entries: the name up to the first '=' and the value after it, both
//   trimmed. A line without '=' is an entry without a value: a lookup that meets it first gets
//   the default, and the name list leaves it out. ';' starts no comment for a lookup (the entry
//   is named ";..."), but the name list leaves out names that begin with ';'.
// - A lookup trims the section and key arguments like the names in the file; the name list takes
//   the section argument as it is, so " s " lists nothing even where "[ s ]" stands.
// - A value in matching double or single quotes loses them, with the system's cut: when the
//   buffer is exactly one byte short of the quoted text, the copy loses its last character too.
// - The default loses trailing spaces (never its first character) and then is copied like a value.
// - The name list writes each name and its zero into size - 1 bytes and ends with one more zero.
//   When it does not fit, the last name is cut so that it still ends in a zero, and the return is
//   size - 2. A list whose first byte ends up zero (no names, or an empty first name) gives the
//   default instead.
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/posix/posix_platform.h"

namespace tamrisk {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A piece of a line, without copying it.
struct Span {
  const char* data = nullptr;
  size_t size = 0;
};

Span Trim(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) begin++;
  while (end > begin && IsBlank(end[-1])) end--;
  return Span{begin, static_cast<size_t>(end - begin)};
}

Span TrimText(const char* text) { return Trim(text, text + std::strlen(text)); }

bool SameName(Span a, Span b) {
  if (a.size != b.size) return false;
  for (size_t i = 0; i < a.size; i++) {
    if (AsciiLower(a.data[i]) != AsciiLower(b.data[i])) return false;
  }
  return true;
}

// The section name a read looks for: a lookup trims it, the name list takes it as it is.
Span SectionArgument(const char* section, bool lookup) {
  return lookup ? TrimText(section) : Span{section, std::strlen(section)};
}

// Copies a value or a default into out (size > 0), zero-terminated; returns the characters stored.
uint32_t CopyValue(Span value, char* out, uint32_t size) {
  const char* from = value.data;
  size_t length = value.size;
  bool quoted = length >= 2 && (from[0] == '"' || from[0] == '\'') && from[length - 1] == from[0];
  if (quoted) {
    from++;
    length--;  // still holding the closing quote
  }
  size_t n = length < size - 1 ? length : size - 1;
  // The closing quote is dropped by taking one character off the copy whenever the buffer
  // reached it; when the buffer is one byte short, that character is the value's last one.
  if (quoted && size >= length && n > 0) n--;
  std::memcpy(out, from, n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

uint32_t CopyDefault(const char* default_text, char* out, uint32_t size) {
  const char* text = default_text != nullptr ? default_text : "";
  size_t length = std::strlen(text);
  while (length > 1 && text[length - 1] == ' ') length--;
  return CopyValue(Span{text, length}, out, size);
}

// Writes the key names of a section one by one into the caller's buffer.
class NameList {
 public:
  // The first byte is zeroed at once: with a one-byte buffer no name ever reaches it.
  NameList(char* out, uint32_t size) : out_(out), room_(size - 1) { out_[0] = '\0'; }

  // False once the buffer is full: later names are not wanted.
  bool Add(Span name) {
    if (full_) return false;
    size_t left = room_ - used_;
    if (name.size + 1 <= left) {
      std::memcpy(out_ + used_, name.data, name.size);
      out_[used_ + name.size] = '\0';
      used_ += name.size + 1;
      return true;
    }
    if (left > 0) {
      std::memcpy(out_ + used_, name.data, left - 1);
      out_[used_ + left - 1] = '\0';
    }
    full_ = true;
    return false;
  }

  // Ends the list; returns its count, or size - 2 when it did not fit.
  uint32_t Finish() {
    if (!full_ && used_ < room_) {
      out_[used_] = '\0';
      return static_cast<uint32_t>(used_);
    }
    return room_ > 0 ? room_ - 1 : 0;
  }

 private:
  char* out_;
  uint32_t room_;
  size_t used_ = 0;
  bool full_ = false;
};

// One read: walks the lines of the file until the wanted section has been read.
class Search {
 public:
  Search(const char* section, const char* key, char* out, uint32_t size)
      : section_(SectionArgument(section != nullptr ? section : "", key != nullptr)),
        list_(key == nullptr),
        out_(out),
        size_(size),
        names_(out, size) {
    if (!list_) key_ = TrimText(key);
    // Until the first section line, the lines belong to the section named "".
    in_section_ = section_.size == 0;
    seen_section_ = in_section_;
  }

  // False when the search is over.
  bool Line(const char* begin, const char* end) {
    Span line = Trim(begin, end);
    if (line.size == 0) return true;
    if (line.data[0] == '[') {
      const char* close = line.data + line.size - 1;
      while (close > line.data && *close != ']') close--;
      if (close > line.data) {
        if (in_section_) return false;  // the first section of the name has been read
        in_section_ = !seen_section_ && SameName(Trim(line.data + 1, close), section_);
        seen_section_ = in_section_;
        return true;
      }
    }
    if (!in_section_) return true;
    const char* equals = static_cast<const char*>(std::memchr(line.data, '=', line.size));
    const char* line_end = line.data + line.size;
    Span name = Trim(line.data, equals != nullptr ? equals : line_end);
    if (list_) {
      if (equals == nullptr || (name.size > 0 && name.data[0] == ';')) return true;
      return names_.Add(name);
    }
    if (!SameName(name, key_)) return true;
    if (equals != nullptr) {
      Span value = Trim(equals + 1, line_end);
      value_.assign(value.data, value.size);  // the line's buffer is reused after this call
      has_value_ = true;
    }
    return false;
  }

  uint32_t Finish(const char* default_text) {
    if (list_) {
      uint32_t count = names_.Finish();
      if (out_[0] != '\0') return count;
    } else if (has_value_) {
      return CopyValue(Span{value_.data(), value_.size()}, out_, size_);
    }
    return CopyDefault(default_text, out_, size_);
  }

 private:
  Span section_;
  Span key_;
  bool list_;
  char* out_;
  uint32_t size_;
  NameList names_;
  bool in_section_ = false;
  bool seen_section_ = false;
  bool has_value_ = false;  // the key was found with a value
  std::string value_;
};

class PosixProfile : public ProfileReader {
 public:
  uint32_t GetString(const char* section, const char* key, const char* default_text, char* out,
                     uint32_t size, const char* path) override {
    // Only a regular file is read; anything else reads as a missing file, without waiting for
    // the other end of a FIFO.
    const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC, 0);
    std::FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (fd >= 0 && file == nullptr) close(fd);
    uint32_t result = ReadProfileStream(file, section, key, default_text, out, size);
    if (file != nullptr) std::fclose(file);
    return result;
  }
};

}  // namespace

uint32_t ReadProfileStream(std::FILE* file, const char* section, const char* key,
                           const char* default_text, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  Search search(section, key, out, size);
  if (file != nullptr) {
    // getline grows the line buffer as needed, so a line of any length is read whole.
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    bool first = true, more = true;
    while (more && (length = getline(&line, &capacity, file)) > 0) {
      const char* p = line;
      const char* end = line + length;
      if (first && length >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0) p += 3;
      first = false;
      // A lone CR ends a line as well as LF does.
      while (more && p < end) {
        const char* stop = p;
        while (stop < end && *stop != '\n' && *stop != '\r') stop++;
        more = search.Line(p, stop);
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') stop++;
        p = stop + 1;
      }
    }
    std::free(line);
  }
  return search.Finish(default_text);
}

ProfileReader* PosixProfileReader() {
  alignas(PosixProfile) static unsigned char storage[sizeof(PosixProfile)];
  static PosixProfile* reader = new (storage) PosixProfile;  // static storage, never destroyed
  return reader;
}

}  // namespace tamrisk
