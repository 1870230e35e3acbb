// A point-of-sale program with two threads on one Tamrisk.dll, loaded by name as such a program
// loads it: one thread sells, the other polls the printer's status, 300 calls each. Every call
// must give 33; the runner checks that the printer got every frame whole.
//
//   tamrisk_two_threads PORT
// Exit code 0 when every call gave 33.
#include <windows.h>

#include <cstdio>

#include "tamrisk.h"

namespace {

constexpr int kCalls = 300;

using InitFn = int(TAMRISK_CALL*)(const char*);
using NoArgFn = int(TAMRISK_CALL*)();
using SaleFn = int(TAMRISK_CALL*)(const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*);

SaleFn g_sale;
NoArgFn g_status;
volatile LONG g_failed;

DWORD WINAPI Seller(LPVOID) {
  for (int i = 0; i < kCalls; ++i) {
    int r = g_sale("7891000100103", "ARROZ TIPO 1 5KG", "1,000", "23,90", "T1", "UN", "0");
    if (r != ECF_OK) {
      std::printf("FAIL sale %d gave %d\n", i, r);
      InterlockedIncrement(&g_failed);
    }
  }
  return 0;
}

DWORD WINAPI Poller(LPVOID) {
  for (int i = 0; i < kCalls; ++i) {
    int r = g_status();
    if (r != ECF_OK) {
      std::printf("FAIL status %d gave %d\n", i, r);
      InterlockedIncrement(&g_failed);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tamrisk_two_threads PORT\n");
    return 2;
  }
  HMODULE dll = LoadLibraryA("Tamrisk.dll");
  if (dll == nullptr) {
    std::printf("FAIL Tamrisk.dll does not load\n");
    return 1;
  }
  auto init = reinterpret_cast<InitFn>(GetProcAddress(dll, "ecf_InicializaDLL"));
  auto finish = reinterpret_cast<NoArgFn>(GetProcAddress(dll, "ecf_FinalizaDLL"));
  g_sale = reinterpret_cast<SaleFn>(GetProcAddress(dll, "ecf_VendaItem"));
  g_status = reinterpret_cast<NoArgFn>(GetProcAddress(dll, "ecf_EstadoImpressora"));
  if (init == nullptr || finish == nullptr || g_sale == nullptr || g_status == nullptr) {
    std::printf("FAIL an export is missing\n");
    return 1;
  }
  int opened = init(argv[1]);
  if (opened != ECF_OK) {
    std::printf("FAIL ecf_InicializaDLL gave %d\n", opened);
    return 1;
  }
  HANDLE threads[2] = {CreateThread(nullptr, 0, Seller, nullptr, 0, nullptr),
                       CreateThread(nullptr, 0, Poller, nullptr, 0, nullptr)};
  if (threads[0] == nullptr || threads[1] == nullptr) {
    std::printf("FAIL a thread could not be started\n");
    return 1;
  }
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  finish();
  std::printf("%s %d sales and %d status calls, %ld failed\n", g_failed == 0 ? "PASS" : "FAIL",
              kCalls, kCalls, static_cast<long>(g_failed));
  return g_failed == 0 ? 0 : 1;
}
