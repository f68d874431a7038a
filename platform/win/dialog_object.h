#pragma once
// Inside the platform layer only: what dialog and control handles stand for. The renderer reads
// these records to draw; everything that changes them goes through dialog.h and dialog_input.h.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/dialog.h"

namespace platform::win {

struct ListItem {
  std::wstring text;
  LPARAM data = 0;
};

struct ListColumn {
  std::wstring text;
  int width = 0;  // pixels
};

struct ListRow {
  std::vector<std::wstring> cells;  // one per column; missing cells are empty
  LPARAM data = 0;
};

struct DialogControl {
  Dialog* dialog = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::Static;
  UINT style = 0;
  bool visible = true;
  bool enabled = true;
  std::wstring text;
  RECT rect;  // in the dialog's client coordinates, pixels
  int image = 0;
  std::wstring hint;
  std::string font_face;  // empty: the dialog's font
  int font_height = 0;    // pixels; 0: the dialog's font

  UINT check = BST_UNCHECKED;  // check boxes and radio buttons

  int text_limit = 0;  // edits: bytes of code page 932 the user may type; 0: the default

  std::vector<ListItem> items;  // combo boxes and tab controls
  int selection = -1;
  int dropped_width = 0;  // combo boxes: the minimum width of the drop-down list

  // Trackbars, up-down controls and progress bars.
  int range_min = 0;
  int range_max = 100;
  int position = 0;
  int page_size = -1;  // -1: a fifth of the range
  int line_size = 1;
  int tick_frequency = 1;
  int step = 10;
  DialogControl* buddy = nullptr;

  ControlImage picture;      // see SetDlgItemImage; empty: none
  uint64_t picture_serial = 0;  // unique per image set, so a renderer knows when to upload again

  std::vector<ListColumn> columns;  // list views
  std::vector<ListRow> rows;
};

struct DialogTimer {
  uintptr_t id = 0;
  UINT period_ms = 0;
  uint32_t due = 0;  // message clock
};

struct Dialog {
  const DialogTemplate* layout = nullptr;
  DLGPROC procedure = nullptr;
  Dialog* parent = nullptr;           // child dialogs
  DialogControl* host = nullptr;      // the control a page was created on
  Dialog* owner = nullptr;            // modal dialogs
  std::wstring title;
  RECT rect;                          // see GetClientRect in dialog.h
  UINT style = 0;
  bool visible = false;
  bool destroying = false;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  LRESULT msg_result = 0;
  intptr_t user_data = 0;
  float dpi_scale = 1.0f;
  std::string font_face;
  int font_height = 12;  // pixels
  int base_x = 6;        // dialog base units in pixels
  int base_y = 18;
  std::vector<std::unique_ptr<DialogControl>> controls;  // layout order
  std::vector<Dialog*> children;                          // child dialogs, creation order
  std::vector<DialogTimer> timers;
  // The control that takes the keyboard focus when the dialog is next drawn (set as it opens).
  DialogControl* focus_request = nullptr;
};

// Every live dialog, in creation order (the renderer looks for the modeless ones to show).
std::vector<Dialog*> LiveDialogs();

// The control's font height in pixels (its own or its dialog's).
int EffectiveFontHeight(const DialogControl& control);

// Conversions of dialog text that never fail: bytes that form no character become U+30FB,
// characters code page 932 lacks become '?'.
std::wstring DialogTextFromAnsi(const char* text);
std::string DialogTextToAnsi(const std::wstring& text);

// Control messages by kind (dialog_controls.cpp).
int TrackbarPageSize(const DialogControl& control);
// A button's click: check boxes toggle, radio buttons check themselves and uncheck the rest of
// their group, then BN_CLICKED goes to the dialog.
void ButtonClicked(DialogControl& control);
void CheckRadioInGroup(DialogControl& control);
// Clamped into the range; the buddy's text follows with UDS_SETBUDDYINT.
void SetUpDownPosition(DialogControl& control, int position);
LRESULT HandleControlMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam);
// Sends WM_COMMAND with the control's id and `code` to its dialog.
void NotifyCommand(DialogControl& control, UINT code);
// Sends WM_NOTIFY to the control's dialog; the header's sender fields are filled in.
LRESULT NotifyParent(DialogControl& control, NMHDR* header, UINT code);

// Moves and sizes `rect` as SetWindowPos does: SWP_NOSIZE keeps the size, SWP_NOMOVE the place.
void PlaceRect(RECT& rect, int x, int y, int width, int height, UINT flags);

}  // namespace platform::win
