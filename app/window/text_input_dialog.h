#pragma once
// The text-entry dialog (118) over a script's request for a line of text.
#include "platform/win/dialog.h"

struct INPUTTEXTINFO;

extern const platform::win::DialogTemplate kTextInputDialogLayout;

// The procedure; WM_INITDIALOG's parameter is the request.
platform::win::INT_PTR TextInputDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                           platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Shows the dialog modally over the request.
void RunTextInputDialog(INPUTTEXTINFO& request);
