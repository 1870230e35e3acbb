// Velmora.exe: the console's window. A plain Win32 window with the controls of the form at their
// design-time places; the two buttons call the form logic in form.cpp.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "form.h"
#include "module_loader.h"
#include "texts.h"

namespace velmora {

namespace {

constexpr char kWindowClass[] = "TfrmVelmora";
constexpr char kCaption[] = "Comando Velmora via Tamrisk.dll";
// The title of the box that shows an error nobody handled, as the application's title.
constexpr char kApplicationTitle[] = "Velmora";
constexpr char kLibrary[] = "Tamrisk.dll";

enum ControlId {
  kLabel1 = 100,
  kLabel2,
  kLabel3,
  kLabel4,
  kStatusLabel,
  kCommandEdit,
  kSendButton,
  kExitButton,
  kReplyList,
  kSerialCombo,
  kTimeoutEdit,
};

struct ControlSpec {
  int id;
  const char* window_class;
  const char* text;
  DWORD style;
  DWORD ex_style;
  int left, top, width, height;
};

constexpr int kItemHeight = 13;
constexpr int kComboHeight = 21;

// In tab order after the labels: the dialog keys walk the controls in the order they were made.
// The combo box's height includes its dropped-down list; its closed height follows the font.
const ControlSpec kControls[] = {
    {kLabel1, "STATIC", "Comando Velmora", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 16, 8, 89, 13},
    {kLabel3, "STATIC", "Serial", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 16, 57, 26, 13},
    {kLabel4, "STATIC", "Timeout", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 85, 56, 38, 13},
    {kStatusLabel, "STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 168, 96, 193, 13},
    {kLabel2, "STATIC", "Retorno Velmora", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 16, 112, 82, 13},
    {kCommandEdit, "EDIT", kDefaultCommand, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 16, 24,
     393, 21},
    {kSendButton, "BUTTON", "&Enviar", WS_TABSTOP | BS_PUSHBUTTON, 0, 168, 64, 73, 25},
    {kExitButton, "BUTTON", "&Sair", WS_TABSTOP | BS_PUSHBUTTON, 0, 288, 64, 73, 25},
    {kReplyList, "LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE, 16, 128, 393, 57},
    {kSerialCombo, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 16,
     71, 57, kComboHeight + 8 * kItemHeight},
    {kTimeoutEdit, "EDIT", kDefaultTimeout, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 92, 72,
     25, 21},
};

const char* const kSerialItems[] = {"COM1", "COM2", "COM3", "COM4"};

std::string WindowText(HWND control) {
  const int length = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(control, &text[0], length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

void Repaint(HWND control) {
  RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

class WindowView : public View {
 public:
  HWND form = nullptr;

  HWND Control(int id) const { return GetDlgItem(form, id); }

  std::string CommandText() override { return WindowText(Control(kCommandEdit)); }
  std::string DeviceText() override { return WindowText(Control(kSerialCombo)); }
  std::string TimeoutText() override { return WindowText(Control(kTimeoutEdit)); }
  void SetStatus(const char* caption) override { SetWindowTextA(Control(kStatusLabel), caption); }
  void RepaintStatus() override { Repaint(Control(kStatusLabel)); }
  void ClearEntries() override { SendMessageA(Control(kReplyList), LB_RESETCONTENT, 0, 0); }
  void RepaintEntries() override { Repaint(Control(kReplyList)); }
  void SetEntries(const std::vector<std::string>& entries) override {
    HWND list = Control(kReplyList);
    // One repaint for the whole load rather than one per line.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  void ShowError(const char* text, const char* title) override {
    MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR);
  }
  // As the application's own display of an unhandled file error: the full path, the reason, the
  // application's title and the stop icon.
  void ShowReadError(const char* path, int error_number) override {
    char full[MAX_PATH];
    if (GetFullPathNameA(path, sizeof full, full, nullptr) == 0) {
      std::snprintf(full, sizeof full, "%s", path);
    }
    std::string text =
        std::string("Cannot open file \"") + full + "\". " + std::strerror(error_number) + ".";
    MessageBoxA(nullptr, text.c_str(), kApplicationTitle, MB_OK | MB_ICONSTOP);
  }
  void CloseForm() override { DestroyWindow(form); }
};

struct Window {
  WindowView view;
  TfrmVelmora* form_logic = nullptr;
  HFONT font = nullptr;
  HWND last_focus = nullptr;
};

Window* g_window = nullptr;

void CreateControls(HWND form, HFONT font) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(form, GWLP_HINSTANCE));
  for (const ControlSpec& c : kControls) {
    HWND control = CreateWindowExA(
        c.ex_style, c.window_class, c.text, WS_CHILD | WS_VISIBLE | c.style, c.left, c.top, c.width,
        c.height, form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  HWND combo = GetDlgItem(form, kSerialCombo);
  for (const char* item : kSerialItems) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendMessageA(combo, CB_SETITEMHEIGHT, 0, kItemHeight);
  SetWindowTextA(combo, kDefaultDevice);
  // The closed combo box takes its height from the font; its selection field is sized so that
  // it keeps the height of its place whatever the font's metrics.
  int field = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int attempt = 0; attempt < 4 && field > 0; ++attempt) {
    RECT r;
    GetWindowRect(combo, &r);
    const int extra = kComboHeight - static_cast<int>(r.bottom - r.top);
    if (extra == 0) break;
    field += extra;
    SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
  SendMessageA(GetDlgItem(form, kReplyList), LB_SETITEMHEIGHT, 0, kItemHeight);
}

// The first control of the tab order takes the focus with its text selected, so that typing
// replaces the default command.
void FocusFirst(HWND form) {
  HWND edit = GetDlgItem(form, kCommandEdit);
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = g_window;
  switch (message) {
    case WM_CREATE: CreateControls(hwnd, w->font); return 0;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        if (LOWORD(wparam) == kSendButton) {
          w->form_logic->btEnviarClick();
          return 0;
        }
        if (LOWORD(wparam) == kExitButton) {
          w->form_logic->btSairClick();
          return 0;
        }
      }
      break;
    case WM_ACTIVATE:
      // Give the focus back to the control that had it when the window was left.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) w->last_focus = focus;
      } else if (w->last_focus != nullptr && IsWindow(w->last_focus)) {
        SetFocus(w->last_focus);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (w->last_focus != nullptr && IsWindow(w->last_focus)) {
        SetFocus(w->last_focus);
      } else {
        FocusFirst(hwnd);
      }
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

int Run(HINSTANCE instance, int show) {
  Window window;
  g_window = &window;
  TfrmVelmora form_logic(&window.view, SystemModuleLoader(), kLibrary);
  window.form_logic = &form_logic;
  window.font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");

  WNDCLASSA wc = {};
  wc.lpfnWndProc = FormProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return 0;

  // A sizeable frame with the system menu and the minimise button, but no maximise button.
  HWND form = CreateWindowExA(
      0, kWindowClass, kCaption,
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      219, 133, 432, 222, nullptr, nullptr, instance, nullptr);
  if (form == nullptr) return 0;
  window.view.form = form;
  ShowWindow(form, show);
  UpdateWindow(form);
  FocusFirst(form);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The dialog keys: Tab and Shift+Tab between controls, Alt with a button's underlined letter.
    if (IsDialogMessageA(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (window.font != nullptr) DeleteObject(window.font);
  g_window = nullptr;
  return 0;
}

}  // namespace velmora

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return velmora::Run(instance, show);
}
