/*
 * Supplies steps that several dialogs share: running a box, attaching hints, opening a shipped
 * document and widening a combo box's list. Hints get their timing through a callback on the
 * settings, which AttachHintTooltip registers before it sets a text. FitComboDropWidth measures
 * the combo box's items through messages and changes the width only if the list is too narrow.
 */
#include "app/dialogs/dialog_helpers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/path_resolution.h"
#include "platform/imgui/dialog_renderer.h"
#include "platform/shell/shell_open.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/text_helpers.h"

using namespace platform::win;

namespace {

HintSettings HintSettingsFromSettings() {
  HintSettings settings;
  settings.enabled = BalloonEnable != 0;
  // Clamped first, as a negative time cast to uint32_t would become a delay of weeks.
  settings.delay_ms = static_cast<uint32_t>(std::max(0, BalloonTime));
  return settings;
}

}  // namespace

INT_PTR ShowModalDialog(const DialogTemplate& layout, Dialog* owner, DLGPROC procedure, LPARAM param) {
  platform::imgui::InstallDialogRenderer();
  return DialogBoxParamA(layout, owner, procedure, param);
}

void AttachHintTooltip(DialogControl* control, const char* text) {
  if (!IsWindow(control) || !GetControlHint(control).empty()) return;
  SetHintSettingsSource(&HintSettingsFromSettings);
  SetControlHint(control, text);
}

void AttachHints(Dialog* dialog, std::span<const HintEntry> table) {
  for (const HintEntry& entry : table) {
    if (DialogControl* control = GetDlgItem(dialog, entry.control)) AttachHintTooltip(control, entry.text);
  }
}

void ReparentToGrandparent(Dialog*) {}

bool OpenResourceDocument(int kind, const char* name) {
  const std::wstring wide = WidePathFromNarrow(GetResourcePathA(kind, name));
  const std::string native = platform::fs::resolve_path(platform::codepage::wide_to_file_name(wide)).path;
  return platform::shell::OpenWithDesktop(std::string_view(native));
}

namespace {

// 32-bit two's complement wrap-around, as the arithmetic of the original machine: a record
// from the registry may hold any numbers, and overflow must neither be undefined nor differ.

}  // namespace

int FitComboDropWidth(DialogControl* combo) {
  const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  if (count <= 0) return count;
  // Starting at 0 keeps CB_ERR, which is negative, out of the maximum; the extra byte below holds
  // the terminating null.
  LRESULT longest = 0;
  for (int i = 0; i < count; ++i) longest = std::max(longest, SendMessage(combo, CB_GETLBTEXTLEN, i, 0));
  std::vector<char> text(static_cast<size_t>(longest) + 1);
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    if (SendMessage(combo, CB_GETLBTEXTLEN, i, 0) == CB_ERR) continue;
    const auto length = SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    if (length == CB_ERR) continue;
    TextSize size;
    if (GetTextExtentPoint32A(combo, text.data(), static_cast<int>(length), &size)) widest = std::max(widest, size.cx);
  }
  // The scroll bar takes width from the list: a widest item of 180 and a bar of 17 need 197, so a
  // width of 150 grows and one of 220 stays.
  widest += GetScrollBarSize();
  const auto current = static_cast<int>(SendMessage(combo, CB_GETDROPPEDWIDTH, 0, 0));
  if (current < widest) return static_cast<int>(SendMessage(combo, CB_SETDROPPEDWIDTH, widest, 0));
  return current;
}
