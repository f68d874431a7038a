#pragma once
// The "その他" page of the settings dialog: automatic cursor movement, hint balloons, the screen
// disguise of F1, texture filters, image cache, pausing while inactive, scenario effects, the
// cursor image and the battle options.
#include <cstdint>

#include "platform/win/dialog.h"

platform::win::INT_PTR OtherPageProc(platform::win::Dialog* page, platform::win::UINT message,
                                     platform::win::WPARAM wparam, platform::win::LPARAM lparam);
// The battle group's part of the page's start and close.
void InitBattleOptions(platform::win::Dialog* page);
void StoreBattleOptions(platform::win::Dialog* page);

// Refreshes a label: wparam 1204 the cursor speed, 1207 the hint delay.
inline constexpr platform::win::UINT kOtherPageLabelMessage = platform::win::WM_USER + 24;

// The texture filters the device can apply, for the two filter boxes.
struct TextureFilterSupport {
  bool point = true;
  bool linear = true;
  bool anisotropic = false;
  uint32_t max_anisotropy = 1;
};
struct TextureFilterCaps {
  TextureFilterSupport minification;
  TextureFilterSupport magnification;
};
// Where the page learns them: the device's capabilities unless a test installs another source
// (null puts the device back); before there is a device, point and linear filtering only.
using TextureFilterCapsSource = TextureFilterCaps (*)();
void SetTextureFilterCapsSource(TextureFilterCapsSource source);

// Registers the page on its tab of the settings dialog.
void InstallOtherSettingsPage();
