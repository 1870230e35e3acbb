// tamrisk-simulator-doc: writes the tables of docs/simulator.md that come from the simulator's own
// tables, the status bytes of the fiscal mode (sim/fiscal/fiscal_status.cpp) and the registers of
// a register read (sim/fiscal/registers.cpp), between the marks the document holds for each. The
// rest of the document is left as it is.
//
//   tamrisk-simulator-doc FILE           the document with its tables written, on standard output
//   tamrisk-simulator-doc --write FILE   write them into FILE
//   tamrisk-simulator-doc --check FILE   exit 1 when FILE's tables differ from the simulator's
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "fiscal/fiscal_status.h"
#include "fiscal/registers.h"

namespace {

// A table of the document: its name in the marks around it, and its rows.
struct Table {
  const char* name;
  std::string (*rows)();
};

std::string StatusRows() {
  std::string out = "| Byte | Char | Meaning | Given when |\n|---|---|---|---|\n";
  for (size_t i = 0; i < ecfsim::kFiscalStatusCount; ++i) {
    const ecfsim::FiscalStatusRow& row = ecfsim::kFiscalStatusTable[i];
    out += "| " + std::to_string(row.byte) + " | `" + std::string(1, static_cast<char>(row.byte)) +
           "` | " + row.meaning + " | " + row.given_when + " |\n";
  }
  return out;
}

std::string Number(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

std::string RegisterRows() {
  std::string out = "| Register | Value |\n|---|---|\n";
  for (size_t i = 0; i < ecfsim::kRegisterCount; ++i) {
    const ecfsim::RegisterRow& row = ecfsim::kRegisterTable[i];
    const std::string number =
        row.first == row.last ? Number(row.first) : Number(row.first) + " .. " + Number(row.last);
    out += "| " + number + " | " + row.meaning + " |\n";
  }
  return out;
}

const Table kTables[] = {
    {"status bytes", StatusRows},
    {"registers", RegisterRows},
};

std::string BeginMark(const Table& t) {
  return "<!-- table of " + std::string(t.name) +
         ": written by tamrisk-simulator-doc from the simulator's own table -->\n";
}

std::string EndMark(const Table& t) {
  return "<!-- end of the table of " + std::string(t.name) + " -->\n";
}

// The document with every table written between its marks; false with a reason when a mark is
// missing.
bool WriteTables(const std::string& document, std::string* out, std::string* error) {
  *out = document;
  for (const Table& t : kTables) {
    const size_t begin = out->find(BeginMark(t));
    const size_t end = begin == std::string::npos ? begin : out->find(EndMark(t), begin);
    if (end == std::string::npos) {
      *error = std::string("no marks for the table of ") + t.name;
      return false;
    }
    const size_t from = begin + BeginMark(t).size();
    out->replace(from, end - from, t.rows());
  }
  return true;
}

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: tamrisk-simulator-doc [--write | --check] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const char* mode = argc == 3 ? argv[1] : "";
  const char* path = argv[argc - 1];
  if (argc == 3 && std::strcmp(mode, "--write") != 0 && std::strcmp(mode, "--check") != 0) {
    return Usage();
  }
  std::string document, written, error;
  if (!ReadFile(path, &document)) {
    std::fprintf(stderr, "tamrisk-simulator-doc: cannot read %s\n", path);
    return 1;
  }
  if (!WriteTables(document, &written, &error)) {
    std::fprintf(stderr, "tamrisk-simulator-doc: %s: %s\n", path, error.c_str());
    return 1;
  }
  if (std::strcmp(mode, "--check") == 0) {
    if (written == document) return 0;
    std::fprintf(stderr,
                 "tamrisk-simulator-doc: the tables of %s differ from the simulator's; run\n"
                 "  cmake --build --preset linux --target simulator-doc\n",
                 path);
    return 1;
  }
  if (std::strcmp(mode, "--write") == 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << written;
    return out ? 0 : 1;
  }
  std::fwrite(written.data(), 1, written.size(), stdout);
  return 0;
}
