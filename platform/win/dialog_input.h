#pragma once
// What the user does to a dialog, turned into the messages its procedure receives. The renderer
// calls these when a click or key lands on a control; tests call them to act as the user.
// Hidden or disabled controls (or controls of a hidden dialog) ignore the user: each call then
// returns false and sends nothing.
#include <string>
#include <vector>

#include "platform/win/dialog.h"

namespace platform::win {

// Push buttons send BN_CLICKED; check boxes toggle first (BST_CHECKED <-> BST_UNCHECKED);
// radio buttons check themselves and uncheck the other radio buttons of their group (from the
// WS_GROUP control before them to the next one) first.
bool ClickButton(DialogControl* control);
// The arrow of a split button: WM_NOTIFY BCN_DROPDOWN.
bool ClickSplitArrow(DialogControl* control);
// Selects a combo box item: CBN_SELCHANGE when the selection changed.
bool ChooseComboItem(DialogControl* control, int index);
// Selects a tab: TCN_SELCHANGING (a non-zero answer keeps the old tab), then TCN_SELCHANGE.
bool ChooseTab(DialogControl* control, int index);
// Clicks the link of that index: WM_NOTIFY NM_CLICK with NMLINK.
bool ClickLink(DialogControl* control, int index);
// Drags (TB_THUMBTRACK) or releases (TB_THUMBPOSITION / TB_ENDTRACK) the thumb, or pages
// (TB_PAGEUP / TB_PAGEDOWN) and steps (TB_LINEUP / TB_LINEDOWN): the position is clamped
// into the range and WM_HSCROLL (WM_VSCROLL for TBS_VERT) is sent with the code.
bool MoveTrackbar(DialogControl* control, int position, UINT code);
// One click on an up-down arrow: UDN_DELTAPOS (a non-zero answer refuses), the new position
// (towards the range's high end for `up`), the buddy's text with UDS_SETBUDDYINT, and
// WM_VSCROLL SB_THUMBPOSITION.
bool StepUpDown(DialogControl* control, bool up);
// Replaces an edit's text as typing would: refused for read-only edits; ES_NUMBER drops
// anything but digits; the text limit cuts the rest. EN_CHANGE when the text changed.
bool EditText(DialogControl* control, const std::wstring& text);
// Enter chooses the default button (nothing when it is disabled; IDOK when there is none);
// Escape sends IDCANCEL (nothing when a cancel button exists and is disabled).
bool PressDialogKey(Dialog* dialog, UINT virtual_key);
// The window's close box: WM_CLOSE.
bool CloseDialogBox(Dialog* dialog);

// The pieces of a link control's text: plain runs (link -1) and links numbered from 0.
struct LinkRun {
  std::wstring text;
  int link = -1;
  std::wstring href;
};
std::vector<LinkRun> ParseLinkText(const std::wstring& text);

}  // namespace platform::win
