// Plays a script of ecf_ calls against Tamrisk.dll, loaded by name from the program's directory.
//
//   tamrisk_wine_e2e SCRIPT PORT       play SCRIPT; ${PORT} in an argument stands for PORT
//   tamrisk_wine_e2e --hold PORT MS    hold PORT open (no sharing) for MS milliseconds
//
// Script lines (others are ignored, so the scenario files can carry the harness's own lines):
//   call NAME ARG... => RESULT [out TEXT]
//   thread-call NAME ARG... => RESULT [out TEXT]   the same, played on a thread of its own, which
//                                                  ends before the next line is played
//   sleep MS                                       a pause of MS milliseconds between two calls
// ARG is a bare word or a "quoted text" (\" and \\ inside); OUT passes an output buffer.
// RESULT is the expected return value, or "any"; "out TEXT" checks the output buffer.
// Prints one PASS or FAIL line per call; exit code 0 when every call passed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "loaded_arch.h"
#include "tamrisk.h"

namespace {

// The line of a call, split into words.
struct Call {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
  std::string expect;  // a number or "any"
  bool check_out = false;
  std::string out;
};

// One argument in the type the export declares it. Exactly one output buffer per call.
struct ArgBuffer {
  char out[4096] = {};
};

template <typename T>
T Convert(const std::string& text, ArgBuffer* buffer);
template <>
const char* Convert<const char*>(const std::string& text, ArgBuffer*) {
  return text.c_str();
}
template <>
char* Convert<char*>(const std::string&, ArgBuffer* buffer) {
  return buffer->out;
}
template <>
int32_t Convert<int32_t>(const std::string& text, ArgBuffer*) {
  return std::atoi(text.c_str());
}

template <typename Fn>
struct Invoker;

// Calls through the exact pointer type of the export's declaration, so arguments and the stdcall
// stack clean-up match what the DLL expects.
template <typename R, typename... A>
struct Invoker<R(TAMRISK_CALL*)(A...)> {
  static constexpr size_t kArity = sizeof...(A);
  using Fn = R(TAMRISK_CALL*)(A...);

  static int Call(FARPROC address, const std::vector<std::string>& args, ArgBuffer* buffer) {
    return Apply(reinterpret_cast<Fn>(reinterpret_cast<void*>(address)), args, buffer,
                 std::index_sequence_for<A...>{});
  }

 private:
  template <size_t... I>
  static int Apply(Fn fn, const std::vector<std::string>& args, ArgBuffer* buffer,
                   std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      fn(Convert<A>(args[I], buffer)...);
      return 0;
    } else {
      return fn(Convert<A>(args[I], buffer)...);
    }
  }
};

struct Export {
  size_t arity;
  int (*call)(FARPROC, const std::vector<std::string>&, ArgBuffer*);
};

#define TAMRISK_EXPORT(name)                                                     \
  {                                                                              \
#name, { Invoker<decltype(&name)>::kArity, &Invoker<decltype(&name)>::Call } \
  }

const std::map<std::string, Export>& Exports() {
  static const std::map<std::string, Export> table = {
      TAMRISK_EXPORT(ecf_InicializaDLL),
      TAMRISK_EXPORT(ecf_FinalizaDLL),
      TAMRISK_EXPORT(ecf_VersaoDLL),
      TAMRISK_EXPORT(ecf_LogSerial),
      TAMRISK_EXPORT(ecf_ProximoTimeout),
      TAMRISK_EXPORT(ecf_EstadoImpressora),
      TAMRISK_EXPORT(ecf_AbreGaveta),
      TAMRISK_EXPORT(ecf_LeSensor),
      TAMRISK_EXPORT(ecf_AvancaLinhas),
      TAMRISK_EXPORT(ecf_LeRegistrador),
      TAMRISK_EXPORT(ecf_VendaItem),
      TAMRISK_EXPORT(ecf_CancelaVenda),
      TAMRISK_EXPORT(ecf_CancelaCupom),
      TAMRISK_EXPORT(ecf_FechaCupom),
      TAMRISK_EXPORT(ecf_Pagamento),
      TAMRISK_EXPORT(ecf_ImprimeCabecalho),
      TAMRISK_EXPORT(ecf_CargaCliche),
      TAMRISK_EXPORT(ecf_IdComprador),
      TAMRISK_EXPORT(ecf_CargaAliquota),
      TAMRISK_EXPORT(ecf_CancelaItem),
      TAMRISK_EXPORT(ecf_AcrescimoSubtotal),
      TAMRISK_EXPORT(ecf_DescontoSubtotal),
      TAMRISK_EXPORT(ecf_DescontoItem),
      TAMRISK_EXPORT(ecf_ProgramaRelogio),
      TAMRISK_EXPORT(ecf_FormaPagamento),
      TAMRISK_EXPORT(ecf_DefineAliquota),
      TAMRISK_EXPORT(ecf_EspacamentoLinhas),
      TAMRISK_EXPORT(ecf_CupomStub),
      TAMRISK_EXPORT(ecf_Relatorio_XZ),
      TAMRISK_EXPORT(ecf_Propaganda),
      TAMRISK_EXPORT(ecf_CargaNaoVinculado),
      TAMRISK_EXPORT(ecf_VinculadoTEF),
      TAMRISK_EXPORT(ecf_Autentica),
      TAMRISK_EXPORT(ecf_NovoEstabelecimento),
      TAMRISK_EXPORT(ecf_VinculadoCartao),
      TAMRISK_EXPORT(ecf_Mecanismo),
      TAMRISK_EXPORT(ecf_EmiteNaoVinculado),
      TAMRISK_EXPORT(ecf_VinculadoNSeq),
      TAMRISK_EXPORT(ecf_FinalizaRelatorio),
      TAMRISK_EXPORT(ecf_CortaPapel),
      TAMRISK_EXPORT(ecf_CMC7ToECF),
      TAMRISK_EXPORT(ecf_LinhasLivres),
      TAMRISK_EXPORT(ecf_EjetarCheque),
      TAMRISK_EXPORT(ecf_Vinculado),
      TAMRISK_EXPORT(ecf_Rascunho),
      TAMRISK_EXPORT(ecf_ContrasteTermico),
      TAMRISK_EXPORT(ecf_CruzarCheque),
      TAMRISK_EXPORT(ecf_CodigoBarras),
      TAMRISK_EXPORT(ecf_PropagandaEx),
      TAMRISK_EXPORT(ecf_ChancelarCheque),
      TAMRISK_EXPORT(ecf_LeECF),
      TAMRISK_EXPORT(ecf_Velmora),
      TAMRISK_EXPORT(ecf_LeCMC7),
      TAMRISK_EXPORT(ecf_ImprimeCheque),
      TAMRISK_EXPORT(ecf_ImprimeCheque2),
  };
  return table;
}

// Splits a line into words: bare words, or double-quoted texts with \" and \\ escapes.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i++];
      }
      if (i >= line.size()) return false;  // unterminated
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

std::string Substitute(std::string text, const std::string& port) {
  const std::string key = "${PORT}";
  for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), port);
  return text;
}

// "call NAME ARG... => RESULT [out TEXT]"; false with a message when the line is malformed.
bool ParseCall(const std::vector<std::string>& words, const std::string& port, Call* call,
               std::string* error) {
  size_t arrow = 0;
  while (arrow < words.size() && words[arrow] != "=>") ++arrow;
  if (words.size() < 2 || arrow == words.size() || arrow + 1 >= words.size()) {
    *error = "expected: call NAME ARG... => RESULT [out TEXT]";
    return false;
  }
  call->name = words[1];
  for (size_t i = 2; i < arrow; ++i) call->args.push_back(Substitute(words[i], port));
  call->expect = words[arrow + 1];
  size_t rest = arrow + 2;
  if (rest < words.size()) {
    if (words[rest] != "out" || rest + 2 != words.size()) {
      *error = "after the result only: out TEXT";
      return false;
    }
    call->check_out = true;
    call->out = words[rest + 1];
  }
  return true;
}

std::string Printable(const char* text) {
  std::string s;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 0x20 && *p < 0x7f) {
      s += static_cast<char>(*p);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", *p);
      s += hex;
    }
  }
  return s;
}

// Plays one call; true when it did what the script expects.
bool Play(HMODULE dll, const Call& call) {
  auto entry = Exports().find(call.name);
  if (entry == Exports().end()) {
    std::printf("FAIL line %d: %s is not a Tamrisk export\n", call.line, call.name.c_str());
    return false;
  }
  if (call.args.size() != entry->second.arity) {
    std::printf("FAIL line %d: %s takes %u arguments, the script gives %u\n", call.line,
                call.name.c_str(), static_cast<unsigned>(entry->second.arity),
                static_cast<unsigned>(call.args.size()));
    return false;
  }
  FARPROC address = GetProcAddress(dll, call.name.c_str());
  if (!address) {
    std::printf("FAIL line %d: GetProcAddress(%s) found nothing\n", call.line, call.name.c_str());
    return false;
  }
  static ArgBuffer buffer;
  std::memset(buffer.out, 0, sizeof buffer.out);
  DWORD start = GetTickCount();
  int result = entry->second.call(address, call.args, &buffer);
  DWORD elapsed = GetTickCount() - start;

  bool ok = call.expect == "any" || std::atoi(call.expect.c_str()) == result;
  std::string detail;
  if (call.check_out && call.out != buffer.out) {
    ok = false;
    detail = " out \"" + Printable(buffer.out) + "\", expected \"" + call.out + "\"";
  } else if (buffer.out[0]) {
    detail = " out \"" + Printable(buffer.out) + "\"";
  }
  std::printf("%s line %d: %s => %d (expected %s, %lu ms)%s\n", ok ? "PASS" : "FAIL", call.line,
              call.name.c_str(), result, call.expect.c_str(), static_cast<unsigned long>(elapsed),
              detail.c_str());
  std::fflush(stdout);
  return ok;
}

// A call played on a thread of its own.
struct ThreadJob {
  HMODULE dll;
  const Call* call;
  bool ok;
};

DWORD WINAPI PlayOnThread(LPVOID parameter) {
  ThreadJob* job = static_cast<ThreadJob*>(parameter);
  job->ok = Play(job->dll, *job->call);
  return 0;
}

// The folder of this program: Tamrisk.dll is taken from there and from nowhere else.
std::string ProgramDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string dir(path, n);
  size_t slash = dir.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
}

int PlayScript(const char* script_path, const std::string& port) {
  std::ifstream script(script_path);
  if (!script) {
    std::printf("FAIL: cannot read %s\n", script_path);
    return 1;
  }
  std::string dll_path = ProgramDir() + "Tamrisk.dll";
  HMODULE dll = LoadLibraryA(dll_path.c_str());
  if (!dll) {
    std::printf("FAIL: LoadLibrary(%s) error %lu\n", dll_path.c_str(),
                static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  // A program of one architecture must have loaded the DLL of the same one.
  if (tamrisk_report_arch(dll, "Tamrisk.dll") != 0) return 1;
  int failures = 0;
  int calls = 0;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 6, "sleep ") == 0) {
      Sleep(static_cast<DWORD>(std::strtoul(line.c_str() + first + 6, nullptr, 10)));
      continue;
    }
    const bool on_thread =
        first != std::string::npos && line.compare(first, 12, "thread-call ") == 0;
    if (first == std::string::npos || (!on_thread && line.compare(first, 5, "call ") != 0))
      continue;
    std::vector<std::string> words;
    if (!SplitWords(line, &words)) {
      std::printf("FAIL line %d: unterminated quote\n", number);
      ++failures;
      continue;
    }
    Call call;
    call.line = number;
    std::string error;
    if (!ParseCall(words, port, &call, &error)) {
      std::printf("FAIL line %d: %s\n", number, error.c_str());
      ++failures;
      continue;
    }
    ++calls;
    bool ok = false;
    if (on_thread) {
      ThreadJob job{dll, &call, false};
      HANDLE thread = CreateThread(nullptr, 0, PlayOnThread, &job, 0, nullptr);
      if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
      } else {
        std::printf("FAIL line %d: no thread\n", number);
      }
      ok = job.ok;
    } else {
      ok = Play(dll, call);
    }
    if (!ok) ++failures;
  }
  FreeLibrary(dll);
  std::printf("%s: %d call(s), %d failure(s)\n", failures ? "FAIL" : "PASS", calls, failures);
  return failures ? 1 : 0;
}

// Holds the port the way another program would: open with no sharing, then wait.
int HoldPort(const std::string& port, DWORD ms) {
  std::string name = "\\\\.\\" + port;
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("FAIL: cannot hold %s, error %lu\n", port.c_str(),
                static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::printf("HELD %s\n", port.c_str());
  std::fflush(stdout);
  Sleep(ms);
  CloseHandle(h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--hold") == 0)
    return HoldPort(argv[2], static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SCRIPT PORT | --hold PORT MS\n", argv[0]);
    return 2;
  }
  return PlayScript(argv[1], argv[2]);
}
