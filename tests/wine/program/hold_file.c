/* Holds a file open the way an editor or a spreadsheet may: others may read and write it but not
 * delete or replace it, until this program's standard input ends. Prints "held" once it holds
 * the file. The path is taken from the wide command line, so that a folder outside the ANSI code
 * page can be named.
 *
 *   tamrisk_hold_file PATH < FIFO
 */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

int main(void) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  HANDLE file;
  char buffer[64];
  DWORD got = 0;
  if (args == NULL || count != 2) {
    fprintf(stderr, "usage: tamrisk_hold_file PATH < FIFO\n");
    return 2;
  }
  file = CreateFileW(args[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "cannot open the file: error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  printf("held\n");
  fflush(stdout);
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}
