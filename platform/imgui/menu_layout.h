#pragma once
// Where a menu's items stand on the screen: a drop-down panel laid out from its menu, the titles
// of a menu bar in their strip, and where a pop-up or a cascade goes so that it stays on the
// screen. Knows nothing of windows or drawing; text widths come from the caller.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/menu.h"

namespace platform::imgui {

// An item's text split for showing: "&Open\tCtrl+O" gives the label "Open" with access key 'O'
// and the shortcut "Ctrl+O". "&&" is a plain '&'.
struct MenuItemText {
  std::string label;       // UTF-8
  size_t access_at = std::string::npos;  // byte offset of the access character in `label`
  size_t access_length = 0;              // its length in bytes
  win::UINT access_key = 0;  // the virtual key that picks the item ('A'-'Z', '0'-'9'), 0 for none
  std::string shortcut;      // UTF-8
};
// `text` is code page 932.
MenuItemText ParseMenuItemText(const std::string& text);

struct MenuItemBox {
  win::RECT rect{};  // screen coordinates
  win::UINT id = 0;  // the command; 0 for separators and sub-menus
  win::HMENU popup = nullptr;
  int position = 0;  // in its menu
  bool separator = false;
  bool checked = false;
  bool greyed = false;
  bool bold = false;  // the menu's default item
  win::MenuItemBitmap bitmap = win::MenuItemBitmap::kNone;
  MenuItemText text;
};

struct MenuPanelLayout {
  win::RECT rect{};  // the whole panel on the screen
  std::vector<MenuItemBox> items;
};

// Pixel measures of menus drawn in a font of `font_height` pixels.
struct MenuMetrics {
  int font_height = 14;
  int item_height = 22;
  int separator_height = 7;
  int border = 2;
  int check_column = 24;   // left of the label: the check mark
  int arrow_column = 22;   // right of the shortcut: a sub-menu's arrow
  int shortcut_gap = 28;   // between the widest label and the shortcuts
  int bar_height = 20;
  int bar_padding = 7;     // either side of a bar title
  int bold_offset = 1;     // bold text is the text drawn again this far right
};
MenuMetrics MenuMetricsFor(int font_height);

// Width in pixels of a UTF-8 text in the menu font.
using MenuTextMeasure = std::function<int(const std::string& utf8)>;

// The items of `menu` in a panel whose top-left corner is `origin` (empty for a bad menu).
MenuPanelLayout LayoutDropDown(win::HMENU menu, win::POINT origin, const MenuTextMeasure& measure,
                               const MenuMetrics& metrics);
// The titles of a menu bar left to right in `strip`; titles past its right edge are left out.
MenuPanelLayout LayoutMenuBar(win::HMENU menu, const win::RECT& strip, const MenuTextMeasure& measure,
                              const MenuMetrics& metrics);

// The top-left corner of a pop-up of `width` x `height` shown at `at` with TrackPopupMenu's
// alignment flags, moved onto `screen` as far as it fits.
win::POINT PlacePopup(int width, int height, win::POINT at, win::UINT flags, const win::RECT& screen);
// A cascade opens right of its item, or left of the parent panel when the screen ends.
win::POINT PlaceCascade(int width, int height, const win::RECT& item, const win::RECT& parent_panel,
                        const win::RECT& screen);
// A drop-down opens below its bar title, or above it when the screen ends.
win::POINT PlaceDropDown(int width, int height, const win::RECT& title, const win::RECT& screen);

// The item under a screen point, -1 for none (separators count as none).
int ItemAt(const MenuPanelLayout& layout, win::POINT point);
bool Contains(const win::RECT& rect, win::POINT point);

}  // namespace platform::imgui
