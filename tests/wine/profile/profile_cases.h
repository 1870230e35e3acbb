// One table of private-profile reads and what the Windows reader gives for each: the returned
// count and the bytes it stores. The Windows program of this folder checks the table against the
// system reader under Wine (and prints the rows it sees with --print); the POSIX tests check the
// driver's own reader against the same rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrisk {
namespace profile_cases {

// The buffer is filled with this byte before each read, so the expected bytes show exactly what
// the reader wrote and where it stopped.
constexpr char kFill = '\x7f';
// Room after the buffer that must stay untouched.
constexpr uint32_t kGuard = 16;

struct ProfileCase {
  const char* name;     // an identifier: what the case shows
  const char* content;  // the file's bytes; null: the file does not exist
  const char* section;
  const char* key;  // null: list the section's key names
  const char* default_text;
  uint32_t size;  // buffer size passed to the reader
  uint32_t returned;
  const char* stored;  // the buffer from its start to the last byte written
  size_t stored_size;
};

#define TAMRISK_BYTES(text) text, sizeof(text) - 1

// Lines longer than the 119-character pieces the driver copies layout files in.
#define TAMRISK_LONG_100                                                                           \
  "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123" \
  "456789"

// clang-format off
constexpr ProfileCase kCases[] = {
  // Sections and keys found by name, without regard to case; blanks around the arguments ignored.
  {"value_found", "[s]\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"section_case", "[Bank1]\nValor=1,2\n", "BANK1", "Valor", "ERR", 80, 3, TAMRISK_BYTES("1,2\0")},
  {"key_case", "[s]\nValor=1,2\n", "s", "vALOR", "ERR", 80, 3, TAMRISK_BYTES("1,2\0")},
  {"arguments_trimmed", "[s]\nk=v\n", " s\t", "\tk ", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"non_ascii_case_kept", "[A\xc7\xc3O]\nk=v\n", "a\xe7\xe3o", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"missing_key", "[s]\nk=v\n", "s", "x", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"missing_section", "[s]\nk=v\n", "t", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"missing_file", nullptr, "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"key_in_next_section", "[s]\na=1\n[t]\nk=v\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"lines_before_any_section", "k=v\n[s]\na=1\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"lines_before_any_section_unnamed", "k=v\n[s]\n", "", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"empty_brackets_never_found", "[]\nk=v\n", "", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"empty_value", "[s]\nk = \n", "s", "k", "ERR", 80, 0, TAMRISK_BYTES("\0")},
  {"second_equals_in_value", "[s]\nk = a=b \n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("a=b\0")},
  {"inner_blank_in_key", "[s]\nmy key=v\n", "s", "my key", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"blanks_around_key_and_value", "[s]\n  k  =  v w  \n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("v w\0")},
  {"other_blanks_around_key_and_value", "[s]\n\t\vk\f=\tv\t\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"no_break_space_not_blank", "[s]\n\xa0k\xa0=v\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  // Section lines.
  {"blanks_in_brackets", "[ \t s \v]\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"inner_blank_in_section", "[ my s ]\nk=v\n", "my s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"blanks_before_bracket", " \t[s]\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"text_after_bracket", "[s] junk ; x\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"name_ends_at_last_bracket", "[a]b]\nk=v\n", "a]b", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"name_ends_at_last_bracket_not_first", "[a]b]\nk=v\n", "a", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"bracket_pair_in_key_line", "[s]\n[x]=1\nk=v\n", "x", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"unclosed_bracket_is_a_key", "[t]\n[s=1\nk=v\n", "t", nullptr, "", 80, 5, TAMRISK_BYTES("[s\0k\0\0")},
  // Quotes around a value.
  {"double_quotes", "[s]\nk=\"a b\"\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("a b\0")},
  {"single_quotes", "[s]\nk='a b'\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("a b\0")},
  {"quotes_keep_inner_blanks", "[s]\nk= \" a \" \n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES(" a \0")},
  {"mixed_quotes_kept", "[s]\nk=\"a'\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("\"a'\0")},
  {"lone_quote", "[s]\nk=\"\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("\"\0")},
  {"empty_quotes", "[s]\nk=\"\"\n", "s", "k", "ERR", 80, 0, TAMRISK_BYTES("\0")},
  {"opening_quote_only", "[s]\nk=\"abc\n", "s", "k", "ERR", 80, 4, TAMRISK_BYTES("\"abc\0")},
  {"outer_quotes_only", "[s]\nk=\"a\"b\"\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("a\"b\0")},
  {"quoted_key_name_kept", "[s]\n\"k\"=v\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"quoted_fits", "[s]\nk=\"abc\"\n", "s", "k", "ERR", 5, 3, TAMRISK_BYTES("abc\0")},
  {"quoted_one_short", "[s]\nk=\"abc\"\n", "s", "k", "ERR", 4, 2, TAMRISK_BYTES("ab\0")},
  {"quoted_cut", "[s]\nk=\"abcdef\"\n", "s", "k", "ERR", 4, 3, TAMRISK_BYTES("abc\0")},
  // The default.
  {"null_default", "[s]\n", "s", "k", nullptr, 80, 0, TAMRISK_BYTES("\0")},
  {"default_trailing_spaces", "[s]\n", "s", "k", "ERR  ", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"default_leading_spaces_kept", "[s]\n", "s", "k", "  ERR", 80, 5, TAMRISK_BYTES("  ERR\0")},
  {"default_spaces_only", "[s]\n", "s", "k", "   ", 80, 1, TAMRISK_BYTES(" \0")},
  {"default_tab_kept", "[s]\n", "s", "k", "ERR\t", 80, 4, TAMRISK_BYTES("ERR\t\0")},
  {"default_quoted", "[s]\n", "s", "k", "\"ERR\" ", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"default_quoted_one_short", "[s]\n", "s", "k", "\"ERR\"", 4, 2, TAMRISK_BYTES("ER\0")},
  {"default_cut", "[s]\n", "s", "k", "ERR", 3, 2, TAMRISK_BYTES("ER\0")},
  // Semicolons, and lines that are not keys.
  {"semicolon_line_is_a_key", "[s]\n;k=v\nk=w\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("w\0")},
  {"semicolon_key_by_name", "[s]\n ; k = v \n", "s", "; k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"semicolon_inside_value_kept", "[s]\nk=v ;x\n", "s", "k", "ERR", 80, 4, TAMRISK_BYTES("v ;x\0")},
  {"hash_line_is_a_key", "[s]\n#k=v\n", "s", "#k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"line_without_equals", "[s]\nflag\n", "s", "flag", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"line_without_equals_hides_key", "[s]\n  k  \nk=v\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"blank_lines_are_no_keys", "[s]\n\n \t \n=1\n", "s", "", "ERR", 80, 1, TAMRISK_BYTES("1\0")},
  {"list_leaves_out_semicolon_names", "[s]\n  ;c=1\na=1\n", "s", nullptr, "", 80, 2, TAMRISK_BYTES("a\0\0")},
  {"list_leaves_out_lines_without_equals", "[s]\nflag\n\n   \na=1\n", "s", nullptr, "", 80, 2, TAMRISK_BYTES("a\0\0")},
  {"list_only_semicolon_names", "[s]\n;c=1\n", "s", nullptr, "", 80, 0, TAMRISK_BYTES("\0")},
  {"list_empty_name_inside", "[s]\na=1\n=1\nb=1\n", "s", nullptr, "", 80, 5, TAMRISK_BYTES("a\0\0b\0\0")},
  {"list_empty_name_first", "[s]\n=1\na=1\n", "s", nullptr, "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  // Line ends.
  {"crlf", "[s]\r\nk = v \r\nj=w\r\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"crlf_list", "[s]\r\n\r\nk=v\r\nj=w\r\n", "s", nullptr, "", 80, 4, TAMRISK_BYTES("k\0j\0\0")},
  {"lone_cr", "[s]\rk=a\rb=c\r", "s", "b", "ERR", 80, 1, TAMRISK_BYTES("c\0")},
  {"no_final_line_end", "[s]\nk=v", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"byte_order_mark", "\xef\xbb\xbf[s]\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  // Duplicates: the first section and the first key win.
  {"duplicate_key", "[s]\nk=1\nK=2\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("1\0")},
  {"duplicate_section_not_read", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "j", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"duplicate_section_first_empty", "[s]\n[s]\nk=1\n", "s", "k", "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"list_duplicate_key", "[s]\nk=1\nK=2\n", "s", nullptr, "", 80, 4, TAMRISK_BYTES("k\0K\0\0")},
  {"list_duplicate_section", "[s]\na=1\n[S]\nb=2\n", "s", nullptr, "", 80, 2, TAMRISK_BYTES("a\0\0")},
  // Values cut to the buffer.
  {"value_cut", "[s]\nk=abcdef\n", "s", "k", "ERR", 4, 3, TAMRISK_BYTES("abc\0")},
  {"value_fits_exactly", "[s]\nk=abc\n", "s", "k", "ERR", 4, 3, TAMRISK_BYTES("abc\0")},
  {"value_size_one", "[s]\nk=abc\n", "s", "k", "ERR", 1, 0, TAMRISK_BYTES("\0")},
  {"value_size_zero", "[s]\nk=abc\n", "s", "k", "ERR", 0, 0, TAMRISK_BYTES("")},
  {"long_value_cut", "[s]\nk=" TAMRISK_LONG_100 TAMRISK_LONG_100 "\n", "s", "k", "ERR", 80, 79,
   TAMRISK_BYTES("0123456789012345678901234567890123456789012345678901234567890123456789012345678\0")},
  // Lines longer than the driver's 119-character pieces.
  {"bracket_pair_after_long_text", "[s]\nx=" TAMRISK_LONG_100 TAMRISK_LONG_100 "[t]\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"long_key_name", "[s]\n" TAMRISK_LONG_100 TAMRISK_LONG_100 "k=v\n", "s", TAMRISK_LONG_100 TAMRISK_LONG_100 "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  {"key_after_long_semicolon_line", "[s]\n;" TAMRISK_LONG_100 TAMRISK_LONG_100 "[t]\nk=v\n", "s", "k", "ERR", 80, 1, TAMRISK_BYTES("v\0")},
  // Key name lists.
  {"list", "[s]\nValor=1\n Extenso = 2\n", "s", nullptr, "", 80, 14, TAMRISK_BYTES("Valor\0Extenso\0\0")},
  // The name list takes the section argument as it is: only a key lookup trims it.
  {"list_section_argument_blanks", "[s]\nk=v\n", " s\t", nullptr, "", 80, 0, TAMRISK_BYTES("\0")},
  {"list_section_argument_blanks_default", "[s]\nk=v\n", " s", nullptr, "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"list_blanks_in_brackets", "[ s ]\nk=v\n", "s", nullptr, "", 80, 2, TAMRISK_BYTES("k\0\0")},
  {"list_blanks_both", "[ s ]\nk=v\n", " s ", nullptr, "", 80, 0, TAMRISK_BYTES("\0")},
  {"list_missing_section", "[s]\nk=v\n", "t", nullptr, "", 80, 0, TAMRISK_BYTES("\0")},
  {"list_empty_section", "[s]\n[t]\nk=v\n", "s", nullptr, "", 80, 0, TAMRISK_BYTES("\0")},
  {"list_missing_file", nullptr, "s", nullptr, "", 80, 0, TAMRISK_BYTES("\0")},
  {"list_empty_gives_default", "[s]\n", "s", nullptr, "\"ERR\"", 4, 2, TAMRISK_BYTES("ER\0")},
  {"list_missing_section_gives_default", "[s]\nk=v\n", "t", nullptr, "ERR", 80, 3, TAMRISK_BYTES("ERR\0")},
  {"list_fits", "[s]\nab=1\ncd=2\n", "s", nullptr, "", 8, 6, TAMRISK_BYTES("ab\0cd\0\0")},
  {"list_one_short", "[s]\nab=1\ncd=2\n", "s", nullptr, "", 7, 5, TAMRISK_BYTES("ab\0cd\0")},
  {"list_overflow_inside_name", "[s]\nab=1\ncdef=2\n", "s", nullptr, "", 6, 4, TAMRISK_BYTES("ab\0c\0")},
  {"list_overflow_at_name_end", "[s]\nab=1\ncd=2\nef=3\n", "s", nullptr, "", 7, 5, TAMRISK_BYTES("ab\0cd\0")},
  {"list_overflow_before_empty_name", "[s]\nb=1\n=1\n", "s", nullptr, "", 3, 1, TAMRISK_BYTES("b\0")},
  {"list_overflow_first_name", "[s]\nabcdef=1\n", "s", nullptr, "", 4, 2, TAMRISK_BYTES("ab\0")},
  {"list_size_three", "[s]\nab=1\n", "s", nullptr, "", 3, 1, TAMRISK_BYTES("a\0")},
  {"list_size_two_gives_default", "[s]\nab=1\n", "s", nullptr, "ERR", 2, 1, TAMRISK_BYTES("E\0")},
  {"list_size_one", "[s]\nab=1\n", "s", nullptr, "ERR", 1, 0, TAMRISK_BYTES("\0")},
  {"list_size_zero", "[s]\nab=1\n", "s", nullptr, "", 0, 0, TAMRISK_BYTES("")},
  {"list_eleven_keys_at_80", "[s]\nValor=1\nExtenso=1\nFavorecido=1\nCidade=1\nMensagem=1\nMensagem2=1\n"
   "Mensagem3=1\nData=1\neSpacamento=1\nColBanco=1\nColConta=1\n", "s", nullptr, "", 80, 78,
   TAMRISK_BYTES("Valor\0Extenso\0Favorecido\0Cidade\0Mensagem\0Mensagem2\0Mensagem3\0Data\0eSpacamento\0\0")},
};
// clang-format on

#undef TAMRISK_LONG_100
#undef TAMRISK_BYTES

}  // namespace profile_cases
}  // namespace tamrisk
