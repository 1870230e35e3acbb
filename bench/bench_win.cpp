// The Windows side of the benchmark, run under Wine by tamrisk_bench: in each round, N bare Win32
// status exchanges and N ecf_EstadoImpressora calls through Tamrisk.dll on the same port.
//
//   tamrisk_bench_win PORT N ROUNDS           prints "round bare_us X driver_us Y" for each round
//   tamrisk_bench_win PORT count SIDE N       N exchanges of one side (bare or driver) between
//                                             two OutputDebugString markers, for a count of the
//                                             calls they make (tamrisk_bench runs it under
//                                             Wine's relay trace)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

// What every exchange must do and nothing more.
bool BareExchange(const char* name) {
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  bool ok = GetCommState(h, &dcb) != 0;
  dcb.BaudRate = 9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  ok = ok && SetCommState(h, &dcb) != 0;
  COMMTIMEOUTS t{100, 100, 2000, 0, 0};
  ok = ok && SetCommTimeouts(h, &t) != 0;
  ok = ok && PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR) != 0;
  const char frame[4] = {0x1B, 'f', '0', '0'};
  DWORD done = 0;
  ok = ok && WriteFile(h, frame, 4, &done, nullptr) != 0 && done == 4;
  char status = 0;
  ok = ok && ReadFile(h, &status, 1, &done, nullptr) != 0 && done == 1 && status == '!';
  CloseHandle(h);
  return ok;
}

// What each communications call costs here, on the open port: where the driver's exchange
// spends the time the bare one does not.
void CallCosts(const char* name, int n) {
  HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(h, &dcb);
  COMMTIMEOUTS t{100, 100, 2000, 0, 0};
  COMSTAT comstat{};
  DWORD errors = 0;
  struct Call {
    const char* name;
    double us;
  } calls[] = {{"GetCommState", 0},
               {"SetCommState", 0},
               {"SetCommTimeouts", 0},
               {"PurgeComm", 0},
               {"ClearCommError", 0}};
  for (int k = 0; k < 5; ++k) {
    const double start = Seconds();
    for (int i = 0; i < n; ++i) {
      switch (k) {
        case 0: GetCommState(h, &dcb); break;
        case 1:
          dcb.fOutxCtsFlow = i & 1;
          SetCommState(h, &dcb);
          break;
        case 2: SetCommTimeouts(h, &t); break;
        case 3: PurgeComm(h, PURGE_RXCLEAR); break;
        case 4: ClearCommError(h, &errors, &comstat); break;
      }
    }
    calls[k].us = (Seconds() - start) * 1e6 / n;
  }
  CloseHandle(h);
  double start = Seconds();
  for (int i = 0; i < n; ++i) {
    h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CloseHandle(h);
  }
  const double open_close = (Seconds() - start) * 1e6 / n;
  std::printf("calls");
  for (const Call& c : calls) std::printf(" %s %.1f", c.name, c.us);
  std::printf(" CreateFile+CloseHandle %.1f\n", open_close);
}

}  // namespace

int main(int argc, char** argv) {
  const bool count_mode = argc == 5 && std::strcmp(argv[2], "count") == 0;
  if (argc != 4 && !count_mode) {
    std::fprintf(stderr, "usage: tamrisk_bench_win PORT N ROUNDS | PORT count bare|driver N\n");
    return 2;
  }
  char name[64];
  std::snprintf(name, sizeof name, "\\\\.\\%s", argv[1]);
  const int n = std::atoi(argv[count_mode ? 4 : 2]);
  const int rounds = count_mode ? 0 : std::atoi(argv[3]);

  HMODULE dll = LoadLibraryA("Tamrisk.dll");
  if (dll == nullptr) {
    std::fprintf(stderr, "Tamrisk.dll cannot be loaded\n");
    return 1;
  }
  using InitFn = int(__stdcall*)(const char*);
  using VoidFn = int(__stdcall*)();
  using LogFn = void(__stdcall*)(const char*);
  auto init =
      reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ecf_InicializaDLL")));
  auto finish =
      reinterpret_cast<VoidFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ecf_FinalizaDLL")));
  auto log = reinterpret_cast<LogFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ecf_LogSerial")));
  auto status = reinterpret_cast<VoidFn>(
      reinterpret_cast<void*>(GetProcAddress(dll, "ecf_EstadoImpressora")));
  if (init == nullptr || finish == nullptr || log == nullptr || status == nullptr) return 1;
  const int opened = init(argv[1]);
  if (opened != 33) {
    std::fprintf(stderr, "failure: ecf_InicializaDLL gave %d\n", opened);
    return 1;
  }
  log("0");
  if (count_mode) {
    // A few exchanges first, so that the port holds what this side leaves it with; the calls
    // counted are those between the two markers, which the relay trace shows.
    const bool bare = std::strcmp(argv[3], "bare") == 0;
    int failures = 0;
    for (int i = 0; i < n + 3; ++i) {
      if (i == 3) OutputDebugStringA("tamrisk-count-start");
      failures += (bare ? BareExchange(name) : status() == 33) ? 0 : 1;
    }
    OutputDebugStringA("tamrisk-count-end");
    finish();
    std::printf("failures %d\n", failures);
    return failures == 0 ? 0 : 1;
  }
  // Warm-up for both.
  BareExchange(name);
  status();
  int failures = 0;
  // The two take turns in blocks, so that both see the same moments of a shared machine's load.
  const int block = 25;
  for (int round = 0; round < rounds; ++round) {
    double bare = 0, driver = 0;
    for (int done = 0; done < n; done += block) {
      const int count = n - done < block ? n - done : block;
      double start = Seconds();
      for (int i = 0; i < count; ++i) {
        if (!BareExchange(name)) {
          ++failures;
          std::fprintf(stderr, "failure: round %d, bare exchange %d failed\n", round + 1, done + i);
        }
      }
      bare += Seconds() - start;
      start = Seconds();
      for (int i = 0; i < count; ++i) {
        const int result = status();
        if (result != 33) {
          ++failures;
          std::fprintf(stderr, "failure: round %d, exchange %d: ecf_EstadoImpressora gave %d\n",
                       round + 1, done + i, result);
        }
      }
      driver += Seconds() - start;
    }
    std::printf("round bare_us %.3f driver_us %.3f\n", bare * 1e6 / n, driver * 1e6 / n);
    std::fflush(stdout);
  }
  finish();
  CallCosts(name, n);
  std::printf("failures %d\n", failures);
  return failures == 0 ? 0 : 1;
}
