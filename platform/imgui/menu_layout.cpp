/*
 * Turns a menu handle into rectangles and texts, and chooses where its panels go on the screen.
 * ReadItems takes a copy of the menu's current items, LayoutDropDown stacks them in a column and
 * LayoutMenuBar sets them in a row, with text widths supplied by the caller's measure function.
 * The Place functions need a finished panel's size and return a corner for it. Nothing is kept
 * between calls, so a changed menu has to be laid out again.
 */
#include "platform/imgui/menu_layout.h"

#include <algorithm>

#include "platform/codepage/codepage.h"

namespace platform::imgui {
namespace {

// Letters become upper case, so 'f' and 'F' both give 'F', and digits stay as they are. Other
// characters give 0, no access key, though they can still be marked as the access character.
win::UINT AccessKeyOf(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<win::UINT>(c - L'a' + L'A');
  if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return static_cast<win::UINT>(c);
  return 0;
}

int ItemHeight(const MenuItemBox& item, const MenuMetrics& metrics) {
  return item.separator ? metrics.separator_height : metrics.item_height;
}

// The items as the menu holds them now, without their rectangles.
std::vector<MenuItemBox> ReadItems(win::HMENU menu) {
  std::vector<MenuItemBox> items;
  const int count = win::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const auto at = static_cast<win::UINT>(position);
    const win::UINT state = win::GetMenuState(menu, at, win::MF_BYPOSITION);
    if (state == win::kMenuItemNotFound) continue;
    // A sub-menu's state carries its item count in bits 8-15, where MF_SEPARATOR would be.
    const win::UINT flags = (state & win::MF_POPUP) ? (state & 0xFF) : state;
    MenuItemBox item;
    // This is the index in the menu itself, which can differ from the index in the returned list
    // when a position was skipped.
    item.position = position;
    item.separator = (flags & win::MF_SEPARATOR) != 0;
    item.checked = (flags & win::MF_CHECKED) != 0;
    item.greyed = (flags & (win::MF_GRAYED | win::MF_DISABLED)) != 0;
    item.bold = (flags & win::MF_DEFAULT) != 0;
    item.bitmap = win::GetMenuItemBitmap(menu, at, win::MF_BYPOSITION);
    item.popup = win::GetSubMenu(menu, position);
    // Separators and sub-menus keep the default id, as they issue no command of their own.
    if (!item.separator && !item.popup) item.id = win::GetMenuItemID(menu, position);
    if (!item.separator) {
      std::string text;
      win::GetMenuStringA(menu, at, win::MF_BYPOSITION, &text);
      item.text = ParseMenuItemText(text);
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

// Splits the text at the first tab and takes the '&' marks out of the label. "Save &As\tF12" gives
// the label "Save As", the shortcut "F12", access_at 5, access_length 1 and the key 'A'. Text that
// cannot be converted gives an empty label.
MenuItemText ParseMenuItemText(const std::string& text) {
  std::wstring wide;
  if (!codepage::to_wide(text, codepage::kShiftJis, wide)) wide.clear();
  MenuItemText parsed;
  const size_t tab = wide.find(L'\t');
  const std::wstring label = wide.substr(0, tab);
  if (tab != std::wstring::npos) parsed.shortcut = codepage::wide_to_utf8(wide.substr(tab + 1));
  std::wstring shown;
  size_t access_char = std::wstring::npos;
  for (size_t i = 0; i < label.size(); ++i) {
    // An '&' at the very end has nothing to mark, so it is kept as a plain character.
    if (label[i] != L'&' || i + 1 >= label.size()) {
      shown += label[i];
      continue;
    }
    ++i;  // "&&" is a plain '&'; "&x" makes x the access character (the first one counts)
    if (label[i] != L'&' && access_char == std::wstring::npos) access_char = shown.size();
    shown += label[i];
  }
  parsed.label = codepage::wide_to_utf8(shown);
  if (access_char != std::wstring::npos) {
    // Offset and length count UTF-8 bytes, not characters: after two kana of three bytes each, the
    // access character starts at 6.
    parsed.access_at = codepage::wide_to_utf8(shown.substr(0, access_char)).size();
    parsed.access_length = codepage::wide_to_utf8(shown.substr(access_char, 1)).size();
    parsed.access_key = AccessKeyOf(shown[access_char]);
  }
  return parsed;
}

MenuMetrics MenuMetricsFor(int font_height) {
  MenuMetrics metrics;
  // At least 1, so that rows keep a positive height. A font height of 16 gives items of 24 and a
  // bar of 22.
  metrics.font_height = std::max(font_height, 1);
  metrics.item_height = metrics.font_height + 8;
  metrics.bar_height = metrics.font_height + 6;
  return metrics;
}

// Measures first and places second, because each item's rectangle spans the full inner width,
// which depends on the widest label and the widest shortcut. An invalid menu gives an empty
// layout.
MenuPanelLayout LayoutDropDown(win::HMENU menu, win::POINT origin, const MenuTextMeasure& measure,
                               const MenuMetrics& metrics) {
  MenuPanelLayout layout;
  if (!win::IsMenu(menu)) return layout;
  layout.items = ReadItems(menu);
  int widest_label = 0;
  int widest_shortcut = 0;
  for (const MenuItemBox& item : layout.items) {
    if (item.separator) continue;
    const int bold = item.bold ? metrics.bold_offset : 0;
    widest_label = std::max(widest_label, measure(item.text.label) + bold);
    if (!item.text.shortcut.empty()) widest_shortcut = std::max(widest_shortcut, measure(item.text.shortcut) + bold);
  }
  // The gap is added only when some item has a shortcut.
  const int shortcuts = widest_shortcut > 0 ? metrics.shortcut_gap + widest_shortcut : 0;
  // Narrow menus are widened: columns and texts adding up to 45 still give 60.
  const int inner_width = std::max(metrics.check_column + widest_label + shortcuts + metrics.arrow_column, 60);
  int y = origin.y + metrics.border;
  for (MenuItemBox& item : layout.items) {
    const int height = ItemHeight(item, metrics);
    item.rect = {origin.x + metrics.border, y, origin.x + metrics.border + inner_width, y + height};
    y += height;
  }
  layout.rect = {origin.x, origin.y, origin.x + inner_width + 2 * metrics.border, y + metrics.border};
  return layout;
}

MenuPanelLayout LayoutMenuBar(win::HMENU menu, const win::RECT& strip, const MenuTextMeasure& measure,
                              const MenuMetrics& metrics) {
  MenuPanelLayout layout;
  layout.rect = strip;
  if (!win::IsMenu(menu)) return layout;
  int x = strip.left;
  for (MenuItemBox& item : ReadItems(menu)) {
    if (item.separator) continue;
    const int width = measure(item.text.label) + 2 * metrics.bar_padding;
    // The first title that does not fit ends the bar, even if a later one would. In a strip 100
    // wide, titles of 40, 50 and 30 stop after the second, at 90. A first title is kept however
    // wide it is.
    if (x + width > strip.right && !layout.items.empty()) break;
    item.rect = {x, strip.top, x + width, strip.bottom};
    x += width;
    layout.items.push_back(std::move(item));
  }
  return layout;
}

namespace {

// Moves [start, start + size) into [low, high) as far as it fits, the low edge winning.
int Fit(int start, int size, int low, int high) {
  // With bounds 0 and 100, a size of 30 starting at 90 moves to 70. A size of 130 would move to
  // -30 and is put at 0, so its start stays visible.
  if (start + size > high) start = high - size;
  return std::max(start, low);
}

}  // namespace

// The alignment flags shift only x. With a screen from 0 to 768, a menu 200 high at y 700 would
// end at 900, so it opens at 500 instead. If neither side has room, Fit moves it inside the
// screen.
win::POINT PlacePopup(int width, int height, win::POINT at, win::UINT flags, const win::RECT& screen) {
  int x = at.x;
  if (flags & win::TPM_CENTERALIGN) {
    x -= width / 2;
  } else if (flags & win::TPM_RIGHTALIGN) {
    x -= width;
  }
  int y = at.y;
  // A menu that does not fit below the point opens above it.
  if (y + height > screen.bottom && at.y - height >= screen.top) y = at.y - height;
  return {Fit(x, width, screen.left, screen.right), Fit(y, height, screen.top, screen.bottom)};
}

win::POINT PlaceCascade(int width, int height, const win::RECT& item, const win::RECT& parent_panel,
                        const win::RECT& screen) {
  // The panel overlaps its parent by 2. With a parent from 700 to 900, a width of 150 and a screen
  // ending at 1000, x would be 898 and overrun, so the panel goes to the left side at 552.
  int x = parent_panel.right - 2;
  if (x + width > screen.right && parent_panel.left - width + 2 >= screen.left) x = parent_panel.left - width + 2;
  const int y = item.top - 2;
  return {Fit(x, width, screen.left, screen.right), Fit(y, height, screen.top, screen.bottom)};
}

win::POINT PlaceDropDown(int width, int height, const win::RECT& title, const win::RECT& screen) {
  int y = title.bottom;
  if (y + height > screen.bottom && title.top - height >= screen.top) y = title.top - height;
  return {Fit(title.left, width, screen.left, screen.right), Fit(y, height, screen.top, screen.bottom)};
}

bool Contains(const win::RECT& rect, win::POINT point) {
  // Right and bottom edges are excluded, so a point on the border between two adjoining items
  // belongs to just one of them.
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Returns an index into `layout.items`, not a menu position; use the item's `position` for calls
// on the menu. Separators and points outside the items give -1.
int ItemAt(const MenuPanelLayout& layout, win::POINT point) {
  for (size_t i = 0; i < layout.items.size(); ++i) {
    if (!layout.items[i].separator && Contains(layout.items[i].rect, point)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace platform::imgui
