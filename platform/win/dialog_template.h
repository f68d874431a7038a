#pragma once
// Dialog layouts as data: the dialog's caption, font, size and style, and its controls with
// their ids, kinds, texts, rectangles and style bits. Rectangles are in dialog units of the
// dialog's font (x in quarters of the average character width, y in eighths of the character
// height). Texts are code page 932.
#include <cstdint>
#include <span>

#include "platform/win/types.h"

namespace platform::win {

enum class ControlKind : uint8_t {
  PushButton,
  DefPushButton,  // the default button: Enter chooses it
  CheckBox,       // toggles itself when clicked
  RadioButton,    // checks itself and unchecks the others of its group when clicked
  GroupBox,
  Static,         // text
  Icon,           // an icon resource (`image`)
  Picture,        // a bitmap resource (`image`)
  Edit,
  ComboBox,       // a drop-down list
  ListView,       // report view with columns
  TabControl,
  Trackbar,
  UpDown,
  ProgressBar,
  Link,           // text with <a>...</a> links
  Host,           // a place for content the dialog draws itself (web pages, previews)
};

// Style bits of windows and controls (Windows' values where the game code tests them).
inline constexpr UINT WS_CHILD = 0x40000000;
inline constexpr UINT WS_DISABLED = 0x08000000;
inline constexpr UINT WS_VSCROLL = 0x00200000;
inline constexpr UINT WS_HSCROLL = 0x00100000;
inline constexpr UINT WS_GROUP = 0x00020000;
inline constexpr UINT WS_TABSTOP = 0x00010000;
// Dialogs.
inline constexpr UINT DS_CENTER = 0x0800;
inline constexpr UINT DS_SETFOREGROUND = 0x0200;
// Buttons: a split button is a push button with BS_SPLITBUTTON; BS_PUSHLIKE makes check boxes
// and radio buttons look like push buttons.
inline constexpr UINT BS_SPLITBUTTON = 0x0000000C;
inline constexpr UINT BS_TYPEMASK = 0x0000000F;
inline constexpr UINT BS_PUSHLIKE = 0x00001000;
// Statics.
inline constexpr UINT SS_LEFT = 0x0000;
inline constexpr UINT SS_CENTER = 0x0001;
inline constexpr UINT SS_RIGHT = 0x0002;
inline constexpr UINT SS_WHITERECT = 0x0006;
inline constexpr UINT SS_SIMPLE = 0x000B;
inline constexpr UINT SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr UINT SS_OWNERDRAW = 0x000D;
inline constexpr UINT SS_ETCHEDHORZ = 0x0010;
inline constexpr UINT SS_TYPEMASK = 0x001F;
// Edits.
inline constexpr UINT ES_CENTER = 0x0001;
inline constexpr UINT ES_RIGHT = 0x0002;
inline constexpr UINT ES_MULTILINE = 0x0004;
inline constexpr UINT ES_AUTOVSCROLL = 0x0040;
inline constexpr UINT ES_AUTOHSCROLL = 0x0080;
inline constexpr UINT ES_READONLY = 0x0800;
inline constexpr UINT ES_WANTRETURN = 0x1000;
inline constexpr UINT ES_NUMBER = 0x2000;
// Trackbars.
inline constexpr UINT TBS_AUTOTICKS = 0x0001;
inline constexpr UINT TBS_VERT = 0x0002;
inline constexpr UINT TBS_NOTICKS = 0x0010;
// Up-down controls.
inline constexpr UINT UDS_SETBUDDYINT = 0x0002;
inline constexpr UINT UDS_ALIGNRIGHT = 0x0004;
inline constexpr UINT UDS_AUTOBUDDY = 0x0010;
inline constexpr UINT UDS_ARROWKEYS = 0x0020;
inline constexpr UINT UDS_NOTHOUSANDS = 0x0080;

struct DialogItemTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  const char* text = nullptr;  // null: no text
  int16_t x = 0;
  int16_t y = 0;
  int16_t cx = 0;
  int16_t cy = 0;
  UINT style = 0;          // WS_DISABLED and the kind's own bits
  bool hidden = false;     // created without WS_VISIBLE
  int image = 0;           // icon or bitmap resource of Icon and Picture controls
};

struct DialogTemplate {
  int id = 0;                     // resource number, for the log
  const char* caption = nullptr;  // null: none
  const char* font_face = nullptr;
  int font_points = 9;
  int16_t x = 0;
  int16_t y = 0;
  int16_t cx = 0;
  int16_t cy = 0;
  UINT style = 0;  // DS_CENTER, WS_CHILD, WS_CAPTION, WS_SYSMENU
  std::span<const DialogItemTemplate> items;
};

}  // namespace platform::win
