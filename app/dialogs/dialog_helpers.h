#pragma once
// Helpers the shell's dialogs and settings pages share: showing a dialog modally, hint
// balloons from a page's table, opening a document that ships with the game, the HSV colour of
// the message window as ARGB, and widening a combo box's drop-down list to its longest item.
#include <cstdint>
#include <span>

#include "app/settings/settings.h"
#include "platform/win/dialog.h"

// Runs a dialog modally in its own window and returns its result; -1 when it cannot be shown.
// While the game runs, callers wrap it in EnableDialogBox (frame_driver.h).
platform::win::INT_PTR ShowModalDialog(const platform::win::DialogTemplate& layout,
                                       platform::win::Dialog* owner, platform::win::DLGPROC procedure,
                                       platform::win::LPARAM param);

// A hint balloon over the control, shown after "BalloonTime" while "BalloonEnable" is on. A
// control that has one keeps it.
void AttachHintTooltip(platform::win::DialogControl* control, const char* text);
struct HintEntry {
  int control;
  const char* text;
};
// Every control of the table that the dialog has gets its hint; absent controls are skipped.
void AttachHints(platform::win::Dialog* dialog, std::span<const HintEntry> table);
// A page created on its tab control already sits in the dialog at the tab's place; nothing
// else is needed to make it the dialog's child.
void ReparentToGrandparent(platform::win::Dialog* page);

// Opens a file of the game's resource folders (resource kind and name) with the desktop's
// program for it. False when nothing could be started.
bool OpenResourceDocument(int kind, const char* name);

// Hue in degrees, saturation, value and alpha 0-255: the message window colour's HSV form.
using HsvColor = WndColorHsvRecord;

// Widens the combo box's drop-down list to its widest item plus a scroll bar. Returns the item
// count when it is 0 or negative (nothing changes), else the drop-down width now in force.
int FitComboDropWidth(platform::win::DialogControl* combo);
