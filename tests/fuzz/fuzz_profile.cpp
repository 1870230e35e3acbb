// The POSIX profile reader against a second, plain model of its rules: the model splits the whole
// file into sections and entries first and answers from those lists; the reader walks the file
// line by line. Both must give the same text and count for every file, section, key, default and
// buffer size.
//
// Input: the buffer size (one byte, 1 to 256), a byte whose low bit asks for the key-name list,
// then the section, the key and the default, each ending at byte 0x01, then the file's content.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    std::abort();
  }
}

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

struct Entry {
  std::string name;
  bool has_value;
  std::string value;
};

struct Section {
  std::string name;
  std::vector<Entry> entries;
};

// Sections in file order; the first is the unnamed one of the lines before any section line.
std::vector<Section> Parse(std::string text) {
  if (text.compare(0, 3, "\xef\xbb\xbf") == 0) text.erase(0, 3);
  std::vector<Section> sections(1);
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(at, end - at));
    at = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
    if (line.empty()) continue;
    size_t close = line.rfind(']');
    if (line[0] == '[' && close != std::string::npos && close > 0) {
      sections.push_back(Section{Trim(line.substr(1, close - 1)), {}});
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      sections.back().entries.push_back(Entry{Trim(line), false, ""});
    } else {
      sections.back().entries.push_back(
          Entry{Trim(line.substr(0, eq)), true, Trim(line.substr(eq + 1))});
    }
  }
  return sections;
}

// A value in matching quotes loses them; a buffer one byte short of the quoted text loses the
// value's last character too; otherwise the text is cut to size - 1.
std::string CopyValue(const std::string& value, size_t size) {
  size_t n = value.size();
  bool quoted = n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0];
  if (!quoted) return value.substr(0, size - 1);
  std::string inner = value.substr(1, n - 2);
  if (size >= n) return inner;
  if (size == n - 1) return inner.substr(0, inner.empty() ? 0 : inner.size() - 1);
  return inner.substr(0, size - 1);
}

std::string CopyDefault(std::string text, size_t size) {
  while (text.size() > 1 && text.back() == ' ') text.pop_back();
  return CopyValue(text, size);
}

// The section argument is compared as given: a lookup trims it first, the name list does not.
const Section* Find(const std::vector<Section>& sections, const std::string& name) {
  for (const Section& s : sections) {
    if (Lower(s.name) == Lower(name)) return &s;
  }
  return nullptr;
}

// The key lookup: the first entry of the name decides; without '=' it gives the default.
std::string Lookup(const std::vector<Section>& sections, const std::string& section,
                   const std::string& key, const std::string& def, size_t size) {
  if (const Section* s = Find(sections, Trim(section))) {
    for (const Entry& e : s->entries) {
      if (Lower(e.name) != Lower(Trim(key))) continue;
      return e.has_value ? CopyValue(e.value, size) : CopyDefault(def, size);
    }
  }
  return CopyDefault(def, size);
}

// The key-name list: names with '=' not starting with ';', each with its zero, one more zero at the
// end; what does not fit in size - 1 bytes is cut to size - 2 bytes and a zero. An empty list or
// one whose first name is empty gives the default.
std::string List(const std::vector<Section>& sections, const std::string& section,
                 const std::string& def, size_t size, uint32_t* count) {
  std::string list;
  if (const Section* s = Find(sections, section)) {
    for (const Entry& e : s->entries) {
      if (e.has_value && !(e.name.size() > 0 && e.name[0] == ';')) list += e.name + '\0';
    }
  }
  list += '\0';
  if (list.size() <= size - 1) {
    *count = static_cast<uint32_t>(list.size() - 1);
  } else {
    list = size >= 2 ? list.substr(0, size - 2) + '\0' : std::string();
    *count = size >= 2 ? static_cast<uint32_t>(size - 2) : 0;
  }
  if (list.empty() || list[0] == '\0') {
    std::string d = CopyDefault(def, size);
    *count = static_cast<uint32_t>(d.size());
    return d + '\0';
  }
  return list;
}

std::string Piece(const std::string& in, size_t* at) {
  size_t end = in.find('\x01', *at);
  std::string s = in.substr(*at, end == std::string::npos ? std::string::npos : end - *at);
  *at = end == std::string::npos ? in.size() : end + 1;
  return s;
}

// The scratch file, removed when the process ends.
struct ScratchFile {
  std::string path;
  ~ScratchFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile scratch;
  std::string& path = scratch.path;
  if (path.empty()) {
    // In memory where the system offers it: the file is written anew for every input.
    char pattern[64];
    std::snprintf(pattern, sizeof(pattern), "%s/tamrisk-fuzz-profile-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    int fd = mkstemp(pattern);
    Check(fd >= 0, "a scratch file");
    close(fd);
    path = pattern;
  }
  if (size < 2) return 0;
  const size_t buffer_size = static_cast<size_t>(data[0]) + 1;
  const bool list = data[1] & 1;
  std::string in(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t at = 0;
  // The arguments are C texts: a zero byte ends them, for the reader and the model alike.
  std::string section = Piece(in, &at).c_str();
  std::string key = Piece(in, &at).c_str();
  std::string def = Piece(in, &at).c_str();
  std::string file = in.substr(at);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "the file is written");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  std::vector<char> out(buffer_size + 16, '\x7f');
  uint32_t got = tamrisk::PosixProfileReader()->GetString(
      section.c_str(), list ? nullptr : key.c_str(), def.c_str(), out.data(),
      static_cast<uint32_t>(buffer_size), path.c_str());
  Check(out[buffer_size] == '\x7f', "nothing is written past the buffer");

  std::vector<Section> sections = Parse(file);
  if (list) {
    uint32_t count = 0;
    std::string expected = List(sections, section, def, buffer_size, &count);
    Check(got == count, "the name list's count");
    Check(std::memcmp(out.data(), expected.data(), expected.size()) == 0, "the name list");
  } else {
    std::string expected = Lookup(sections, section, key, def, buffer_size);
    Check(got == expected.size(), "the value's length");
    Check(std::memcmp(out.data(), expected.c_str(), expected.size() + 1) == 0, "the value");
  }
  return 0;
}
