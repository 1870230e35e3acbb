#include "checks/check_layout.h"

#include <cstring>

#include "core/trace_log.h"
#include "platform/platform.h"
#include "tamrisk.h"

namespace tamrisk {

namespace {

constexpr int kPathSize = 1024;  // room for the working copy's path on any platform
constexpr int kChunkSize = 512;
constexpr uint32_t kLayoutLockWaitMs = 2000;
constexpr uint32_t kLayoutLockPollMs = 20;
const TracePiece kLockBusyText = {
    "Trava da copia de trabalho (quorst.ini.lock) ocupada por 2 s: cheque segue sem ela", 0};

// Hands out the layout file piece by piece: one line up to and including its line feed, or the
// first 119 characters of a longer line, whose rest comes as the next pieces. A CR before the LF
// is part of the line like any other byte, so the pieces and the copy are the same on every
// platform.
class PieceReader {
 public:
  PieceReader(FileSystem& files, FileHandle file) : files_(files), file_(file) {}

  // Stores the next piece in out (at least kLayoutPieceMax bytes); returns its length, 0 at the
  // end of the file or after a read failure (failed() tells which).
  size_t Next(char* out) {
    size_t n = 0;
    while (n < static_cast<size_t>(kLayoutPieceMax)) {
      if (at_ == have_ && !Fill()) break;
      char c = chunk_[at_++];
      out[n++] = c;
      if (c == '\n') break;
    }
    return n;
  }

  bool failed() const { return failed_; }

 private:
  bool Fill() {
    if (failed_ || ended_) return false;
    size_t got = 0;
    if (!files_.Read(file_, chunk_, sizeof(chunk_), &got)) failed_ = true;
    if (got == 0) ended_ = true;
    have_ = got;
    at_ = 0;
    return got > 0;
  }

  FileSystem& files_;
  FileHandle file_;
  char chunk_[kChunkSize];
  size_t have_ = 0, at_ = 0;
  bool failed_ = false, ended_ = false;
};

// The part of a piece that goes into the working copy: from its first '[' on when a ']' follows
// that '[' (a section header with anything in front of it), else the whole piece.
void CutPiece(const char* piece, size_t size, const char** from, size_t* length) {
  const char* open = static_cast<const char*>(std::memchr(piece, '[', size));
  const char* close = static_cast<const char*>(std::memchr(piece, ']', size));
  *from = piece;
  *length = size;
  if (open != nullptr && close != nullptr && close > open) {
    *from = open;
    *length = size - static_cast<size_t>(open - piece);
  }
}

// Writes the working copy of the layout file at path into copy, which it closes; copy_path names
// the copy. Result 0 or 20.
int FillLayoutCopy(FileSystem& files, FileHandle layout, FileHandle copy, const char* copy_path) {
  PieceReader reader(files, layout);
  char piece[kLayoutPieceMax];
  bool written = true;
  for (size_t n; written && (n = reader.Next(piece)) > 0;) {
    const char* from;
    size_t length;
    CutPiece(piece, n, &from, &length);
    written = files.Append(copy, from, length);
  }
  files.CloseFile(copy);
  files.CloseFile(layout);
  // A copy that could not be read or written whole (a full disk) would be read as a different
  // layout: it goes, since 20 says that no copy was made.
  if (written && !reader.failed()) return 0;
  files.Delete(copy_path);
  return ECF_FILE_ERROR;
}

// Writes the working copy of the layout file at path into copy_path. Result 0 or 20.
int WriteLayoutCopy(FileSystem& files, const char* path, const char* copy_path) {
  FileHandle layout = files.OpenForReading(path);
  if (layout <= 0) return ECF_FILE_ERROR;
  FileHandle copy = files.CreateEmpty(copy_path);
  if (copy <= 0) {
    files.CloseFile(layout);
    return ECF_FILE_ERROR;
  }
  return FillLayoutCopy(files, layout, copy, copy_path);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading value of text as atoi reads it (blanks, an optional sign, digits), over at most
// limit characters. Far too large values stay beyond the int range instead of wrapping around.
long long LeadingValue(const char* text, size_t limit) {
  size_t i = 0;
  while (i < limit && text[i] != '\0' && IsSpace(text[i])) i++;
  bool negative = false;
  if (i < limit && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < limit && IsDigit(text[i]); i++) {
    if (value < 10000000000LL) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

long long LeadingValue(const char* text) { return LeadingValue(text, std::strlen(text)); }

// Reads one key's value from the working copy; false when the key is missing (or holds "ERR").
bool ReadKey(const char* copy_path, const char* section, const char* key,
             char value[kLayoutValueSize]) {
  ActivePlatform().profile->GetString(section, key, "ERR", value, kLayoutValueSize, copy_path);
  return std::strcmp(value, "ERR") != 0;
}

// A number-list key: its result when missing or not a list of count numbers, else 0.
int ReadList(const char* copy_path, const char* section, const char* key, int count, int result,
             int32_t* numbers) {
  char value[kLayoutValueSize];
  if (!ReadKey(copy_path, section, key, value)) return result;
  return ParseNumberList(value, count, numbers) ? 0 : result;
}

// A single-number key ("eSpacamento", "ColBanco", "ColConta"): valid when its leading value is
// greater than 0. Gives the value's text, for the caller to keep what it needs of it.
int ReadPositive(const char* copy_path, const char* section, const char* key,
                 char value[kLayoutValueSize]) {
  if (!ReadKey(copy_path, section, key, value)) return ECF_LAYOUT_SPACING;
  return LeadingValue(value) > 0 ? 0 : ECF_LAYOUT_SPACING;
}

int ReadColumn(const char* copy_path, const char* section, const char* key, int* column) {
  char value[kLayoutValueSize];
  int result = ReadPositive(copy_path, section, key, value);
  // The column is the leading value of the first three characters: 0 to 999.
  if (result == 0) *column = static_cast<int>(LeadingValue(value, 3));
  return result;
}

// "Valor" decides the form of command "34": a list of four numbers gives the extended form; a
// failed parse whose first two numbers were found gives the short form with those two.
int ReadValor(const char* copy_path, const char* section, bool cheque2, CheckLayout* layout) {
  char value[kLayoutValueSize];
  if (!ReadKey(copy_path, section, "Valor", value)) return ECF_LAYOUT_VALOR;
  if (ParseNumberList(value, 4, layout->valor)) {
    layout->form = cheque2 ? CheckForm::kCheque2 : CheckForm::kExtended;
    return 0;
  }
  if (!cheque2 && layout->valor[0] != kUnset && layout->valor[1] != kUnset) {
    layout->form = CheckForm::kShort;
    return 0;
  }
  return ECF_LAYOUT_VALOR;
}

// The keys after "Valor", in the order they are read; the first failure ends the read.
int ReadKeys(const char* copy_path, const char* section, CheckLayout* l) {
  const bool full = l->form != CheckForm::kShort;
  const bool cheque2 = l->form == CheckForm::kCheque2;
  const int pair = full ? 4 : 2;
  int r;
  if ((r = ReadList(copy_path, section, "Extenso", full ? 6 : 4, ECF_LAYOUT_EXTENSO, l->extenso)) !=
          0 ||
      (r = ReadList(copy_path, section, "Favorecido", pair, ECF_LAYOUT_FAVORECIDO,
                    l->favorecido)) != 0 ||
      (r = ReadList(copy_path, section, "Cidade", pair, ECF_LAYOUT_CIDADE, l->cidade)) != 0 ||
      (r = ReadList(copy_path, section, "Mensagem", pair, ECF_LAYOUT_MENSAGEM, l->mensagem)) != 0)
    return r;
  if (cheque2 &&
      ((r = ReadList(copy_path, section, "Mensagem2", 4, ECF_LAYOUT_MENSAGEM, l->mensagem2)) != 0 ||
       (r = ReadList(copy_path, section, "Mensagem3", 4, ECF_LAYOUT_MENSAGEM, l->mensagem3)) != 0))
    return r;
  if ((r = ReadList(copy_path, section, "Data", 3, ECF_LAYOUT_DATA, l->data)) != 0) return r;
  char value[kLayoutValueSize];
  if ((r = ReadPositive(copy_path, section, "eSpacamento", value)) != 0) return r;
  std::memcpy(l->spacing, value, 3);  // the value's first three characters (fewer when shorter)
  l->spacing[3] = '\0';
  if (cheque2 && ((r = ReadColumn(copy_path, section, "ColBanco", &l->bank_column)) != 0 ||
                  (r = ReadColumn(copy_path, section, "ColConta", &l->account_column)) != 0))
    return r;
  return 0;
}

}  // namespace

bool ParseNumberList(const char* text, int count, int32_t* numbers) {
  for (int i = 0; i < count; i++) numbers[i] = kUnset;
  int field = 0;
  for (const char* p = text; *p != '\0';) {
    if (*p == ',') {
      field++;
      p++;
      continue;
    }
    if (!IsDigit(*p)) {
      p++;  // blanks, signs, points, letters and any other byte are skipped
      continue;
    }
    int digits = 0;
    long long value = 0;
    // The value stops growing once it is past any 32-bit number: 19 nines would not even fit a
    // long long, and the run is refused either way.
    for (; IsDigit(*p); p++, digits++) {
      if (digits < kListDigitsMax && value <= INT32_MAX) value = value * 10 + (*p - '0');
    }
    if (digits > kListDigitsMax || value > INT32_MAX) {
      for (int i = 0; i < count; i++) numbers[i] = kUnset;
      return false;
    }
    if (field < count) numbers[field] = static_cast<int32_t>(value);
  }
  if (field != count - 1) return false;
  for (int i = 0; i < count; i++) {
    if (numbers[i] == kUnset) return false;
  }
  return true;
}

namespace {

bool PathFits(const char* path) {
  return path != nullptr && std::strlen(path) <= static_cast<size_t>(kLayoutPathMax);
}

// Reads the layout's section from its working copy at copy_path.
int ReadLayoutFromCopy(const char* copy_path, const char* section, const char* code,
                       CheckLayout* layout) {
  if (section == nullptr) section = "";
  char names[kLayoutValueSize];
  if (ActivePlatform().profile->GetString(section, nullptr, "", names, sizeof(names), copy_path) ==
      0) {
    return ECF_LAYOUT_SECTION;
  }
  *layout = CheckLayout{};
  const bool cheque2 = code != nullptr && std::strncmp(code, "58", 2) == 0;
  int result = ReadValor(copy_path, section, cheque2, layout);
  return result != 0 ? result : ReadKeys(copy_path, section, layout);
}

// ReadCheckLayout through a working copy of the check's own, deleted after the read whatever its
// result: for a check that goes on without the lock of the shared copy.
int ReadThroughOwnCopy(const char* path, const char* section, const char* code,
                       CheckLayout* layout) {
  if (!PathFits(path)) return ECF_FILE_ERROR;
  FileSystem& files = *ActivePlatform().files;
  char copy_path[kPathSize];
  const FileHandle copy = files.CreateOwnLayoutCopy(copy_path, sizeof(copy_path));
  if (copy <= 0) return ECF_FILE_ERROR;
  const FileHandle file = files.OpenForReading(path);
  int result = ECF_FILE_ERROR;
  if (file <= 0) {
    files.CloseFile(copy);
  } else {
    result = FillLayoutCopy(files, file, copy, copy_path);
  }
  if (result == 0) result = ReadLayoutFromCopy(copy_path, section, code, layout);
  files.Delete(copy_path);
  return result;
}

}  // namespace

int ReadCheckLayout(const char* path, const char* section, const char* code, CheckLayout* layout) {
  if (!PathFits(path)) return ECF_FILE_ERROR;
  FileSystem& files = *ActivePlatform().files;
  char copy_path[kPathSize];
  if (!files.LayoutCopyPath(copy_path, sizeof(copy_path))) return ECF_FILE_ERROR;
  int result = WriteLayoutCopy(files, path, copy_path);
  if (result != 0) return result;
  return ReadLayoutFromCopy(copy_path, section, code, layout);
}

namespace {

// The working copy's lock, waited for at most kLayoutLockWaitMs while another process or thread
// holds it, looking again every kLayoutLockPollMs. The wait is bounded because the exports' lock
// is held meanwhile: a copy left locked by a hung program must not stop every other call for good.
// After the wait the check goes on without the lock, and the trace says so. Zero or less: no lock.
FileHandle LockLayoutCopyWithin(FileSystem& files) {
  Clock& clock = *ActivePlatform().clock;
  const uint32_t start = clock.TickMs();
  for (;;) {
    const FileHandle lock = files.LockLayoutCopy();
    if (lock != 0) return lock;
    if (clock.TickMs() - start >= kLayoutLockWaitMs) break;
    clock.SleepMs(kLayoutLockPollMs);
  }
  WriteTraceEvent("\nAviso [%.8s %03dms] - ", &kLockBusyText, 1);
  return -1;
}

}  // namespace

// Without the lock (held too long by another check, or none to be had), the check reads through a
// copy of its own: the holder may be in the middle of reading the shared one.
int TakeCheckLayout(const char* path, const char* section, const char* code, CheckLayout* layout) {
  FileSystem& files = *ActivePlatform().files;
  const FileHandle lock = LockLayoutCopyWithin(files);
  if (lock <= 0) return ReadThroughOwnCopy(path, section, code, layout);
  const int result = ReadCheckLayout(path, section, code, layout);
  if (result == 0) DeleteLayoutCopy();
  files.UnlockLayoutCopy(lock);
  return result;
}

void DeleteLayoutCopy() {
  FileSystem& files = *ActivePlatform().files;
  char copy_path[kPathSize];
  if (files.LayoutCopyPath(copy_path, sizeof(copy_path))) files.Delete(copy_path);
}

}  // namespace tamrisk
