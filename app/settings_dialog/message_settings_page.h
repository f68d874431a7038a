#pragma once
// The "メッセージ" page of the settings dialog: the message window's background density and
// buttons, the text speed with a live sample, the automatic-advance speed, fast-forward rules,
// ruby, read-text colour and the message font with its vertical position.
#include <string>
#include <vector>

#include "platform/win/dialog.h"

platform::win::INT_PTR MessagePageProc(platform::win::Dialog* page, platform::win::UINT message,
                                       platform::win::WPARAM wparam, platform::win::LPARAM lparam);
// The procedure of the vertical position dialog, run modally from the page.
platform::win::INT_PTR FontPositionDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                              platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// The face of the message font: the stored "MessageFont" when it holds one, else the default.
std::string MessageFontFace();

// An installed face that writes Japanese, with its styles (italic and oblique left out) and the
// font weight (100-900) of each.
struct MessageFontStyle {
  std::string name;  // code page 932
  int weight = 400;
};
struct MessageFontFamily {
  std::string face;  // code page 932, at most 31 bytes
  std::vector<MessageFontStyle> styles;
};
// The installed Japanese faces, sorted by name.
std::vector<MessageFontFamily> ListJapaneseFontFaces();
// Stores the chosen face and weight as "MessageFont" (the default face at normal weight
// deletes it instead) and reloads the message font.
void StoreMessageFontChoice(const std::string& face, int weight);

// Rebuilds the message font record from the stored "MessageFont" (else the default) and
// refreshes the scenario layers' fonts with it.
void LoadMessageFont();

// The automatic-advance row of the stored unit: the first row whose unit is not greater, else
// the "普通" row.
int AutoSpeedIndex(int unit);

// Registers the page on its tab of the settings dialog.
void InstallMessageSettingsPage();
