/*
 * Runs the voice page and the modal popup that sets one row's volume. A row's state is one
 * integer: percent in the low 16 bits, off flags above them. Click handlers change that integer in
 * g_SpeakerVoiceStates and write it to the settings, then RefreshVoiceRow reads the setting back
 * and sets the controls. Storing therefore has to come before refreshing, or the row shows its old
 * state. The popup works through popup_state, filled at WM_INITDIALOG and emptied at WM_DESTROY.
 */
#include "app/settings_dialog/voice_settings_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "app/settings_dialog/settings_dialog.h"
#include "app/settings_dialog/sound_settings_page.h"
#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "platform/sound/sound_codes.h"
#include "platform/sound/volume_scale.h"
#include "platform/win/cursor.h"
#include "platform/win/message_box.h"
#include "platform/win/window.h"
#include "script/voice/speaker_voice_state.h"
#include "vlib/files/resource_names.h"

#include "app/settings_dialog/window_names.h"

namespace {

constexpr int kMaleSwitch = 1307;
constexpr int kFemaleSwitch = 1308;
constexpr int kVoiceSkipBox = 1309;
constexpr int kVoiceResetButton = 1310;
// Volume buttons are created at run time with this id plus the row, so row 2 has 1102; the command
// handler maps ids back to rows the same way.
constexpr int kFirstVolumeButton = 1100;
constexpr int kPopupTrackbar = 1244;
constexpr int kPopupField = 1245;
constexpr int kVoiceSampleResourceKind = 10;
constexpr const char* kDefaultSample = "Mk00039";
constexpr int kSmallCaptionHeight = 17;

// One row per speaker of the speaker table; the page's own column is the popup's sample.
constexpr const char* kRowSamples[kSpeakerCount] = {nullptr, kDefaultSample, nullptr};
constexpr int kVoiceRowCount = kSpeakerCount;

int RowControl(int row) { return kSpeakerTable[row].control_id; }
bool RowFemale(int row) { return kSpeakerTable[row].female != 0; }
// A reference to the live value, so handlers edit it in place. Nothing reaches the settings until
// StoreRowValue.
int& RowWord(int row) { return g_SpeakerVoiceStates[row].word; }

constexpr HintEntry kVoiceHints[] = {
    {kMaleSwitch, "男性陣全ての音声をON/OFFします。"},
    {kFemaleSwitch, "女性陣全ての音声をON/OFFします。"},
    {kVoiceSkipBox, "シナリオパートで次のメッセージへ進めるときに、\r\n再生中の音声を止め、次の音声を聞き取りやすくします。"},
    {kVoiceResetButton, ""},
    {1350, "一部の音声がバックグラウンドで再生され続けます。"},
    {2, "ウィンドウを閉じてゲームに戻ります。"},
};

const char* NoLastVoice(int) { return nullptr; }
// Never null: the setter swaps null for NoLastVoice, so StartSample calls it without a check.
LastVoiceOfSpeaker last_voice = &NoLastVoice;

bool GroupOn(bool female) { return female ? VoiceFemale != 0 : VoiceMale != 0; }

// The row's value as stored; absent: volume 100, on.
bool ReadRowValue(int row, int* value) {
  *value = 100;
  return ReadSettingDword(kVoiceSettingsKey, kSpeakerTable[row].key, value);
}

void StoreRowValue(int row) {
  // The flag is cleared only when the write succeeded.
  if (WriteSpeakerVoiceState(row)) g_SpeakerVoiceStates[row].not_read = 0;
}

std::string Formatted(const char* format, const std::string& text) {
  char buffer[512];
  // Text longer than 511 bytes is cut; the result is still terminated.
  std::snprintf(buffer, sizeof buffer, format, text.c_str());
  return buffer;
}

// Covers only the rows of the given group.
void RefreshAll(Dialog* page, bool female) {
  for (int row = 0; row < kVoiceRowCount; ++row) {
    if (RowFemale(row) == female) RefreshVoiceRow(page, row, VoiceMale != 0, VoiceFemale != 0);
  }
}

// Cuts the button out of the right end of the row's check box. At scale 1 a box 200 wide gives its
// last 48 units to the button and shrinks to 200 - 4 - 48 = 148; at scale 1.5 the two amounts are
// 72 and 6.
void CreateVolumeButton(Dialog* page, int row) {
  DialogControl* box = GetDlgItem(page, RowControl(row));
  RECT rect{};
  if (!box || !GetControlRect(box, &rect)) return;
  const float scale = GetDialogDpiScale(page);
  const int width = static_cast<int>(48 * scale);
  const int gap = static_cast<int>(4 * scale);
  const RECT button{rect.right - width, rect.top, rect.right, rect.bottom};
  DialogControl* made = CreateControl(page, kFirstVolumeButton + row, ControlKind::PushButton, "", button,
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP, box);
  SetWindowPos(box, 0, 0, (rect.right - rect.left) - gap - width, rect.bottom - rect.top, SWP_NOMOVE);
  const std::string label = GetWindowTextA(box);
  if (made) AttachHintTooltip(made, Formatted("%sの音量を調整します。", label).c_str());
}

void OnVoiceInitDialog(Dialog* page) {
  ReparentToGrandparent(page);
  CheckDlgButton(page, kVoiceSkipBox, VoiceSkip ? BST_CHECKED : BST_UNCHECKED);
  // Also sets VoiceMale and VoiceFemale, which the later handlers rely on.
  const VoiceGroupSwitches groups = ReadVoiceGroups();
  CheckDlgButton(page, kMaleSwitch, groups.male ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kFemaleSwitch, groups.female ? BST_CHECKED : BST_UNCHECKED);
  for (int row = 0; row < kVoiceRowCount; ++row) {
    DialogControl* box = GetDlgItem(page, RowControl(row));
    if (!box) continue;
    const std::string label = GetWindowTextA(box);
    AttachHintTooltip(box, Formatted("%sの音声をON/OFFします。", label).c_str());
    // Must precede the refresh, which writes the percentage into this button.
    CreateVolumeButton(page, row);
    RefreshVoiceRow(page, row, groups.male, groups.female);
  }
  AttachHints(page, kVoiceHints);
}

// Reads both switches but changes rows of the clicked group only. The group flag is kept apart
// from volume and row flag, so both survive: 80 percent is 0x50, becomes 0x20050 when the group
// goes off and 0x50 again when it comes back. The globals are set before the loop because GroupOn
// reads them.
void OnGroupSwitch(Dialog* page, bool female) {
  VoiceMale = IsDlgButtonChecked(page, kMaleSwitch) == BST_CHECKED ? 1 : 0;
  VoiceFemale = IsDlgButtonChecked(page, kFemaleSwitch) == BST_CHECKED ? 1 : 0;
  WriteSettingUnlessDefault(VoiceMale, 1, kVoiceSettingsKey, "male");
  WriteSettingUnlessDefault(VoiceFemale, 1, kVoiceSettingsKey, "female");
  for (int row = 0; row < kVoiceRowCount; ++row) {
    if (RowFemale(row) != female) continue;
    int& value = RowWord(row);
    value = GroupOn(female) ? (value & ~kVoiceGroupOff) : (value | kVoiceGroupOff);
    // Rows without a stored value change in memory only, so a group click adds no entries for
    // them.
    if (SettingExists(kVoiceSettingsKey, kSpeakerTable[row].key)) StoreRowValue(row);
  }
  RefreshAll(page, female);
}

void OnRowBox(Dialog* page, int row) {
  int& value = RowWord(row);
  const bool on = IsDlgButtonChecked(page, RowControl(row)) == BST_CHECKED;
  value = on ? (value & ~kVoiceRowOff) : (value | kVoiceRowOff);
  StoreRowValue(row);
  RefreshVoiceRow(page, row, VoiceMale != 0, VoiceFemale != 0);
}

void OnVolumeButton(Dialog* page, int row) {
  // A copy taken before the popup opens; cancelling leaves the row as it was.
  const int value = RowWord(row);
  VoiceVolumePopupParam param{page, row, (value & kVoiceRowOff) ? 0 : 1, value & kVoiceVolumeMask};
  // The popup keeps a pointer to this local, which is valid because the call returns only after
  // the popup has closed.
  if (ShowModalDialog(kVoiceVolumePopupLayout, page, &VoiceVolumePopupProc, reinterpret_cast<LPARAM>(&param)) != 1) {
    return;
  }
  // Takes the control id, not the row index. The popup never changes param.on, so the row keeps
  // its on or off state.
  SetSpeakerVoiceSetting(RowControl(row), param.volume, param.on != 0);
  StoreRowValue(row);
  RefreshVoiceRow(page, row, VoiceMale != 0, VoiceFemale != 0);
}

void OnVoiceReset(Dialog* page) {
  if (!ConfirmPageReset()) return;
  VoiceSkip = 0;
  // The box has to be cleared along with the variable: WM_DESTROY reads the box and would
  // otherwise store the old choice again.
  CheckDlgButton(page, kVoiceSkipBox, BST_UNCHECKED);
  DeleteSetting(SettingsRoot::User, kMainSettingsKey, "VoiceSkip");
  DeleteSetting(SettingsRoot::User, kVoiceSettingsKey, "male");
  DeleteSetting(SettingsRoot::User, kVoiceSettingsKey, "female");
  CheckDlgButton(page, kMaleSwitch, BST_CHECKED);
  CheckDlgButton(page, kFemaleSwitch, BST_CHECKED);
  VoiceMale = VoiceFemale = 1;
  for (int row = 0; row < kVoiceRowCount; ++row) {
    SetSpeakerVoiceSetting(RowControl(row), 100, true);
    // Writes the state set on the line above, so the order matters. Rows with no entry need none,
    // since a missing value already reads as 100 and on.
    if (SettingExists(kVoiceSettingsKey, kSpeakerTable[row].key)) StoreRowValue(row);
    RefreshVoiceRow(page, row, true, true);
  }
}

// ---- popup -----------------------------------------------------------------------------------------

struct PopupState {
  // Borrowed from the code that opened the popup. Null outside the span from WM_INITDIALOG to
  // WM_DESTROY, which the message handler tests.
  VoiceVolumePopupParam* param = nullptr;
  DSSound* sample = nullptr;  // one reference
};
PopupState popup_state;

void ReleaseSample() {
  if (!popup_state.sample) return;
  SoundLockGuard lock(g_SoundLock);
  // The engine may have dropped the sound already, so it is asked under the sound lock before the
  // reference is given back. The pointer is forgotten either way.
  if (g_DirectSound && g_DirectSound->IsLive(popup_state.sample)) popup_state.sample->Release();
  popup_state.sample = nullptr;
}

// Prefers the last voice heard from the row, then the row's fixed sample, and stays silent if
// there is neither. A sample already held is kept, so the many track messages of one drag start it
// once. The row indexes kRowSamples and must be in range.
void StartSample(int row) {
  if (popup_state.sample || !g_DirectSound) return;
  const char* name = last_voice(row);
  if (!name || !*name) name = kRowSamples[row];
  if (!name) return;
  const char* path = GetResourcePathA(kVoiceSampleResourceKind, name);
  if (!path) return;
  DSSound* sound = nullptr;
  const float gain = VoicePower ? VoiceBoostFactor : 1.0f;
  // DirectSound accepts volume changes only on buffers created with the volume control flag, which
  // SetSampleVolume needs.
  if (g_DirectSound->CreateWaveBuffer(path, &sound, platform::sound::DSBCAPS_CTRLVOLUME, 0, gain) < 0 || !sound) return;
  if (sound->buffer()) sound->buffer()->Play(0, 0, platform::sound::DSBPLAY_LOOPING);
  popup_state.sample = sound;
}

void SetSampleVolume(int volume) {
  if (!popup_state.sample) return;
  // DirectSound levels run from -10000 (silence) to 0 (full), in hundredths of a decibel. An
  // EffectiveVoiceVolume of 10000 gives 0, and 8500 gives -1500. Below 100 percent the row's share
  // is applied on top, 50 being passed as 0.5.
  int level = EffectiveVoiceVolume - 10000;
  if (volume < 100) level = ScaleDSVolume(level, volume / 100.0);
  SoundLockGuard lock(g_SoundLock);
  if (g_DirectSound && g_DirectSound->IsLive(popup_state.sample)) popup_state.sample->SetVolume(level);
}

// Brings parameter, trackbar and number field to one value, writing only what differs. Setting the
// field raises EN_CHANGE, which leads back here; the comparison ends that loop. Typing 250 arrives
// as 100, the field is rewritten to 100, and the nested call finds nothing to do.
void ShowPopupVolume(Dialog* popup, int volume) {
  popup_state.param->volume = volume;
  DialogControl* trackbar = GetDlgItem(popup, kPopupTrackbar);
  if (SendMessage(trackbar, TBM_GETPOS, 0, 0) != volume) SendMessage(trackbar, TBM_SETPOS, 1, volume);
  bool number = false;
  // An empty field reads as 0, so without the second test a volume of 0 would leave it blank.
  if (GetDlgItemInt(popup, kPopupField, &number, false) != volume || !number) {
    SetDlgItemInt(popup, kPopupField, volume, false);
  }
}

void OnPopupInit(Dialog* popup, VoiceVolumePopupParam* param) {
  // Set first, because filling the field below raises EN_CHANGE and its handler needs the
  // parameter.
  popup_state.param = param;
  DialogControl* trackbar = GetDlgItem(popup, kPopupTrackbar);
  SendMessage(trackbar, TBM_SETTICFREQ, 10, 0);
  SendMessage(trackbar, TBM_SETRANGE, 1, MAKELPARAM(0, 100));
  SendMessage(trackbar, TBM_SETPOS, 1, std::clamp(param->volume, 0, 100));
  SendDlgItemMessageA(popup, kPopupField, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(popup, kPopupField, std::clamp(param->volume, 0, 100), false);
  POINT cursor{};
  RECT client{};
  if (GetCursorPos(&cursor) && GetClientRect(popup, &client)) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Puts the middle of the client area under the pointer, allowing for the caption. With a 200
    // by 60 client area and the pointer at (500, 400), the window goes to (400, 353).
    SetWindowPos(popup, cursor.x - width / 2, cursor.y - height / 2 - kSmallCaptionHeight, 0, 0, SWP_NOSIZE);
  }
  if (param->row >= 0 && param->row < kVoiceRowCount) {
    const std::string label = GetDlgItemTextA(param->page, RowControl(param->row));
    SetWindowTextA(popup, label.c_str());
    const std::string hint = Formatted("%sの音量を調整します。", label);
    AttachHintTooltip(trackbar, hint.c_str());
    AttachHintTooltip(GetDlgItem(popup, kPopupField), hint.c_str());
  }
}

}  // namespace

// Not a pure read: it also refreshes the two globals, reduced to 0 or 1.
VoiceGroupSwitches ReadVoiceGroups() {
  int male = 1;
  int female = 1;
  ReadSettingDword(kVoiceSettingsKey, "male", &male);
  ReadSettingDword(kVoiceSettingsKey, "female", &female);
  VoiceMale = male != 0 ? 1 : 0;
  VoiceFemale = female != 0 ? 1 : 0;
  return {male != 0, female != 0};
}

void RefreshVoiceRow(Dialog* page, int row, bool maleOn, bool femaleOn) {
  if (row < 0 || row >= kVoiceRowCount) return;
  int value = 100;
  ReadRowValue(row, &value);
  DialogControl* box = GetDlgItem(page, RowControl(row));
  // The group state comes from the arguments, not from the kVoiceGroupOff bit in the value.
  const bool enabled = RowFemale(row) ? femaleOn : maleOn;
  const bool on = (value & kVoiceRowOff) == 0;
  EnableWindow(box, enabled);
  // The tick shows the row's own flag even while its group is off. A value of 0x10050 gives an
  // empty box and a disabled button reading "80 %".
  CheckDlgButton(page, RowControl(row), on ? BST_CHECKED : BST_UNCHECKED);
  char text[32];
  std::snprintf(text, sizeof text, "%d %%", value & kVoiceVolumeMask);
  DialogControl* button = GetDlgItem(page, kFirstVolumeButton + row);
  SetWindowTextA(button, text);
  EnableWindow(button, enabled && on);
}

void InstallVoiceSettingsPage() { SetSettingsDialogPage(kVoiceSettingsTab, &kVoicePageLayout, &VoicePageProc); }

void SetLastVoiceOfSpeakerSource(LastVoiceOfSpeaker source) { last_voice = source ? source : &NoLastVoice; }

INT_PTR VoicePageProc(Dialog* page, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnVoiceInitDialog(page);
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (HIWORD(wparam) != BN_CLICKED) return 0;
      if (id == kMaleSwitch || id == kFemaleSwitch) {
        OnGroupSwitch(page, id == kFemaleSwitch);
        return 1;
      }
      if (id == kVoiceResetButton) {
        OnVoiceReset(page);
        return 1;
      }
      for (int row = 0; row < kVoiceRowCount; ++row) {
        if (id == RowControl(row)) {
          OnRowBox(page, row);
          return 1;
        }
        if (id == kFirstVolumeButton + row) {
          OnVolumeButton(page, row);
          return 1;
        }
      }
      return 0;
    }
    case WM_DESTROY:
      // The child controls still exist at this point, as Windows destroys them after the parent
      // gets WM_DESTROY. Clicks on this box are not handled earlier.
      VoiceSkip = IsDlgButtonChecked(page, kVoiceSkipBox) == BST_CHECKED ? 1 : 0;
      WriteSettingUnlessDefault(VoiceSkip, 0, kMainSettingsKey, "VoiceSkip");
      return 0;
    default:
      return 0;
  }
}

INT_PTR VoiceVolumePopupProc(Dialog* popup, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnPopupInit(popup, reinterpret_cast<VoiceVolumePopupParam*>(lparam));
      return 1;
    case WM_HSCROLL: {
      if (!popup_state.param) return 0;
      const UINT code = LOWORD(wparam);
      // Asked from the trackbar because the message carries a position only for the two thumb
      // codes.
      const int volume =
          std::clamp(static_cast<int>(SendMessage(GetDlgItem(popup, kPopupTrackbar), TBM_GETPOS, 0, 0)), 0, 100);
      ShowPopupVolume(popup, volume);
      // Dragging starts the sample and letting go ends it. Key presses and clicks on the channel
      // change the volume without sound. The start precedes SetSampleVolume so that a new sample
      // gets its level at once.
      if (code == TB_THUMBTRACK) StartSample(popup_state.param->row);
      if (code == TB_THUMBPOSITION) {
        ReleaseSample();
      } else {
        SetSampleVolume(volume);
      }
      return 1;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kPopupField && HIWORD(wparam) == EN_CHANGE && popup_state.param) {
        bool number = false;
        const int typed = GetDlgItemInt(popup, kPopupField, &number, false);
        // An empty field is no number and keeps the last volume.
        if (number) ShowPopupVolume(popup, std::clamp(typed, 0, 100));
        return 1;
      }
      if (id == IDOK) {
        // The parameter already holds the chosen volume. Cancel leaves it changed too, but
        // OnVolumeButton ignores it unless the result is 1.
        EndDialog(popup, 1);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(popup, 0);
        return 1;
      }
      return 0;
    }
    case WM_DESTROY:
      ReleaseSample();
      popup_state.param = nullptr;
      return 0;
    default:
      return 0;
  }
}
