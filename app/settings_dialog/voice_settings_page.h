#pragma once
// The "ボイス" page of the settings dialog: voices on and off per speaker group (male, female)
// and per character row, a volume per row set in a small popup that plays a looping voice
// sample, and the option that stops the playing voice when the message advances. Rows and
// groups are stored under the key "voice" at once; "VoiceSkip" when the page closes.
#include "platform/win/dialog.h"

platform::win::INT_PTR VoicePageProc(platform::win::Dialog* page, platform::win::UINT message,
                                     platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Registers the page as the "ボイス" tab of the settings dialog.
void InstallVoiceSettingsPage();

// What the popup is run with and, after OK, the chosen volume.
struct VoiceVolumePopupParam {
  platform::win::Dialog* page = nullptr;
  int row = 0;
  int on = 1;
  int volume = 100;
};
// Returns 1 for OK (the new volume in the parameter) and 0 for cancel; stores nothing itself.
platform::win::INT_PTR VoiceVolumePopupProc(platform::win::Dialog* popup, platform::win::UINT message,
                                            platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Row value bits under the key "voice": volume in percent, row off, group off.
inline constexpr int kVoiceVolumeMask = 0xFFFF;
inline constexpr int kVoiceRowOff = 0x10000;
inline constexpr int kVoiceGroupOff = 0x20000;
// Row values live in the scenario's speaker voice state (SetSpeakerVoiceSetting stores them).

struct VoiceGroupSwitches {
  bool male = true;
  bool female = true;
};
// The stored "male" and "female" switches (absent: on).
VoiceGroupSwitches ReadVoiceGroups();
// Sets a row's controls from its stored value.
void RefreshVoiceRow(platform::win::Dialog* page, int row, bool maleOn, bool femaleOn);

// The last voice heard from a row's speakers (null: none yet); the scenario player supplies it.
using LastVoiceOfSpeaker = const char* (*)(int row);
void SetLastVoiceOfSpeakerSource(LastVoiceOfSpeaker source);
