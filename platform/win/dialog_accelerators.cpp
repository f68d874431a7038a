/*
 * Keeps a map from each dialog to its key table and the procedure it had before. Setting a first
 * table swaps in a wrapper procedure that forwards each message to the saved one; clearing the
 * table or receiving WM_DESTROY swaps it back. A key press looks up the table, copies its entries
 * and sends WM_COMMAND for the first match.
 */
#include "platform/win/dialog_accelerators.h"

#include <unordered_map>
#include <vector>

#include "platform/win/dialog_object.h"
#include "platform/win/messages.h"

namespace platform::win {
namespace {

// The dialog's procedure is wrapped while it has a table, so that its WM_DESTROY drops the
// table before the handle can be reused by another dialog.
struct DialogKeys {
  DLGPROC procedure = nullptr;
  HACCEL table = nullptr;
};

std::unordered_map<Dialog*, DialogKeys>& Tables() {
  static std::unordered_map<Dialog*, DialogKeys> tables;
  return tables;
}

INT_PTR ProcedureWithAccelerators(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto found = Tables().find(dialog);
  if (found == Tables().end()) return 0;
  const DLGPROC procedure = found->second.procedure;
  // The saved procedure was copied out first because erasing invalidates `found`; it still
  // receives WM_DESTROY below.
  if (message == WM_DESTROY) {
    Tables().erase(found);
    dialog->procedure = procedure;
  }
  return procedure(dialog, message, wparam, lparam);
}

constexpr uint8_t kModifierFlags = FSHIFT | FCONTROL | FALT;

}  // namespace

bool SetDialogAccelerators(Dialog* dialog, HACCEL table) {
  // An entry added after WM_DESTROY had passed would never be dropped.
  if (!IsWindow(dialog) || dialog->destroying) return false;
  auto found = Tables().find(dialog);
  if (!table) {
    if (found != Tables().end()) {
      dialog->procedure = found->second.procedure;
      Tables().erase(found);
    }
    return true;
  }
  // Only the table changes here: wrapping again would save the wrapper as its own target and
  // recurse without end.
  if (found != Tables().end()) {
    found->second.table = table;
    return true;
  }
  Tables().emplace(dialog, DialogKeys{dialog->procedure, table});
  dialog->procedure = &ProcedureWithAccelerators;
  return true;
}

HACCEL GetDialogAccelerators(Dialog* dialog) {
  if (!IsWindow(dialog)) return nullptr;
  auto found = Tables().find(dialog);
  return found == Tables().end() ? nullptr : found->second.table;
}

bool PressDialogAccelerator(Dialog* dialog, UINT virtual_key, uint8_t modifiers) {
  HACCEL table = GetDialogAccelerators(dialog);
  if (!table || dialog->ended) return false;
  const int size = CopyAcceleratorTableA(table, nullptr, 0);
  if (size <= 0) return false;
  std::vector<ACCEL> entries(static_cast<size_t>(size));
  const int copied = CopyAcceleratorTableA(table, entries.data(), size);
  entries.resize(static_cast<size_t>(copied));
  for (const ACCEL& entry : entries) {
    if (!(entry.fVirt & FVIRTKEY) || entry.key != virtual_key) continue;
    // With Shift also held, an entry for FCONTROL alone does not match.
    if ((entry.fVirt & kModifierFlags) != (modifiers & kModifierFlags)) continue;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return true;
  }
  return false;
}

}  // namespace platform::win
