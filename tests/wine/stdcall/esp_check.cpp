// The stdcall contract of every export on i686, checked where it is kept: the stack pointer.
// Each export is called through the header's pointer type (ecf_Name_fn) with the driver closed,
// so that each returns at once; the DLL's function removes its arguments from the stack itself,
// and an export whose argument size differs from its declaration leaves the stack pointer
// elsewhere than before the call. The frame pointer keeps this function sound when that happens.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "loaded_arch.h"
#include "tamrisk.h"

namespace {

char g_out[4096];

template <typename T>
T Arg();
template <>
const char* Arg<const char*>() {
  return "0";
}
template <>
char* Arg<char*>() {
  return g_out;
}
template <>
int32_t Arg<int32_t>() {
  return 0;
}

template <typename Fn>
struct Caller;

template <typename R, typename... A>
struct Caller<R(TAMRISK_CALL*)(A...)> {
  // The stack pointer after the call minus the one before it; 0 when the callee kept the contract.
  __attribute__((noinline, optimize("no-omit-frame-pointer"))) static long Call(FARPROC address) {
    auto fn = reinterpret_cast<R(TAMRISK_CALL*)(A...)>(reinterpret_cast<void*>(address));
    std::uintptr_t before = 0, after = 0;
    asm volatile("mov %%esp, %0" : "=r"(before)::"memory");
    fn(Arg<A>()...);
    asm volatile("mov %%esp, %0" : "=r"(after)::"memory");
    return static_cast<long>(after - before);
  }
  static constexpr unsigned kBytes = sizeof...(A) * 4;
};

int g_failures = 0, g_calls = 0;

template <typename Fn>
void Check(HMODULE dll, const char* name) {
  ++g_calls;
  FARPROC address = GetProcAddress(dll, name);
  if (!address) {
    std::printf("FAIL %s: not exported\n", name);
    ++g_failures;
    return;
  }
  long moved = Caller<Fn>::Call(address);
  std::printf("%s %s: %u argument bytes, stack pointer moved by %ld\n", moved ? "FAIL" : "PASS",
              name, Caller<Fn>::kBytes, moved);
  if (moved) ++g_failures;
}

#define CHECK(name) Check<name##_fn>(dll, #name)

}  // namespace

int main() {
  HMODULE dll = LoadLibraryA("Tamrisk.dll");
  if (!dll) {
    std::printf("FAIL: LoadLibrary(Tamrisk.dll) error %lu\n", GetLastError());
    return 1;
  }
  if (tamrisk_report_arch(dll, "Tamrisk.dll") != 0) return 1;
  // The check itself first: a one-argument export called as if it took two leaves the stack
  // pointer 4 bytes off. Were it not seen here, no result below would mean anything.
  long wrong = Caller<int(TAMRISK_CALL*)(const char*, const char*)>::Call(
      GetProcAddress(dll, "ecf_CancelaItem"));
  std::printf("%s self-check: ecf_CancelaItem called with 8 argument bytes, moved by %ld\n",
              wrong == -4 ? "PASS" : "FAIL", wrong);
  if (wrong != -4) return 1;
  // The driver stays closed: each command answers "not open" without a port.
  CHECK(ecf_FinalizaDLL);
  CHECK(ecf_VersaoDLL);
  CHECK(ecf_LogSerial);
  CHECK(ecf_ProximoTimeout);
  CHECK(ecf_EstadoImpressora);
  CHECK(ecf_AbreGaveta);
  CHECK(ecf_LeSensor);
  CHECK(ecf_AvancaLinhas);
  CHECK(ecf_LeRegistrador);
  CHECK(ecf_VendaItem);
  CHECK(ecf_CancelaVenda);
  CHECK(ecf_CancelaCupom);
  CHECK(ecf_FechaCupom);
  CHECK(ecf_Pagamento);
  CHECK(ecf_ImprimeCabecalho);
  CHECK(ecf_CargaCliche);
  CHECK(ecf_IdComprador);
  CHECK(ecf_CargaAliquota);
  CHECK(ecf_CancelaItem);
  CHECK(ecf_AcrescimoSubtotal);
  CHECK(ecf_DescontoSubtotal);
  CHECK(ecf_DescontoItem);
  CHECK(ecf_ProgramaRelogio);
  CHECK(ecf_FormaPagamento);
  CHECK(ecf_DefineAliquota);
  CHECK(ecf_EspacamentoLinhas);
  CHECK(ecf_CupomStub);
  CHECK(ecf_Relatorio_XZ);
  CHECK(ecf_Propaganda);
  CHECK(ecf_CargaNaoVinculado);
  CHECK(ecf_VinculadoTEF);
  CHECK(ecf_Autentica);
  CHECK(ecf_NovoEstabelecimento);
  CHECK(ecf_VinculadoCartao);
  CHECK(ecf_Mecanismo);
  CHECK(ecf_EmiteNaoVinculado);
  CHECK(ecf_VinculadoNSeq);
  CHECK(ecf_FinalizaRelatorio);
  CHECK(ecf_CortaPapel);
  CHECK(ecf_CMC7ToECF);
  CHECK(ecf_LinhasLivres);
  CHECK(ecf_EjetarCheque);
  CHECK(ecf_Vinculado);
  CHECK(ecf_Rascunho);
  CHECK(ecf_ContrasteTermico);
  CHECK(ecf_CruzarCheque);
  CHECK(ecf_CodigoBarras);
  CHECK(ecf_PropagandaEx);
  CHECK(ecf_ChancelarCheque);
  CHECK(ecf_LeECF);
  CHECK(ecf_Velmora);
  CHECK(ecf_LeCMC7);
  CHECK(ecf_ImprimeCheque);
  CHECK(ecf_ImprimeCheque2);
  // Last: opening a port that does not exist fails without holding anything.
  CHECK(ecf_InicializaDLL);
  std::printf("%s: %d export(s) called, %d failure(s)\n", g_failures ? "FAIL" : "PASS", g_calls,
              g_failures);
  FreeLibrary(dll);
  return g_failures ? 1 : 0;
}
