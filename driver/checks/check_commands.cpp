// The two check print commands: the layout numbers come from a check layout file, the texts from
// the caller, and both go into the frame through the rows of the layout table.
#include <cstdio>
#include <initializer_list>

#include "checks/check_layout.h"
#include "commands/layouts.h"
#include "core/driver_state.h"
#include "core/frame.h"
#include "core/transact.h"
#include "tamrisk.h"

namespace tamrisk {

namespace {

constexpr int kShortLength = 169;
constexpr int kExtendedLength = 189;

// The arguments of one frame row, in field order: layout numbers turned into decimal text (the
// number fields read them back with atoi), setting characters as one-character texts, and the
// caller's texts as they are. Fixed fields take no argument.
class FrameArgs {
 public:
  void Text(const char* text) { Add(text != nullptr ? text : ""); }
  void Number(int32_t value) {
    char* slot = numbers_[used_numbers_++];
    std::snprintf(slot, kNumberSize, "%ld", static_cast<long>(value));
    Add(slot);
  }
  // The byte 48 + n (modulo 256); a byte 0 comes out as an empty text, which the single-character
  // field writes as its zero byte.
  void Setting(int32_t value) {
    char* slot = numbers_[used_numbers_++];
    slot[0] = static_cast<char>(static_cast<uint8_t>(48 + value));
    slot[1] = '\0';
    Add(slot);
  }
  // An item of the extended forms: a three-digit and a two-digit number, two setting characters.
  void Item(const int32_t n[4]) {
    Number(n[0]);
    Number(n[1]);
    Setting(n[2]);
    Setting(n[3]);
  }
  const char* const* get() const { return args_; }

 private:
  static constexpr int kNumberSize = 16;
  void Add(const char* arg) { args_[used_args_++] = arg; }

  const char* args_[kMaxFields] = {};
  char numbers_[kMaxFields][kNumberSize] = {};
  int used_args_ = 0, used_numbers_ = 0;
};

// Offsets 4 to 43 of the extended form of "34" and of "58": "Valor" to "Mensagem".
void AddFullItems(const CheckLayout& l, FrameArgs* a) {
  a->Item(l.valor);
  a->Number(l.extenso[0]);
  a->Number(l.extenso[1]);
  a->Number(l.extenso[2]);
  a->Number(l.extenso[3]);
  a->Setting(l.extenso[4]);
  a->Setting(l.extenso[5]);
  a->Item(l.favorecido);
  a->Item(l.cidade);
  a->Item(l.mensagem);
}

void AddShortItems(const CheckLayout& l, FrameArgs* a) {
  const int32_t* lists[] = {l.valor, l.extenso, l.favorecido, l.cidade, l.mensagem, l.data};
  const int counts[] = {2, 4, 2, 2, 2, 3};
  for (int k = 0; k < 6; k++) {
    for (int i = 0; i < counts[k]; i++) a->Number(lists[k][i]);
  }
}

void AddData(const CheckLayout& l, FrameArgs* a) {
  for (int32_t n : l.data) a->Number(n);
}

// Writes the frame of row from args and sends it.
int Send(const CommandLayout& row, const FrameArgs& args) {
  WriteFrame(row, args.get());
  return Transact(row.send_len(), row.reply_len, row.timeout_s, row.cts_flow, row.close_after);
}

}  // namespace

}  // namespace tamrisk

using namespace tamrisk;

extern "C" {

// The layout is read before anything else, also while the driver is closed: a bad layout reports
// its own result; a good one is sent by Transact, which then answers 2 for a closed driver.
int TAMRISK_CALL ecf_ImprimeCheque(const char* p1, const char* p2, const char* p3, const char* p4,
                                   const char* p5, const char* p6, const char* p7,
                                   const char* section, const char* layout_path) {
  ExclusiveCall exclusive;
  CheckLayout layout;
  int result = TakeCheckLayout(layout_path, section, "34", &layout);
  if (result != 0) return result;
  FrameArgs args;
  bool extended = layout.form == CheckForm::kExtended;
  if (extended) {
    AddFullItems(layout, &args);
    AddData(layout, &args);
  } else {
    AddShortItems(layout, &args);
  }
  for (const char* text : {p1, p2, p3, p4, p5, p6, p7}) args.Text(text);
  args.Text(layout.spacing);
  return Send(*FindFrameLayout("34", extended ? kExtendedLength : kShortLength), args);
}

int TAMRISK_CALL ecf_ImprimeCheque2(const char* p1, const char* p2, const char* p3, const char* p4,
                                    const char* p5, const char* p6, const char* p7, const char* p8,
                                    const char* p9, const char* section, const char* p11,
                                    const char* p12, const char* p13, const char* p14,
                                    const char* p15, const char* layout_path) {
  ExclusiveCall exclusive;
  CheckLayout layout;
  int result = TakeCheckLayout(layout_path, section, "58", &layout);
  if (result != 0) return result;
  FrameArgs args;
  AddFullItems(layout, &args);
  args.Item(layout.mensagem2);
  args.Item(layout.mensagem3);
  AddData(layout, &args);
  for (const char* text : {p1, p2, p3, p4, p5, p6, p7, p8, p9}) args.Text(text);
  args.Text(layout.spacing);
  for (const char* text : {p11, p12, p13, p14}) args.Text(text);
  args.Number(layout.bank_column);
  args.Text(p15);
  args.Number(layout.account_column);
  return Send(*FindLayout("58"), args);
}

}  // extern "C"
