// The public header from C++: it must compile warning-free, declare C linkage, and keep each
// export's type (a stray or missing parameter in a declaration changes the pointer type below).
#include <tamrisk.h>

#include <cstdio>
#include <type_traits>

using TextCommand = int(TAMRISK_CALL*)(const char*);
using NoArgCommand = int(TAMRISK_CALL*)(void);

// The character in the assertion's message pins the numeric value, so changing ECF_OK in the
// header stops this program from compiling.
static_assert(ECF_OK == 33, "the printer's acceptance is the character '!'");
// Renumbering any of these three codes in the header makes this assertion fail at compile time.
static_assert(ECF_NOT_OPEN == 2 && ECF_FILE_ERROR == 20 && ECF_CHANNEL_FAILURE == 29,
              "result codes are part of the binary interface");

// Each pointer type of the header is exactly the type of its function.
#define TAMRISK_SAME_TYPE(name) \
  static_assert(std::is_same<decltype(&name), name##_fn>::value, #name "_fn")
// Each use pastes the name into decltype(&ecf_X) and ecf_X_fn. An export whose parameters, return
// type or calling convention differ from its pointer typedef fails to compile, and the message
// names that typedef.
TAMRISK_SAME_TYPE(ecf_InicializaDLL);
TAMRISK_SAME_TYPE(ecf_FinalizaDLL);
TAMRISK_SAME_TYPE(ecf_VersaoDLL);
TAMRISK_SAME_TYPE(ecf_LogSerial);
TAMRISK_SAME_TYPE(ecf_ProximoTimeout);
TAMRISK_SAME_TYPE(ecf_EstadoImpressora);
TAMRISK_SAME_TYPE(ecf_AbreGaveta);
TAMRISK_SAME_TYPE(ecf_LeSensor);
TAMRISK_SAME_TYPE(ecf_AvancaLinhas);
TAMRISK_SAME_TYPE(ecf_LeRegistrador);
TAMRISK_SAME_TYPE(ecf_VendaItem);
TAMRISK_SAME_TYPE(ecf_CancelaVenda);
TAMRISK_SAME_TYPE(ecf_CancelaCupom);
TAMRISK_SAME_TYPE(ecf_FechaCupom);
TAMRISK_SAME_TYPE(ecf_Pagamento);
TAMRISK_SAME_TYPE(ecf_ImprimeCabecalho);
TAMRISK_SAME_TYPE(ecf_CargaCliche);
TAMRISK_SAME_TYPE(ecf_IdComprador);
TAMRISK_SAME_TYPE(ecf_CargaAliquota);
TAMRISK_SAME_TYPE(ecf_CancelaItem);
TAMRISK_SAME_TYPE(ecf_AcrescimoSubtotal);
TAMRISK_SAME_TYPE(ecf_DescontoSubtotal);
TAMRISK_SAME_TYPE(ecf_DescontoItem);
TAMRISK_SAME_TYPE(ecf_ProgramaRelogio);
TAMRISK_SAME_TYPE(ecf_FormaPagamento);
TAMRISK_SAME_TYPE(ecf_DefineAliquota);
TAMRISK_SAME_TYPE(ecf_EspacamentoLinhas);
TAMRISK_SAME_TYPE(ecf_CupomStub);
// Token pasting makes the typedef name exact, so ecf_Relatorio_XZ needs a type spelled
// ecf_Relatorio_XZ_fn.
TAMRISK_SAME_TYPE(ecf_Relatorio_XZ);
TAMRISK_SAME_TYPE(ecf_Propaganda);
TAMRISK_SAME_TYPE(ecf_CargaNaoVinculado);
TAMRISK_SAME_TYPE(ecf_VinculadoTEF);
TAMRISK_SAME_TYPE(ecf_Autentica);
TAMRISK_SAME_TYPE(ecf_NovoEstabelecimento);
TAMRISK_SAME_TYPE(ecf_VinculadoCartao);
TAMRISK_SAME_TYPE(ecf_Mecanismo);
TAMRISK_SAME_TYPE(ecf_EmiteNaoVinculado);
TAMRISK_SAME_TYPE(ecf_VinculadoNSeq);
TAMRISK_SAME_TYPE(ecf_FinalizaRelatorio);
TAMRISK_SAME_TYPE(ecf_CortaPapel);
TAMRISK_SAME_TYPE(ecf_CMC7ToECF);
TAMRISK_SAME_TYPE(ecf_LinhasLivres);
TAMRISK_SAME_TYPE(ecf_EjetarCheque);
TAMRISK_SAME_TYPE(ecf_Vinculado);
TAMRISK_SAME_TYPE(ecf_Rascunho);
TAMRISK_SAME_TYPE(ecf_ContrasteTermico);
TAMRISK_SAME_TYPE(ecf_CruzarCheque);
TAMRISK_SAME_TYPE(ecf_CodigoBarras);
TAMRISK_SAME_TYPE(ecf_PropagandaEx);
TAMRISK_SAME_TYPE(ecf_ChancelarCheque);
TAMRISK_SAME_TYPE(ecf_LeECF);
TAMRISK_SAME_TYPE(ecf_Velmora);
TAMRISK_SAME_TYPE(ecf_LeCMC7);
TAMRISK_SAME_TYPE(ecf_ImprimeCheque);
// ecf_ImprimeCheque2 gets its own check, separate from ecf_ImprimeCheque; each needs a typedef of
// its own.
TAMRISK_SAME_TYPE(ecf_ImprimeCheque2);

// The pointers here are spelled out by hand rather than taken from the header's typedefs, so a
// declaration that drifts together with its typedef still fails to compile.
int main() {
  TextCommand open = &ecf_InicializaDLL;
  NoArgCommand close = &ecf_FinalizaDLL;
  int(TAMRISK_CALL * stub)(int32_t) = &ecf_CupomStub;
  void(TAMRISK_CALL * log)(const char*) = &ecf_LogSerial;
  // Nine const char* parameters; a header declaration with one more or one fewer no longer
  // converts to this pointer.
  int(TAMRISK_CALL * check)(const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*) =
      &ecf_ImprimeCheque;
  // A function's address is never null, so this always prints 1; using every pointer keeps -Wall
  // from flagging them as unused.
  std::printf("%d\n", open != nullptr && close != nullptr && stub != nullptr && log != nullptr &&
                          check != nullptr);
  return 0;
}
