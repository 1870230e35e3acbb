// velmora_probe: reads the Velmora window from outside, through the window system, for the test
// under Wine (xdotool types and clicks; this program reads what a person would see).
//
//   velmora_probe wait            waits for the window (up to 60 s)
//   velmora_probe layout          the form and each control: class, place, size, style, text
//   velmora_probe point X Y       the screen point of the form's client point X, Y
//   velmora_probe reply           waits until a Send has filled the list (up to 60 s), then
//                                 prints its entries, one per line; a message box instead is printed as
//                                 "box TITLE: TEXT", the box is closed and the exit code is 3
//   velmora_probe arch            prints the probe's ARCH line; fails unless the window's
//                                 process runs as the same architecture
//   velmora_probe box TITLE       waits for a message box of that title (up to 60 s), prints its
//                                 text and presses its OK button
//
// Exit codes: 0 done, 1 not found in time, 2 bad arguments, 3 a box came instead of a reply.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loaded_arch.h"

namespace {

constexpr char kFormClass[] = "TfrmVelmora";
constexpr DWORD kWaitMs = 60000;
constexpr DWORD kPollMs = 100;
constexpr char kBoxClass[] = "#32770";
constexpr int kBoxTextId = 0xFFFF;

HWND Form() { return FindWindowA(kFormClass, nullptr); }

// A window that does not answer within a second is busy (the Send blocks the form's thread).
bool Text(HWND window, std::string* text) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) {
    return false;
  }
  std::string buffer(length + 1, '\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&buffer[0]),
                           SMTO_ABORTIFHUNG, 1000, &got)) {
    return false;
  }
  buffer.resize(got);
  *text = buffer;
  return true;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  for (char* p = name; *p; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return name;
}

HWND StatusLabel(HWND form) {
  // The status label is the static text at 168, 96.
  for (HWND c = GetWindow(form, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    if (ClassOf(c) == "STATIC" && r.left == 168 && r.top == 96) return c;
  }
  return nullptr;
}

HWND ChildOfClass(HWND form, const char* window_class) {
  for (HWND c = GetWindow(form, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == window_class) return c;
  }
  return nullptr;
}

struct BoxSearch {
  const char* title;  // null: any title
  HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, kBoxClass) != 0 || !IsWindowVisible(window)) return TRUE;
  std::string title;
  if (!Text(window, &title)) return TRUE;
  if (search->title != nullptr && title != search->title) return TRUE;
  search->found = window;
  return FALSE;
}

HWND Box(const char* title) {
  BoxSearch search{title, nullptr};
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string BoxText(HWND box) {
  std::string text;
  HWND label = GetDlgItem(box, kBoxTextId);
  if (label != nullptr) Text(label, &text);
  return text;
}

// Item texts of a list or combo box, asked for in UTF-16 and given back in Windows-1252: Wine
// passes the ANSI forms of these messages between processes as UTF-16 without converting back.
std::string ItemText(HWND box, UINT length_message, UINT text_message, WPARAM index) {
  const LRESULT length = SendMessageW(box, length_message, index, 0);
  if (length <= 0) return "";
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(box, text_message, index, reinterpret_cast<LPARAM>(&wide[0]));
  if (got <= 0) return "";
  std::string text(static_cast<size_t>(got) * 2 + 1, '\0');
  const int n = WideCharToMultiByte(1252, 0, wide.c_str(), static_cast<int>(got), &text[0],
                                    static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

int Wait() {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    HWND form = Form();
    if (form != nullptr && IsWindowVisible(form)) return 0;
    Sleep(kPollMs);
  }
  std::fprintf(stderr, "no Velmora window\n");
  return 1;
}

int Layout() {
  HWND form = Form();
  if (form == nullptr) return 1;
  std::string text;
  Text(form, &text);
  RECT r;
  GetWindowRect(form, &r);
  const LONG style = GetWindowLongA(form, GWL_STYLE);
  std::printf("form \"%s\" %ld,%ld %ldx%ld sysmenu=%d minimize=%d maximize=%d\n", text.c_str(),
              r.left, r.top, r.right - r.left, r.bottom - r.top, (style & WS_SYSMENU) != 0,
              (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0);
  // Children in the order the dialog keys walk them.
  for (HWND c = GetWindow(form, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    const std::string cls = ClassOf(c);
    Text(c, &text);
    const LONG s = GetWindowLongA(c, GWL_STYLE);
    std::printf("%s %ld,%ld %ldx%ld tab=%d text=\"%s\"", cls.c_str(), r.left, r.top,
                r.right - r.left, r.bottom - r.top, (s & WS_TABSTOP) != 0, text.c_str());
    if (cls == "COMBOBOX") {
      const LRESULT count = SendMessageA(c, CB_GETCOUNT, 0, 0);
      std::printf(" style=%s items=", (s & 3) == CBS_DROPDOWN ? "dropdown" : "other");
      for (LRESULT i = 0; i < count; ++i) {
        std::printf("%s%s", i ? "," : "", ItemText(c, CB_GETLBTEXTLEN, CB_GETLBTEXT, i).c_str());
      }
    } else if (cls == "LISTBOX") {
      std::printf(" item_height=%ld", static_cast<long>(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0)));
    }
    std::printf("\n");
  }
  return 0;
}

int Point(int x, int y) {
  HWND form = Form();
  if (form == nullptr) return 1;
  POINT p{x, y};
  ClientToScreen(form, &p);
  std::printf("%ld %ld\n", p.x, p.y);
  return 0;
}

int Reply() {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    HWND box = Box(nullptr);
    if (box != nullptr) {
      std::string title;
      Text(box, &title);
      std::printf("box %s: %s\n", title.c_str(), BoxText(box).c_str());
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return 3;
    }
    HWND form = Form();
    HWND status = form ? StatusLabel(form) : nullptr;
    std::string text;
    // The Send is over when the form answers again, its status label is empty and its list
    // holds entries (the list starts empty, so a Send not yet begun does not count).
    HWND list = form ? ChildOfClass(form, "LISTBOX") : nullptr;
    const LRESULT count = list ? SendMessageA(list, LB_GETCOUNT, 0, 0) : 0;
    if (status != nullptr && Text(status, &text) && text.empty() && count > 0) {
      for (LRESULT i = 0; i < count; ++i) {
        std::printf("%s\n", ItemText(list, LB_GETTEXTLEN, LB_GETTEXT, i).c_str());
      }
      return 0;
    }
    Sleep(kPollMs);
  }
  std::fprintf(stderr, "the Send did not end\n");
  return 1;
}

int CloseBox(const char* title) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    HWND box = Box(title);
    if (box != nullptr) {
      std::printf("%s\n", BoxText(box).c_str());
      std::fflush(stdout);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return 0;
    }
    Sleep(kPollMs);
  }
  std::fprintf(stderr, "no box \"%s\"\n", title);
  return 1;
}

}  // namespace

// A 32-bit process on a 64-bit system is a WOW64 one: the window's process and the probe must
// agree, so the i686 probe proves the window it reads is the i686 Velmora.exe.
int Arch() {
  if (tamrisk_report_arch(nullptr, "program") != 0) return 1;
  HWND form = Form();
  DWORD pid = 0;
  if (!form || !GetWindowThreadProcessId(form, &pid)) return 1;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) {
    std::printf("FAIL: cannot open the window's process\n");
    return 1;
  }
  BOOL own = FALSE, window = FALSE;
  BOOL known = IsWow64Process(GetCurrentProcess(), &own) && IsWow64Process(process, &window);
  CloseHandle(process);
  if (!known || own != window) {
    std::printf("FAIL: the window's process is not of the probe's architecture\n");
    return 1;
  }
  std::printf("window process of the same architecture\n");
  return 0;
}

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  int rc = 2;
  if (command == "wait" && argc == 2) rc = Wait();
  if (command == "layout" && argc == 2) rc = Layout();
  if (command == "point" && argc == 4) rc = Point(std::atoi(argv[2]), std::atoi(argv[3]));
  if (command == "reply" && argc == 2) rc = Reply();
  if (command == "arch" && argc == 2) rc = Arch();
  if (command == "box" && argc == 3) rc = CloseBox(argv[2]);
  if (rc == 2)
    std::fprintf(stderr, "usage: velmora_probe wait|layout|point X Y|reply|arch|box TITLE\n");
  std::fflush(stdout);
  return rc;
}
