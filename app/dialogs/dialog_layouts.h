#pragma once
// The layouts (dialog resources) of the launcher, the settings dialog and its pages, and the
// shell's small dialogs, as data: caption, font, size and style of each dialog and its
// controls with their ids, kinds, texts and rectangles in dialog units. The dialogs of the
// network, disguise and text-entry services keep their layouts beside their procedures.
#include "platform/win/dialog_template.h"

extern const platform::win::DialogTemplate kAboutDialogLayout;           // 110 about box
extern const platform::win::DialogTemplate kDisplaySwitchFailedLayout;   // 112 display switch failed
extern const platform::win::DialogTemplate kSettingsDialogLayout;        // 113 in-game settings
extern const platform::win::DialogTemplate kOtherSettingsPageLayout;     // 115 "その他" page
extern const platform::win::DialogTemplate kEmergencyDialogLayout;       // 116 emergency
extern const platform::win::DialogTemplate kSystemInfoPageLayout;        // 117 "動作環境" page
extern const platform::win::DialogTemplate kMessagePageLayout;           // 119 "メッセージ" page
extern const platform::win::DialogTemplate kSoundPageLayout;             // 126 "サウンド" page
extern const platform::win::DialogTemplate kLauncherDialogLayout;        // 127 launcher
extern const platform::win::DialogTemplate kInfoPageLayout;              // 128 information page
extern const platform::win::DialogTemplate kLauncherSettingsPageLayout;  // 129 start-up settings page
extern const platform::win::DialogTemplate kVoicePageLayout;             // 131 "ボイス" page
extern const platform::win::DialogTemplate kVoiceVolumePopupLayout;      // 132 voice volume popup
extern const platform::win::DialogTemplate kFontPositionDialogLayout;    // 133 message text position

// The layout with that resource number, or null.
const platform::win::DialogTemplate* FindDialogLayout(int id);
