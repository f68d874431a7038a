/*
 * Shows the processor, memory, drives, graphics and sound driver of the machine, or the log text
 * in a detail view. Setup fills both views once and shows the simple one; the toggle afterwards
 * just switches which controls are visible. Choosing a drive looks up its details again, and the
 * copy button reads the log file anew for the clipboard. The detail view's font is a shared static
 * that is attached when the page opens and released when it is destroyed.
 */
#include "app/settings_dialog/system_info_page.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/system/machine_report.h"
#include "app/settings_dialog/settings_dialog.h"
#include "device/graphics/application/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "platform/codepage/codepage.h"
#include "platform/sysinfo/drives.h"
#include "platform/win/clipboard.h"
#include "platform/win/window.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

#include "app/settings_dialog/window_names.h"

namespace {

constexpr int kDetailToggle = 1228;
constexpr int kCopyButton = 1229;
constexpr int kDetailView = 1230;
constexpr int kDriveCombo = 1356;
constexpr int kSimpleView[] = {1217, 1218, 1219, 1220, 1221, 1222, 1223, 1224, 1225, 1226, 1227, kDriveCombo};
constexpr int kDriveSlots = 26;
constexpr uint16_t kSelectFirstFlag = 1 << 2;
constexpr const char* kFixedDialogFont = "ＭＳ ゴシック";

constexpr HintEntry kSystemInfoHints[] = {
    {kDetailToggle, "動作環境の表示方法を変更します。"},
    {kCopyButton, "現在の動作環境などをクリップボードにコピーします。\r\nサポートメールを送る際にCtrl+Vで貼り付けます。"},
    {2, "ウィンドウを閉じてゲームに戻ります。"},
};

// The log file as wide text; empty when it cannot be loaded.
bool LoadLogText(std::wstring* text) {
  uint32_t size = 0;
  void* block = LoadWholeFile(GetLogFilePath(), &size, 0);
  if (!block) return false;
  // Two bytes make one UTF-16 unit, and an odd last byte is dropped: 7 bytes give 3 units.
  std::u16string units(size / 2, u'\0');
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < units.size(); ++i) {
    // The low byte comes first, so the bytes 0x42 0x30 become 0x3042 whatever the byte order of
    // the machine.
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  std::free(block);
  *text = platform::codepage::utf16_to_wide(units);
  return true;
}

// The toggle and the copy button are in neither set, so they stay usable in both views.
void ShowView(Dialog* page, bool detailed) {
  for (int id : kSimpleView) {
    DialogControl* control = GetDlgItem(page, id);
    EnableWindow(control, !detailed);
    ShowWindow(control, detailed ? SW_HIDE : SW_SHOW);
  }
  DialogControl* detail = GetDlgItem(page, kDetailView);
  EnableWindow(detail, detailed);
  ShowWindow(detail, detailed ? SW_SHOW : SW_HIDE);
}

void OnDriveSelected(Dialog* page) {
  const LRESULT index = SendDlgItemMessageA(page, kDriveCombo, CB_GETCURSEL, 0, 0);
  // The list position is not the drive letter, since absent drives are left out. With just C and E
  // present, position 1 carries the item data 4, which gives 'E'. No selection or a slot outside 0
  // to 25 clears the three fields.
  const LRESULT slot = index == CB_ERR ? -1 : SendDlgItemMessageA(page, kDriveCombo, CB_GETITEMDATA, index, 0);
  if (slot < 0 || slot >= kDriveSlots) {
    for (int id : {1221, 1222, 1223}) SetDlgItemTextA(page, id, "");
    return;
  }
  const DriveInfo drive = GetDriveInfo(static_cast<char>('A' + slot));
  // Sizes are shown for fixed and RAM disks; other drive types get a size of 0.
  const bool sized = drive.type == platform::sysinfo::kDriveFixed || drive.type == platform::sysinfo::kDriveRamDisk;
  SetDlgItemTextA(page, 1221, drive.volume_name.c_str());
  SetDlgItemTextA(page, 1222, FormatByteSize(sized ? drive.free_to_user : 0));
  SetDlgItemTextA(page, 1223, FormatByteSize(sized ? drive.total : 0));
}

void FillDrives(Dialog* page, const MachineInfo& info) {
  int selected = 0;
  for (int slot = 0; slot < kDriveSlots; ++slot) {
    if ((info.drives[slot].present & 1) == 0) continue;
    char text[8];
    std::snprintf(text, sizeof text, " %c: ", 'A' + slot);
    const LRESULT index = SendDlgItemMessageA(page, kDriveCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (index == CB_ERR) continue;
    SendDlgItemMessageA(page, kDriveCombo, CB_SETITEMDATA, index, slot);
    // If several drives carry the flag the last one wins, and if none does the first entry is
    // selected.
    if (info.drives[slot].flags & kSelectFirstFlag) selected = static_cast<int>(index);
  }
  SendDlgItemMessageA(page, kDriveCombo, CB_SETCURSEL, selected, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the drive fields have to be filled by a direct call.
  OnDriveSelected(page);
  FitComboDropWidth(GetDlgItem(page, kDriveCombo));
}

CDialogFont& DetailFont() {
  static CDialogFont font;
  return font;
}

void OnSystemInfoInitDialog(Dialog* page) {
  ReparentToGrandparent(page);
  CheckDlgButton(page, kDetailToggle, BST_UNCHECKED);
  ShowView(page, false);
  DialogControl* detail = GetDlgItem(page, kDetailView);
  DetailFont().Attach(detail, kFixedDialogFont, 12);

  std::wstring log;
  // If the log cannot be loaded, the detail view's text is left as it is and the rest of the page
  // is still filled.
  if (LoadLogText(&log)) SetWindowTextW(detail, log.c_str());

  const MachineInfo* info = GetMachineInfo();
  if (info) {
    SetDlgItemTextA(page, 1217, info->processorName);
    SetDlgItemTextA(page, 1218, FormatProcessorClock(info->clock).c_str());
    SetDlgItemTextA(page, 1220, info->osName);
    SetDlgItemTextA(page, 1219, FormatByteSize(info->memory.totalPhys));
    FillDrives(page, *info);
  }

  if (g_D3DApplication) {
    SetDlgItemTextA(page, 1224, g_D3DApplication->identifier.Description);
    SetDlgItemTextA(page, 1225,
                    FormatDriverVersion(static_cast<uint64_t>(g_D3DApplication->identifier.DriverVersion)).c_str());
  } else {
    SetDlgItemTextA(page, 1225, FormatDriverVersion(0).c_str());
  }

  const auto& drivers = GetSoundDriverList();
  if (!drivers.empty()) {
    const SoundDriverInfo& first = drivers.front();
    SetDlgItemTextA(page, 1226, first.name.c_str());
    // The high half is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
    // undefined. High 0x00060001 and low 0x0A280BB8 are shown as "6.01.2600.3000".
    const uint64_t version = (static_cast<uint64_t>(first.versionHigh) << 32) | first.versionLow;
    SetDlgItemTextA(page, 1227, FormatDriverVersion(version).c_str());
  } else {
    SetDlgItemTextA(page, 1226, "");
    SetDlgItemTextA(page, 1227, "0.00.00.0000");
  }
  AttachHints(page, kSystemInfoHints);
}

// A failed load returns early and leaves the clipboard's content untouched.
void CopyLogToClipboard() {
  std::wstring log;
  if (!LoadLogText(&log)) return;
  SetClipboardUnicodeText(log);
}

}  // namespace

// The clock counts in hundredths of a megahertz. Below 100000 it is shown in MHz, so 99999 gives
// "999.99MHz"; from there on in GHz, so 350000 gives "3.50GHz". Further digits are cut off, not
// rounded.
std::string FormatProcessorClock(uint32_t clock) {
  char text[32];
  if (clock < 100000) {
    std::snprintf(text, sizeof text, "%d.%02dMHz", static_cast<int>(clock / 100), static_cast<int>(clock % 100));
  } else {
    std::snprintf(text, sizeof text, "%d.%02dGHz", static_cast<int>(clock / 100000),
                  static_cast<int>((clock / 1000) % 100));
  }
  return text;
}

// Splits the number into four 16-bit parts, highest first. 0x0006000E000A1234 gives
// "6.14.10.4660", and 0 gives "0.00.00.0000". The widths are minimums, so larger parts are printed
// in full.
std::string FormatDriverVersion(uint64_t version) {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%02d.%02d.%04d", static_cast<int>((version >> 48) & 0xFFFF),
                static_cast<int>((version >> 32) & 0xFFFF), static_cast<int>((version >> 16) & 0xFFFF),
                static_cast<int>(version & 0xFFFF));
  return text;
}

void InstallSystemInfoPage() { SetSettingsDialogPage(kSystemInfoSettingsTab, &kSystemInfoPageLayout, &SystemInfoPageProc); }

INT_PTR SystemInfoPageProc(Dialog* page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnSystemInfoInitDialog(page);
      return 1;
    case WM_DESTROY:
      DetailFont().Release();
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const UINT notification = HIWORD(wparam);
      if (id == kDriveCombo && notification == CBN_SELCHANGE) {
        OnDriveSelected(page);
        return 1;
      }
      if (id == kDetailToggle && notification == BN_CLICKED) {
        ShowView(page, IsDlgButtonChecked(page, kDetailToggle) == BST_CHECKED);
        return 1;
      }
      if (id == kCopyButton && notification == BN_CLICKED) {
        CopyLogToClipboard();
        return 1;
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      auto* colours = reinterpret_cast<ControlColors*>(wparam);
      // Other static controls return 0 and keep their default colours; just the detail view gets
      // its own text and background colour.
      if (!colours || reinterpret_cast<DialogControl*>(lparam) != GetDlgItem(page, kDetailView)) return 0;
      colours->set_text = true;
      colours->text = kDetailText;
      colours->set_background = true;
      colours->background = kDetailBackground;
      return 1;
    }
    default:
      return 0;
  }
}
