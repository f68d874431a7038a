#pragma once
// A dialog's accelerator table, translated as a message loop translates a window's keys with
// TranslateAccelerator: while the table is set, a key press that matches one of its entries
// becomes WM_COMMAND to the dialog with the entry's command id and 1 in the high word. The
// renderer offers every key press here before the dialog's own keys (Enter, Escape).
#include <cstdint>

#include "platform/win/accelerators.h"
#include "platform/win/dialog.h"

namespace platform::win {

// The table stays the caller's; null removes it. The dialog forgets it when destroyed. False
// when the dialog is not alive.
bool SetDialogAccelerators(Dialog* dialog, HACCEL table);
HACCEL GetDialogAccelerators(Dialog* dialog);

// `modifiers`: FSHIFT, FCONTROL and FALT for the keys held. Entries must name these
// modifiers exactly. True when an entry matched (the key is then used up); false for a
// dialog that is gone or ended, has no live table, or no matching entry.
bool PressDialogAccelerator(Dialog* dialog, UINT virtual_key, uint8_t modifiers);

}  // namespace platform::win
