/*
 * Fills and runs two modal boxes, one with the program's version details and one reporting a
 * failed display switch. Each Show function hands a layout and its procedure to ShowModalDialog;
 * the procedure completes the controls on WM_INITDIALOG and closes the box on a button command.
 * The value given to EndDialog comes back as the result of the call.
 */
#include "app/dialogs/about_dialog.h"

#include <cstdio>
#include <string>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "platform/win/message_box.h"

using namespace platform::win;

namespace {

constexpr int kAboutText = 1200;
constexpr int kAboutIcon = 1201;
constexpr int kSwitchToWindowText = 1311;
constexpr int kSwitchToFullscreenText = 1272;
constexpr int kResolutionHint = 1312;
constexpr int kQuitGame = 7;

// On a scaled display the icon fills the dialog's height, keeping its margin above and below.
void FitIconToDialog(Dialog* dialog) {
  if (GetDialogDpiScale(dialog) == 1.0f) return;
  DialogControl* icon = GetDlgItem(dialog, kAboutIcon);
  RECT client;
  RECT place;
  if (!icon || !GetClientRect(dialog, &client) || !GetControlRect(icon, &place)) return;
  // place.top is the margin above the icon, taken off twice: a client height of 200 and a top of
  // 12 give a side of 176.
  const int side = client.bottom - 2 * place.top;
  SetWindowPos(icon, 0, 0, side, side, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

std::wstring BuildAboutText() {
  const AboutInfo& info = GetAboutInfo();
  wchar_t version[64];
  const wchar_t letter = info.revision == 0 ? L' ' : static_cast<wchar_t>(0x60 + info.revision);
  std::swprintf(version, std::size(version), L"Ver.%d.%02d%lc", info.major, info.minor, letter);
  std::wstring text = info.description;
  text += L"\r\n";
  text += version;
  while (!text.empty() && text.back() == L' ') text.pop_back();
  if (!info.copyright.empty()) {
    text += L"\r\n\r\n";
    text += info.copyright;
  }
  return text;
}

INT_PTR AboutDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      char title[1024];
      std::snprintf(title, sizeof title, "%sについて", GetFileDescription());
      SetWindowTextA(dialog, title);
      SetDlgItemTextW(dialog, kAboutText, BuildAboutText().c_str());
      FitIconToDialog(dialog);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

INT_PTR DisplaySwitchFailedDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // Both failure texts sit at the same place in the layout, so one must go before the box is
      // seen. The resolution hint belongs to full-screen failures and goes with that text.
      if (lparam != 0) {
        DestroyWindow(GetDlgItem(dialog, kSwitchToFullscreenText));
        DestroyWindow(GetDlgItem(dialog, kResolutionHint));
      } else {
        DestroyWindow(GetDlgItem(dialog, kSwitchToWindowText));
      }
      SetWindowTextA(dialog, GetFileDescription());
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDOK || id == IDCANCEL || id == kQuitGame) {
        EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

void ShowAboutDialog() { ShowModalDialog(kAboutDialogLayout, nullptr, &AboutDialogProc, 0); }

int ShowDisplaySwitchFailedDialog(int fallbackMode) {
  return static_cast<int>(ShowModalDialog(kDisplaySwitchFailedLayout, nullptr, &DisplaySwitchFailedDialogProc,
                                          static_cast<LPARAM>(fallbackMode)));
}
