// Check layout reading on arbitrary file contents, sections and number lists: the result is always
// one of 0 and 20 to 28, the working copy is exactly the file with each section header cut to
// begin at its '[', a successful read holds no negative number, and the number lists parse as a
// plain model of their grammar says. Nothing is written outside a buffer.
//
// Input: a byte choosing the command ("34" or "58") and the count of the number list (2 to 6),
// then the section and the number list, each ending at byte 0x01, then the layout file's content.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "checks/check_layout.h"
#include "platform/platform.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_layout: %s\n", what);
    std::abort();
  }
}

// The working copy by its rule: the file in pieces (a line up to and including its LF, or 119
// characters of a longer one); a piece whose first '[' has its first ']' after it is copied from
// that '['; any other piece whole.
std::string ExpectedCopy(const std::string& file) {
  std::string copy;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    size_t length = end == std::string::npos ? file.size() - at : end + 1 - at;
    if (length > 119) length = 119;
    std::string piece = file.substr(at, length);
    at += length;
    size_t open = piece.find('['), close = piece.find(']');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      piece = piece.substr(open);
    }
    copy += piece;
  }
  return copy;
}

// The number-list grammar: fields between commas; in each, the last run of digits is its number;
// any run of more than 19 digits or above the largest 32-bit integer makes it no list at all.
bool ExpectedList(const std::string& text, int count, std::vector<int32_t>* numbers) {
  numbers->assign(static_cast<size_t>(count), -1);
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  std::vector<int32_t> found;
  for (const std::string& field : fields) {
    long long last = -1;
    for (size_t i = 0; i < field.size();) {
      if (field[i] < '0' || field[i] > '9') {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < field.size() && field[j] >= '0' && field[j] <= '9') ++j;
      std::string run = field.substr(i, j - i);
      if (run.size() > 19 || std::stoull(run) > 2147483647ull) {
        numbers->assign(static_cast<size_t>(count), -1);
        return false;
      }
      last = static_cast<long long>(std::stoull(run));
      i = j;
    }
    found.push_back(static_cast<int32_t>(last));
  }
  for (int i = 0; i < count && i < static_cast<int>(found.size()); ++i) (*numbers)[i] = found[i];
  if (static_cast<int>(fields.size()) != count) return false;
  for (int32_t n : *numbers) {
    if (n < 0) return false;
  }
  return true;
}

std::string Piece(const std::string& in, size_t* at) {
  size_t end = in.find('\x01', *at);
  std::string s = in.substr(*at, end == std::string::npos ? std::string::npos : end - *at);
  *at = end == std::string::npos ? in.size() : end + 1;
  return s;
}

struct Scratch {
  std::string dir;
  ~Scratch() {
    if (!dir.empty()) (void)!std::system(("rm -rf '" + dir + "'").c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  if (scratch.dir.empty()) {
    char pattern[64];
    std::snprintf(pattern, sizeof(pattern), "%s/tamrisk-fuzz-layout-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    Check(mkdtemp(pattern) != nullptr, "a scratch directory");
    scratch.dir = pattern;
    setenv("TAMRISK_HOME", scratch.dir.c_str(), 1);  // where the working copy goes
  }
  if (size < 1) return 0;
  const char* code = (data[0] & 1) ? "58" : "34";
  const int count = 2 + (data[0] >> 1) % 5;
  std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  std::string section = Piece(in, &at).c_str();
  std::string list = Piece(in, &at).c_str();
  std::string file = in.substr(at);

  const std::string path = scratch.dir + "/layout.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  tamrisk::CheckLayout layout;
  int result = tamrisk::ReadCheckLayout(path.c_str(), section.c_str(), code, &layout);
  Check(result == 0 || (result >= 20 && result <= 28), "a result of the layout table");
  Check(result != 20, "a readable layout file and a writable working copy give no 20");

  char copy_path[1024];
  Check(tamrisk::ActivePlatform().files->LayoutCopyPath(copy_path, sizeof(copy_path)), "copy path");
  std::ifstream copy_in(copy_path, std::ios::binary);
  std::string copy((std::istreambuf_iterator<char>(copy_in)), std::istreambuf_iterator<char>());
  Check(copy == ExpectedCopy(file), "the working copy follows the copy rule");

  if (result == 0) {
    for (const int32_t* list_of :
         {layout.valor, layout.favorecido, layout.cidade, layout.mensagem}) {
      for (int i = 0; i < (layout.form == tamrisk::CheckForm::kShort ? 2 : 4); ++i) {
        Check(list_of[i] >= 0, "no negative number in a layout");
      }
    }
    Check(layout.bank_column >= 0 && layout.bank_column <= 999, "bank column 0 to 999");
    Check(layout.account_column >= 0 && layout.account_column <= 999, "account column 0 to 999");
  }

  // Exactly count numbers of room, so that a write past them is caught.
  std::unique_ptr<int32_t[]> numbers(new int32_t[static_cast<size_t>(count)]);
  bool is_list = tamrisk::ParseNumberList(list.c_str(), count, numbers.get());
  std::vector<int32_t> expected;
  Check(is_list == ExpectedList(list, count, &expected), "a list as the grammar says");
  for (int i = 0; i < count; ++i) Check(numbers[i] == expected[i], "the numbers of the list");
  return 0;
}
