#pragma once
// The about box and the box shown when switching between window and full-screen display failed.
#include <string>

#include "platform/win/dialog.h"

platform::win::INT_PTR AboutDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                       platform::win::WPARAM wparam, platform::win::LPARAM lparam);
// The creation parameter is non-zero when the failed switch was towards window mode; the
// result is the button chosen (1 or 2 resume, 7 quits).
platform::win::INT_PTR DisplaySwitchFailedDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                                     platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// The text of the about box: the file description, the version and the copyright.
std::wstring BuildAboutText();

void ShowAboutDialog();
// `fallbackMode` is the display mode that was fallen back to (non-zero: the failed switch was
// towards window mode). 1, 2 or 7 as above; -1 when the box cannot be shown.
int ShowDisplaySwitchFailedDialog(int fallbackMode);
