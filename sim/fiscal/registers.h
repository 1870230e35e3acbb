// The registers a register read ("04") answers, as one table: number (or a range of them), what
// it holds, and how its value comes from the memory. docs/simulator.md's table of registers is
// written from it (tools/simulator-doc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fiscal/fiscal_memory.h"

namespace ecfsim {

struct RegisterRow {
  int first;            // the register's number
  int last;             // the same, or the last of a range read alike
  const char* meaning;  // as the documentation gives it
  // The value of register n (first..last) of the memory at printer_time (YYYYMMDDHHMMSS).
  int64_t (*value)(const FiscalMemory& memory, int n, int64_t printer_time);
};

extern const RegisterRow kRegisterTable[];
extern const size_t kRegisterCount;

// The row of register n, or null.
const RegisterRow* FindRegister(int n);

// The 30 bytes that answer a register read for the register field: "NNN=" and the value in 26
// digits, or the field's first three bytes, "?UNKNOWN REGISTER" and blanks.
std::string ReadRegister(const FiscalMemory& memory, const std::string& field,
                         int64_t printer_time);

}  // namespace ecfsim
