// Check layout files: the print positions of a check's items, read from a section of an INI-style
// file that the caller names, through a working copy of that file.
#pragma once

#include <cstdint>

namespace tamrisk {

// The frame forms a layout can choose: command "34" has a short and an extended form, chosen by
// the key "Valor"; command "58" has one form.
enum class CheckForm : uint8_t { kShort, kExtended, kCheque2 };

constexpr int kLayoutPathMax = 91;    // characters of a layout path
constexpr int kLayoutPieceMax = 119;  // characters of one piece of the layout file's lines
constexpr int kLayoutValueSize = 80;  // a key's value and its zero
constexpr int kListDigitsMax = 19;    // digits of one number in a number list
constexpr int32_t kUnset = -1;        // a number a list did not give (listed numbers are >= 0)

// A successful read: the numbers of every key the form uses, in the order of their lists.
struct CheckLayout {
  CheckForm form = CheckForm::kShort;
  int32_t valor[4] = {};
  int32_t extenso[6] = {};
  int32_t favorecido[4] = {};
  int32_t cidade[4] = {};
  int32_t mensagem[4] = {};
  int32_t mensagem2[4] = {};  // command "58" only
  int32_t mensagem3[4] = {};  // command "58" only
  int32_t data[3] = {};
  char spacing[4] = {};    // first three characters of "eSpacamento"
  int bank_column = 0;     // command "58" only: 0 to 999
  int account_column = 0;  // command "58" only: 0 to 999
};

// Reads the section of the layout file for command code "34" or "58" into *layout.
// Returns 0, or the result of the first failure: 20 (layout file or working copy cannot be
// opened, or the path is too long), 21 (no such section or no keys in it), 22 to 28 (the key that
// is missing or invalid). The working copy stays on disk; the caller deletes it after a success.
int ReadCheckLayout(const char* path, const char* section, const char* code, CheckLayout* layout);

// ReadCheckLayout for a check command: under the working copy's lock, which keeps other processes
// and threads from making their own copy in between, and with the copy deleted after a success
// before the lock is let go. A failed read leaves its copy, as ReadCheckLayout does.
int TakeCheckLayout(const char* path, const char* section, const char* code, CheckLayout* layout);

// True when text is a list of exactly count numbers (count 2 to 6). numbers[0..count) receive the
// numbers found also when it is false; a number not given is kUnset. A run of more than 19
// digits or a number beyond a signed 32-bit integer makes the text no list at all: false, and
// every number kUnset.
bool ParseNumberList(const char* text, int count, int32_t* numbers);

// Deletes the working copy; whether that worked does not matter to the caller.
void DeleteLayoutCopy();

}  // namespace tamrisk
