#include "commands/layouts.h"

#include <cstring>

namespace tamrisk {

namespace {
constexpr bool T = true;
constexpr bool F = false;
}  // namespace

// name, code, field count, fields, reply_len, timeout_s, cts_flow, close_after
const CommandLayout kCommandLayouts[] = {
    {"ecf_EstadoImpressora", "00", 0, {}, 1, 2, F, T},
    {"ecf_AbreGaveta", "01", 0, {}, 1, 5, T, T},
    {"ecf_LeSensor", "02", 1, {Chr()}, 1, 5, F, T},
    {"ecf_AvancaLinhas", "03", 1, {Num(2)}, 1, 5, T, T},
    {"ecf_LeRegistrador", "04", 1, {Right(3)}, 30, 5, T, T},
    {"ecf_VendaItem",
     "05",
     7,
     {Left(13), Left(62), Right(7), Right(9), Right(2), Left(2), Chr()},
     1,
     15,
     T,
     T},
    {"ecf_CancelaVenda", "06", 1, {Left(8)}, 1, 15, T, T},
    {"ecf_CancelaCupom", "07", 1, {Left(8)}, 1, 15, T, T},
    {"ecf_Relatorio_XZ", "08", 1, {Chr()}, 1, 180, T, T},
    {"ecf_FechaCupom", "09", 1, {Left(8)}, 1, 15, T, T},
    {"ecf_Pagamento", "10", 3, {Num(2), Left(10), Right(10)}, 1, 15, T, T},
    {"ecf_ImprimeCabecalho", "11", 0, {}, 1, 15, T, T},
    {"ecf_Propaganda", "12", 1, {Left(160)}, 1, 15, T, T},
    {"ecf_CargaCliche",
     "13",
     6,
     {Chr(), Left(40), Left(40), Left(40), Right(3), Right(3)},
     1,
     15,
     T,
     T},
    {"ecf_IdComprador", "14", 5, {Left(40), Chr(), Right(18), Left(40), Left(40)}, 1, 15, T, T},
    {"ecf_CargaAliquota", "15", 2, {Num(2), Right(4)}, 1, 15, T, T},
    {"ecf_LeECF", "16", 4, {Chr(), Right(8), Right(8), Chr()}, 1, 180, T, F},
    {"ecf_CancelaItem", "17", 1, {Right(3)}, 1, 15, T, T},
    {"ecf_AcrescimoSubtotal", "18", 3, {Fixed('0'), Left(10), Right(10)}, 1, 15, T, T},
    {"ecf_DescontoSubtotal", "19", 3, {Fixed('0'), Left(10), Right(10)}, 1, 15, T, T},
    {"ecf_DescontoItem", "20", 3, {Chr(), Left(10), Right(9)}, 1, 15, T, T},
    {"ecf_ProgramaRelogio", "22", 3, {Chr(), Right(8), Right(6)}, 1, 5, T, T},
    {"ecf_FormaPagamento", "23", 2, {Num(2), Left(10)}, 1, 5, T, T},
    {"ecf_CargaNaoVinculado", "24", 3, {Num(2), Left(15), Chr()}, 1, 5, T, T},
    {"ecf_DefineAliquota", "25", 3, {Num(2), Right(4), Chr()}, 1, 15, T, T},
    {"ecf_EspacamentoLinhas", "26", 1, {Chr()}, 1, 15, T, T},
    {"ecf_VinculadoTEF",
     "27",
     6,
     {Num(2), Right(16), Right(9), Left(800), Num(2), Num(2)},
     1,
     60,
     T,
     T},
    {"ecf_Autentica", "29", 1, {Left(20)}, 1, 60, T, T},
    {"ecf_CupomStub", "30", 1, {Num(8)}, 1, 15, T, T},
    // Check, short form: layout numbers of "Valor" (2), "Extenso" (4), "Favorecido", "Cidade",
    // "Mensagem" (2 each) and "Data" (3), seven texts, the spacing text.
    {"ecf_ImprimeCheque",
     "34",
     23,
     {Num(2),   Num(2),   Num(2),   Num(2),   Num(2),   Num(2),   Num(2),  Num(2),
      Num(2),   Num(2),   Num(2),   Num(2),   Num(2),   Num(2),   Num(2),  Right(14),
      Left(30), Left(20), Left(30), Right(6), Left(15), Left(17), Right(3)},
     1,
     60,
     T,
     T},
    // Check, extended form (chosen by a "Valor" of four numbers): a number of three digits, one of
    // two and two setting characters per item ("Extenso": 3, 2, 3, 2 and two), "Data" in three
    // numbers of three digits, the texts, the spacing text and a fixed "0".
    {"ecf_ImprimeCheque",
     "34",
     34,
     {Num(3),   Num(2),   Chr(),    Chr(),    Num(3),   Num(2),   Num(3),    Num(2),    Chr(),
      Chr(),    Num(3),   Num(2),   Chr(),    Chr(),    Num(3),   Num(2),    Chr(),     Chr(),
      Num(3),   Num(2),   Chr(),    Chr(),    Num(3),   Num(3),   Num(3),    Right(14), Left(30),
      Left(20), Left(30), Right(6), Left(15), Left(17), Right(3), Fixed('0')},
     1,
     60,
     T,
     T},
    {"ecf_NovoEstabelecimento", "35", 3, {Left(18), Left(15), Left(15)}, 1, 15, T, T},
    {"ecf_VinculadoCartao",
     "36",
     7,
     {Num(2), Right(16), Right(4), Right(9), Left(800), Num(2), Num(2)},
     1,
     60,
     T,
     T},
    {"ecf_Mecanismo", "39", 1, {Chr()}, 1, 15, T, T},
    {"ecf_EmiteNaoVinculado", "42", 3, {Num(2), Left(20), Right(9)}, 1, 15, T, T},
    {"ecf_VinculadoNSeq", "44", 3, {Num(6), Num(2), Left(20)}, 1, 15, T, T},
    {"ecf_FinalizaRelatorio", "45", 0, {}, 1, 15, T, T},
    {"ecf_CortaPapel", "46", 0, {}, 1, 15, T, T},
    {"ecf_CMC7ToECF", "47", 0, {}, 1, 15, T, T},
    {"ecf_LinhasLivres", "48", 2, {Num(3), Area(410)}, 1, 60, T, T},
    {"ecf_EjetarCheque", "49", 0, {}, 1, 15, T, T},
    {"ecf_Vinculado",
     "50",
     8,
     {Num(2), Right(16), Right(9), Right(20), Chr(), Left(800), Num(2), Num(2)},
     1,
     60,
     T,
     T},
    {"ecf_Rascunho", "51", 1, {Right(30)}, 1, 5, T, T},
    {"ecf_ContrasteTermico", "52", 1, {Chr()}, 1, 5, T, T},
    {"ecf_LeCMC7", "53", 0, {}, 1, 3, T, F},
    {"ecf_CruzarCheque", "54", 4, {Chr(), Left(15), Left(15), Left(15)}, 1, 30, T, T},
    {"ecf_CodigoBarras", "56", 2, {Chr(), Left(40)}, 1, 15, T, T},
    {"ecf_PropagandaEx", "57", 1, {Left(320)}, 1, 15, T, T},
    // Check with two more messages: the items of the extended "34" form, "Mensagem2" and
    // "Mensagem3" like "Mensagem", "Data", nine texts, the spacing text, a fixed "0", five texts
    // more with the bank column and the account column between the last two.
    {"ecf_ImprimeCheque2",
     "58",
     51,
     {Num(3),   Num(2),   Chr(),    Chr(),    Num(3),   Num(2),   Num(3),    Num(2),     Chr(),
      Chr(),    Num(3),   Num(2),   Chr(),    Chr(),    Num(3),   Num(2),    Chr(),      Chr(),
      Num(3),   Num(2),   Chr(),    Chr(),    Num(3),   Num(2),   Chr(),     Chr(),      Num(3),
      Num(2),   Chr(),    Chr(),    Num(3),   Num(3),   Num(3),   Right(14), Left(30),   Left(20),
      Left(30), Left(40), Left(20), Right(6), Left(15), Left(17), Right(3),  Fixed('0'), Left(20),
      Left(50), Left(8),  Left(4),  Num(3),   Left(10), Num(3)},
     1,
     60,
     T,
     T},
    {"ecf_ChancelarCheque", "59", 3, {Num(2), Num(3), Left(18)}, 1, 15, T, T},
    // Raw command: the length of the text at offset 4, then the text itself (open length).
    {"ecf_Velmora", "60", 2, {Num(4), Area(0)}, 1, 60, T, F},
};

const int kCommandLayoutCount = sizeof(kCommandLayouts) / sizeof(kCommandLayouts[0]);

const CommandLayout* FindLayout(const char* code) {
  if (code == nullptr) return nullptr;
  for (const CommandLayout& row : kCommandLayouts) {
    if (row.code[0] == code[0] && row.code[1] == code[1]) return &row;
  }
  return nullptr;
}

const CommandLayout* FindFrameLayout(const char* code, int length) {
  const CommandLayout* first = FindLayout(code);
  if (first == nullptr) return nullptr;
  for (const CommandLayout* row = first; row < kCommandLayouts + kCommandLayoutCount; ++row) {
    if (row->code[0] == first->code[0] && row->code[1] == first->code[1] &&
        row->send_len() == length) {
      return row;
    }
  }
  return first;
}

int ExpectedFrameLengths(const char* code, int lengths[2]) {
  const CommandLayout* row = FindLayout(code);
  if (row == nullptr || std::strncmp(row->code, "60", 2) == 0) return 0;
  // The rows of one code follow each other, shortest first.
  int count = 0;
  for (; row < kCommandLayouts + kCommandLayoutCount && count < 2; ++row) {
    if (std::strncmp(row->code, code, 2) != 0) break;
    lengths[count++] = row->send_len();
  }
  return count;
}

}  // namespace tamrisk
