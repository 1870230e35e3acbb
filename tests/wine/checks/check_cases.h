// One table of check layout files and what the check print commands make of them: the result,
// the frame sent, and whether the working copy is left on disk. The same program runs the table
// on Linux (the POSIX profile reader, the copy in TAMRISK_HOME) and under Wine (the Windows
// reader, the copy at C:\quorst.ini), so both readers must give the same results and frames.
#pragma once

#include <cstddef>

namespace tamrisk {
namespace check_cases {

enum Copy { kCopyGone, kCopyLeft, kCopyAny };

struct CheckCase {
  const char* name;
  const char* layout;     // the layout file's bytes; null: no layout file
  const char* file_name;  // null: a name of the program's choosing
  bool read_only;         // the layout file may not be written
  const char* section;
  const char* code;  // "34": ecf_ImprimeCheque; "58": ecf_ImprimeCheque2
  int result;
  const char* frame;  // the frame the printer receives (null: none)
  size_t frame_size;
  Copy copy;
};

// The texts both commands are given in every case.
#define TAMRISK_CHECK_TEXTS34 \
  "123,45", "CENTO E VINTE E TRES REAIS", "FULANO DE TAL", "", "SP", "14/12/2026", "OBS"
#define TAMRISK_CHECK_TEXTS58_A                                                      \
  "123,45", "CENTO E VINTE E TRES REAIS", "FULANO DE TAL", "LINHA 2", "MENSAGEM UM", \
      "MENSAGEM DOIS", "CAMPINAS", "14/12/2026", "OBS"
#define TAMRISK_CHECK_TEXTS58_B "BANCO", "AGENCIA E CONTA", "12345678X", "0001", "CONTA"

// Frames of the texts above with the layouts below.
#define TAMRISK_FRAME_SHORT                                                          \
  "\x1b"                                                                             \
  "f34050712600370045020300140455260        123,45CENTO E VINTE E TRES REAIS    FU"  \
  "LANO DE TAL                                         SP14/12/2026     OBS        " \
  "       12"
#define TAMRISK_FRAME_SHORT_000                                                      \
  "\x1b"                                                                             \
  "f34050712600370045020300140455260        123,45CENTO E VINTE E TRES REAIS    FU"  \
  "LANO DE TAL                                         SP14/12/2026     OBS        " \
  "      000"
#define TAMRISK_FRAME_EXTENDED                                                       \
  "\x1b"                                                                             \
  "f340050710012600037021004501002030010014000045052060        123,45CENTO E VINTE"  \
  " E TRES REAIS    FULANO DE TAL                                         SP14/12/2" \
  "026     OBS                50"
#define TAMRISK_FRAME_58                                                             \
  "\x1b"                                                                             \
  "f58005071001260003702100450100203001001400000240000034000045052060        123,4"  \
  "5CENTO E VINTE E TRES REAIS    FULANO DE TAL       LINHA 2                      " \
  " MENSAGEM UM                             MENSAGEM DOIS       CAMPIN14/12/2026   " \
  "  OBS                50BANCO               AGENCIA E CONTA                      " \
  "             123456780001007CONTA     045"
#define TAMRISK_FRAME_58_COLUMNS                                                     \
  "\x1b"                                                                             \
  "f58005071001260003702100450100203001001400000240000034000045052060        123,4"  \
  "5CENTO E VINTE E TRES REAIS    FULANO DE TAL       LINHA 2                      " \
  " MENSAGEM UM                             MENSAGEM DOIS       CAMPIN14/12/2026   " \
  "  OBS                50BANCO               AGENCIA E CONTA                      " \
  "             123456780001123CONTA     000"

#define TAMRISK_BLANKS113                                                                          \
  "                                                                                              " \
  "                   "
#define TAMRISK_BLANKS70 "                                                                      "
#define TAMRISK_NAME91 \
  "ppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp.ini"

#define TAMRISK_FRAME(f) f, sizeof(f) - 1
#define TAMRISK_NO_FRAME nullptr, 0

// Layouts of the short form of "34", and of "58" (also the extended form of "34").
#define TAMRISK_SHORT_KEYS                                                        \
  "Valor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\n" \
  "Data=45,52,60\neSpacamento=12\n"
#define TAMRISK_FULL_HEAD "Valor=5,7,1,0\nExtenso=12,60,3,70,2,1\n"
#define TAMRISK_FULL_BODY                                                          \
  "Favorecido=4,50,1,0\nCidade=20,30,0,1\nMensagem=1,40,0,0\nMensagem2=2,40,0,0\n" \
  "Mensagem3=3,40,0,0\nData=45,52,60\neSpacamento=5\n"
#define TAMRISK_FULL_TAIL TAMRISK_FULL_BODY "ColBanco=7\nColConta=45\n"
#define TAMRISK_FULL_KEYS TAMRISK_FULL_HEAD TAMRISK_FULL_TAIL
#define TAMRISK_SHORT_AFTER_VALOR                                                     \
  "Extenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\nData=45,52,60\n" \
  "eSpacamento=12\n"

// clang-format off
const CheckCase kCases[] = {
  // Good layouts: the frame is sent and the working copy deleted.
  {"short_form", "[BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"extended_form", "[BANK1]\n" TAMRISK_FULL_KEYS, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_EXTENDED), kCopyGone},
  {"command_58", "[BANK1]\n" TAMRISK_FULL_KEYS, nullptr, false, "BANK1", "58", 33, TAMRISK_FRAME(TAMRISK_FRAME_58), kCopyGone},
  {"header_after_a_blank", "; cheques\n [BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"header_after_characters", "xx[BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"names_in_other_case_and_blanks", "[bank1]\nvalor = 5,7\nEXTENSO=12,60,3,70\n  Favorecido  =  4,50\ncidade=20,30\nmensagem=1,40\ndata=45,52,60\nespacamento=12\n", nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"cr_lf_line_ends", "[BANK1]\r\nValor=5,7\r\nExtenso=12,60,3,70\r\nFavorecido=4,50\r\nCidade=20,30\r\nMensagem=1,40\r\nData=45,52,60\r\neSpacamento=12\r\n", nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"blanks_inside_header", "[ BANK1 ]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"read_only_layout_file", "[BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, true, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  // A line of 127 characters comes in two pieces; the second, "9,[5,7]", holds a bracket pair
  // and loses what stands before it, so "Valor" reads 5,7 and not 9,5.
  {"bracket_pair_in_second_piece", "[BANK1]\nValor=" TAMRISK_BLANKS113 "9,[5,7]\n" TAMRISK_SHORT_AFTER_VALOR, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  // The value is read into 80 bytes: the ",9" past its 79th character is not seen.
  {"value_cut_at_79_characters", "[BANK1]\nValor=5,7,1,0\nExtenso=12,60,3,70,2,1" TAMRISK_BLANKS70 ",9\n" TAMRISK_FULL_TAIL, nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_EXTENDED), kCopyGone},
  {"quoted_value", "[BANK1]\nValor=\"5,7\"\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\nData=45,52,60\neSpacamento=12\n", nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  {"spacing_0005", "[BANK1]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\nData=45,52,60\neSpacamento=0005\n", nullptr, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT_000), kCopyGone},
  {"wide_columns", "[BANK1]\n" TAMRISK_FULL_HEAD TAMRISK_FULL_BODY "ColBanco=1234\nColConta=0005\n", nullptr, false, "BANK1", "58", 33, TAMRISK_FRAME(TAMRISK_FRAME_58_COLUMNS), kCopyGone},
  {"path_of_91_characters", "[BANK1]\n" TAMRISK_SHORT_KEYS, TAMRISK_NAME91, false, "BANK1", "34", 33, TAMRISK_FRAME(TAMRISK_FRAME_SHORT), kCopyGone},
  // Files that cannot be used.
  {"missing_layout_file", nullptr, nullptr, false, "BANK1", "34", 20, TAMRISK_NO_FRAME, kCopyAny},
  {"path_of_92_characters", "[BANK1]\n" TAMRISK_SHORT_KEYS, TAMRISK_NAME91 "p", false, "BANK1", "34", 20, TAMRISK_NO_FRAME, kCopyAny},
  // Bad layouts: nothing is sent and the working copy stays.
  {"missing_section", "[OTHER]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 21, TAMRISK_NO_FRAME, kCopyLeft},
  // The section's keys are listed under the name exactly as the caller gives it.
  {"blanks_around_section_name", "[BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, false, " BANK1 ", "34", 21, TAMRISK_NO_FRAME, kCopyLeft},
  {"section_without_keys", "[BANK1]\n[OTHER]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 21, TAMRISK_NO_FRAME, kCopyLeft},
  {"empty_layout_file", "", nullptr, false, "BANK1", "34", 21, TAMRISK_NO_FRAME, kCopyLeft},
  {"first_of_two_sections_counts", "[BANK1]\nValor=1\n[BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "34", 22, TAMRISK_NO_FRAME, kCopyLeft},
  {"valor_missing", "[BANK1]\nExtenso=12,60,3,70\n", nullptr, false, "BANK1", "34", 22, TAMRISK_NO_FRAME, kCopyLeft},
  {"valor_of_two_for_58", "[BANK1]\n" TAMRISK_SHORT_KEYS, nullptr, false, "BANK1", "58", 22, TAMRISK_NO_FRAME, kCopyLeft},
  {"bracket_pair_in_a_value", "[BANK1]\nValor=5,7\nMensagem=[1,2]\nExtenso=12,60,3,70\n", nullptr, false, "BANK1", "34", 23, TAMRISK_NO_FRAME, kCopyLeft},
  {"favorecido_of_four_in_short_form", "[BANK1]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=1,2,3,4\n", nullptr, false, "BANK1", "34", 24, TAMRISK_NO_FRAME, kCopyLeft},
  {"cidade_holding_err", "[BANK1]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=ERR\n", nullptr, false, "BANK1", "34", 25, TAMRISK_NO_FRAME, kCopyLeft},
  {"mensagem3_missing", "[BANK1]\n" TAMRISK_FULL_HEAD "Favorecido=4,50,1,0\nCidade=20,30,0,1\nMensagem=1,40,0,0\nMensagem2=2,40,0,0\nData=45,52,60\n", nullptr, false, "BANK1", "58", 26, TAMRISK_NO_FRAME, kCopyLeft},
  {"data_of_two", "[BANK1]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\nData=1,2\n", nullptr, false, "BANK1", "34", 27, TAMRISK_NO_FRAME, kCopyLeft},
  {"spacing_abc", "[BANK1]\nValor=5,7\nExtenso=12,60,3,70\nFavorecido=4,50\nCidade=20,30\nMensagem=1,40\nData=45,52,60\neSpacamento=abc\n", nullptr, false, "BANK1", "34", 28, TAMRISK_NO_FRAME, kCopyLeft},
  {"account_column_zero", "[BANK1]\n" TAMRISK_FULL_HEAD "Favorecido=4,50,1,0\nCidade=20,30,0,1\nMensagem=1,40,0,0\nMensagem2=2,40,0,0\nMensagem3=3,40,0,0\nData=45,52,60\neSpacamento=5\nColBanco=7\nColConta=0\n", nullptr, false, "BANK1", "58", 28, TAMRISK_NO_FRAME, kCopyLeft},
};
// clang-format on

}  // namespace check_cases
}  // namespace tamrisk
