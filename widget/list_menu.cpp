// The list menu's rows, layout, placement and drawing through its grid menu.
#include "widget/list_menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/input/input_application.h"
#include "device/text/d3d_font.h"
#include "menu2/draw_state_guards.h"
#include "menu2/frame_appearance.h"
#include "menu2/menu_font.h"
#include "scene/node/matrix_decompose.h"
#include "vlib/records/info_lookups.h"
#include "widget/image_source.h"
#include "widget/screen_box.h"
#include "widget/user_icon_sheet.h"

namespace velkor::widget::menu {

// The menu_t constructor reads this once, so a new value reaches only menus built afterwards.
uint32_t default_outline_colour_setting = 0;
int live_menu_count = 0;

namespace {

// The text flags the list's fonts draw with: icons measured, copied at the outline offsets and
// greyed with the text (the font text's own flags).
constexpr uint32_t kIconTextFlags = 0x10C00;

// Only a weak reference is kept here: the token lives as long as some menu holds it in
// root_layer_token and expires by itself after the last one.
std::weak_ptr<int>& RootLayer() {
  static std::weak_ptr<int> token;
  return token;
}

// Items carry their one-based position in rows as an integer payload. A payload of another type
// yields 0, which for_each_row and row_payload reject as out of range.
int RowNumber(const menu2::CMenu2Item& item) {
  switch (item.payload.type()) {
    case any::CAny::int_type: return static_cast<int>(item.payload.int_value());
    case any::CAny::uint_type: return static_cast<int>(item.payload.uint_value());
    default: return 0;
  }
}

// The revision moves only on a real change. A count that wraps round to 0 becomes 1, so a change
// never leaves it at 0.
void StoreOutline(menu2::CMenu2Item& item, uint32_t colour) {
  if (item.outline_colour == colour) return;
  item.outline_colour = colour;
  if (++item.revision == 0) item.revision = 1;
}

// Measures with the font's own flags and icon sheet, so lay_out sets both before it calls
// measure_rows.
int TextWidth(D3DFont* font, const std::string& text) {
  if (font == nullptr || text.empty()) return 0;
  TextSize size;
  font->GetTextExtent(&size, text.data(), text.data() + text.size(), font->flags, nullptr, font->iconSheet.get());
  return size.cx;
}

// With a pad trigger held, the shoulder and face buttons belong to the trigger combinations and
// do not page, decide or cancel.
bool PadComboHeld(menu2::Input_ID id) {
  if (DIApplication::GetTriggerState() == 0) return false;
  const DIApplication* input = DIApplication::Instance();
  if (input == nullptr) return false;
  const auto& buttons = input->snapshot().pad.joystick.buttons;
  const auto down = [&](size_t b) { return (buttons[b] & kInputDown) != 0; };
  switch (id) {
    case menu2::INPUT_PAGE_UP: return down(4);
    case menu2::INPUT_PAGE_DOWN: return down(5);
    case menu2::INPUT_DECIDE: return down(0) || down(3);
    case menu2::INPUT_CANCEL: return down(1) || down(2);
    default: return false;
  }
}

}  // namespace

bool root_layer_alive() { return !RootLayer().expired(); }

// Builds the grid and wires its callbacks. Fonts and final sizes depend on the bone's matrix and
// wait for the first lay_out. The input and decide callbacks only queue records in actions and
// events.
menu_t::menu_t(int input_priority, int font_size_, bool has_value_column_, const D3DXVECTOR2& pos, float width_,
               int visible_rows_, int align_horizontal, int align_vertical)
    : font_size(font_size_),
      width(width_),
      visible_rows(visible_rows_),
      prefix("  "),
      default_outline_colour(default_outline_colour_setting) {
  ++live_menu_count;
  inputter::node_t::priority = input_priority;
  // Each coordinate defaults on its own when it is NaN: (NaN, 100) becomes (640, 100).
  position_ = D3DXVECTOR2(std::isnan(pos.x) ? 640.0f : pos.x, std::isnan(pos.y) ? 360.0f : pos.y);
  align_ = align_t{align_horizontal, align_vertical};
  if (has_value_column_) value_column = std::make_unique<value_column_t>();
  const float auto_size[2] = {menu2::kAutoSize, menu2::kAutoSize};
  grid = std::make_shared<Grid>(auto_size, auto_size, nullptr);
  grid->visible = 0;
  grid->SetWrap(false, true);
  grid->hover_request = 0;
  if (game_screen_flag) {
    if (auto* frame = dynamic_cast<menu2::CStandardFrameAppearance*>(grid->frame_appearance.get())) {
      frame->blur_behind = 1;
    }
  }
  menu2::CWidget::AcquireLongCancel(grid->long_cancel, true);
  // A button belonging to a held trigger combination is dropped before the handled test and never
  // queued; pointer input skips that check. Input already handled yields INPUT_NONE, and the
  // remainder is queued and answered with -1.
  grid->translate_input2 = [this](Grid&, menu2::Input_ID id, bool is_repeat, bool by_pointer, bool& handled) {
    if (!by_pointer && PadComboHeld(id)) return static_cast<menu2::Input_ID>(-1);
    if (handled) return menu2::INPUT_NONE;
    actions.push_back({id, static_cast<uint8_t>(is_repeat), static_cast<uint8_t>(by_pointer)});
    return static_cast<menu2::Input_ID>(-1);
  };
  // A record without a cell has line and index -1, so readers of events must check before using
  // them as positions.
  grid->on_decide = [this](Grid&, bool decided, const menu2::GridT<int, int>* cell, bool by_pointer) {
    events.push_back({decided, cell != nullptr ? cell->line : -1, cell != nullptr ? cell->index : -1, by_pointer});
  };
  if (has_value_column_) {
    grid->SetLineCount(2);
    if (grid->cursor_appearance && !grid->cursor_appearance->full_row) {
      grid->cursor_appearance->full_row = 1;
      grid->cursor_appearance->ResetAnimation();
    }
    // With the cursor kept on the last column, sideways movement has nowhere to go, so left and
    // right page the list instead.
    grid->translate_input = [](Grid&, menu2::Input_ID id, bool, bool, bool& handled) {
      if (handled) return menu2::INPUT_NONE;
      switch (id) {
        case menu2::INPUT_LEFT: case menu2::INPUT_PAGE_LEFT: return menu2::INPUT_PAGE_UP;
        case menu2::INPUT_RIGHT: case menu2::INPUT_PAGE_RIGHT: return menu2::INPUT_PAGE_DOWN;
        case menu2::INPUT_FIRST_LINE: return menu2::INPUT_HOME;
        case menu2::INPUT_LAST_LINE: return menu2::INPUT_END;
        default: return menu2::INPUT_NONE;
      }
    };
    // Pulls the cursor back to the value column, keeping its row. A cursor already there is left
    // alone, so the SetCursor made here does not lead to another.
    grid->on_cursor_moved = [](Grid& g, const menu2::GridT<int, int>& cursor) {
      const int last = static_cast<int>(g.LineCount()) - 1;
      if (last > 0 && cursor.line != last) g.SetCursor(last, cursor.index, false);
    };
  }
  grid->draw_item = [this](const Grid& g, const Item::SDrawParam& p) { draw_item(g, p); };
  grid->draw_overlay_test = [](const Grid&, bool) { return true; };
  grid->draw_overlay = [this](const Grid& g, bool mask) {
    if (mask) return;
    const bool visible = g.IsGroupFront() && g.IsActive();
    for (aux_button_t* b : {left_button.get(), right_button.get(), close_button.get()}) {
      if (b != nullptr) b->draw(*grid, visible, font_size);
    }
  };
}

// The grid is shared and can outlive the menu, so the callbacks that captured the menu are removed
// here. A new callback that captures it must be cleared here too.
menu_t::~menu_t() {
  grid->draw_item = nullptr;
  grid->draw_overlay = nullptr;
  grid->translate_input2 = nullptr;
  grid->on_decide = nullptr;
  grid->on_cursor_moved = nullptr;
  --live_menu_count;
}

// Stores the payload in rows and gives the items its one-based number: the third push yields 3,
// meaning rows[2]. The link to the payload thus does not depend on the item's place in the grid.
// Without a value column the value item is dropped.
menu_t* menu_t::push_row(Item&& main, Item&& value, any::CAny&& payload) {
  rows.push_back(std::move(payload));
  const int row = static_cast<int>(rows.size());
  const auto mark = [&](Item& item) {
    bool changed = false;
    if (!(item.payload.type() == any::CAny::int_type && item.payload.int_value() == row)) item.payload = any::CAny(row);
    if (item.outline_colour != default_outline_colour) {
      item.outline_colour = default_outline_colour;
      changed = true;
    }
    return changed;
  };
  bool changed = mark(main);
  // The flag is recomputed from the text, whatever the caller passed, because draw_item uses it to
  // choose the split drawing.
  const int backquote = main.text.find('`') != std::string::npos ? 0x40000000 : 0;
  if ((main.flags & 0x40000000) != backquote) {
    main.flags = (main.flags & ~0x40000000) | backquote;
    changed = true;
  }
  if (changed && ++main.revision == 0) main.revision = 1;
  grid->AddItem(std::move(main));
  if (has_value_column()) {
    if (mark(value) && ++value.revision == 0) value.revision = 1;
    // The edit line decides which column receives the item, so it is switched for the value and
    // then restored.
    const int saved = grid->edit_line;
    if (grid->LineCount() > 1) grid->SetEditLine(1);
    grid->AddItem(std::move(value));
    grid->SetEditLine(saved);
  }
  return this;
}

menu_t* menu_t::set_header(Item&& main, Item&& value) {
  const bool had = grid->HasLineHeaders();
  const std::string old_text = grid->lines[0].header.text;
  StoreOutline(main, default_outline_colour);
  StoreOutline(value, default_outline_colour);
  grid->SetLineHeader(std::move(main), 0);
  if (has_value_column()) grid->SetLineHeader(std::move(value), 1);
  // The header row's appearing or vanishing, or a new text under a measured width, needs a new
  // layout of the list.
  if (had != grid->HasLineHeaders() || (std::isnan(width) && old_text != grid->lines[0].header.text)) {
    ++geometry_revision;
  }
  return this;
}

// Mode 0 pads both sides and mode 1 only the left, each adding its own alignment bit; other modes
// pad the left and keep the flags as given. In mode 0 the text Go grows from 2 to 6 characters.
menu_t* menu_t::add_row(int mode, const std::string& text, any::CAny payload, uint32_t colour, int flags) {
  std::string padded;
  int main_flags = flags;
  if (mode == 0) {
    padded = "  " + text + "  ";
    main_flags |= 0x10000;
  } else if (mode == 1) {
    padded = "  " + text;
    main_flags |= 0x20000;
  } else {
    padded = "  " + text;
  }
  return push_row(Item(main_flags, std::move(padded), colour, any::CAny()), Item(flags, std::string(), colour, any::CAny()),
                  std::move(payload));
}

menu_t* menu_t::add_text_row(const std::string& label, const std::string& value, any::CAny payload, uint32_t colour,
                             int label_flags, int value_flags) {
  return push_row(Item(label_flags, "  " + label, colour, any::CAny()),
                  Item(value_flags | 0x20000, value + "  ", colour, any::CAny()), std::move(payload));
}

menu_t* menu_t::add_placeholder_row(const std::string& text, any::CAny payload) {
  return push_row(Item(0, "  " + text, 0xFFFFFFFFu, any::CAny()), Item(0x20000, "-1  ", 0xFFFFFFFFu, any::CAny()),
                  std::move(payload));
}

// Fills the header instead of adding a row, so row numbers stay unchanged and a later call
// replaces the text.
menu_t* menu_t::add_text_item(const std::string& text, uint32_t colour) {
  return set_header(Item(0x1001A, "  " + text + "  ", colour, any::CAny()), Item());
}

// Visits rows in grid order and finds each payload through the item's number, skipping items
// without a valid one. A callback returning false ends the walk. It must not push rows, since
// growing the vector can invalidate the payload reference it was given.
void menu_t::for_each_row(const std::function<bool(const any::CAny&, Item&, Item*)>& fn) {
  const int saved = grid->edit_line;
  grid->SetEditLine(0);
  const int count = grid->GetCurrentLineSize();
  for (int i = 0; i < count; ++i) {
    Item* main = grid->LineItem(static_cast<size_t>(i));
    const int row = main != nullptr ? RowNumber(*main) : 0;
    if (row < 1 || row > static_cast<int>(rows.size())) continue;
    Item* value = has_value_column() ? grid->GetItem({1, i}) : nullptr;
    if (!fn(rows[static_cast<size_t>(row - 1)], *main, value)) break;
  }
  grid->SetEditLine(saved);
}

const any::CAny* menu_t::row_payload(int index) {
  const Item* item = grid->GetItem({0, index});
  return item != nullptr ? row_payload(*item) : nullptr;
}

// The pointer leads into rows, which a later push_row may reallocate, so it must not be kept
// across one. A number outside 1 to the row count gives null.
const any::CAny* menu_t::row_payload(const Item& item) const {
  const int row = RowNumber(item);
  if (row < 1 || row > static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(row - 1)];
}

void menu_t::notify_cursor() {
  if (grid->on_cursor_moved) grid->on_cursor_moved(*grid, grid->GetCursor());
}

int menu_t::item_count() const { return grid->GetCurrentLineSize(); }

// A cursor still waiting for lay_out takes precedence over the grid's. The scroll distance is
// turned into whole rows: scroll 120 with cells 40 high is 3 rows, so index 5 gives 2.
int menu_t::cursor_row_on_page() {
  int index = grid->GetCursor().index;
  if (pending_cursor != kNoCursor) index = pending_cursor < 0 ? item_count() - pending_cursor : pending_cursor;
  const float ch = grid->GetCellSize()[1];
  const int scrolled = ch > 0 ? static_cast<int>(std::nearbyint(grid->GetScroll()[1] / ch)) : 0;
  return index - scrolled;
}

// A requested offset hides the grid's own until lay_out applies it; NaN marks that none is
// waiting.
float menu_t::scroll_offset() { return std::isnan(pending_scroll) ? grid->GetScroll()[1] : pending_scroll; }

// Computed pixel sizes are at least 1, so 0 forces a mismatch, and the revision bump makes lay_out
// reach that comparison. Both are needed for the new sheet to be loaded.
void menu_t::set_icon_sheet(const std::string& name) {
  if (icon_cell_size == 20 && name == icon_sheet_name.c_str()) return;
  icon_sheet_name = basic_string_t<char>(name);
  icon_cell_size = 20;
  pixel_size = 0;  // the fonts are made again
  ++geometry_revision;
}

// Starts at -1 to include the grid's held items. Headers are left alone, and rows pushed later
// take default_outline_colour again.
void menu_t::set_item_outline_colours() {
  for (int line = -1; line < static_cast<int>(grid->LineCount()); ++line) {
    auto& items = line < 0 ? grid->held_items : grid->lines[static_cast<size_t>(line)].items;
    for (Item& item : items) StoreOutline(item, 0xFF000000u);
  }
}

// Holding the token also marks that this menu has its group, so NewGroup runs once and later calls
// only raise it. Menus share one token while it lives.
void menu_t::bring_to_front() {
  menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
  if (!root_layer_token) {
    root_layer_token = RootLayer().lock();
    if (!root_layer_token) {
      root_layer_token = std::make_shared<int>(0);
      RootLayer() = root_layer_token;
    }
    widgets.NewGroup(grid.get());
  }
  widgets.RaiseGroup(grid.get());
}

// The gap of half the pixel size counts only when a row has both cells: at 30 pixels, a label 100
// wide and a value 50 wide need 165.
int menu_t::measure_rows() {
  D3DFont* label_font = grid->GetFont().get();
  D3DFont* value_font = value_column ? value_column->font.get() : nullptr;
  const int gap = pixel_size / 2;
  const auto row_width = [&](const Item* label, const Item* value) {
    int w = (label ? TextWidth(label_font, label->text) : 0) + (value ? TextWidth(value_font, value->text) : 0);
    if (label != nullptr && value != nullptr) w += gap;
    return w;
  };
  int widest = 0;
  const auto& labels = grid->lines[0].items;
  const auto* values = grid->LineCount() > 1 ? &grid->lines[1].items : nullptr;
  const size_t count = std::max(labels.size(), values ? values->size() : 0);
  for (size_t i = 0; i < count; ++i) {
    widest = std::max(widest, row_width(i < labels.size() ? &labels[i] : nullptr,
                                        values && i < values->size() ? &(*values)[i] : nullptr));
  }
  if (grid->HasLineHeaders()) {
    widest = std::max(widest, row_width(&grid->lines[0].header, values ? &grid->lines[1].header : nullptr));
  }
  return widest;
}

// Vertically, a view of 400, cells of 40, scroll 400 and cursor index 19 put the cursor at 360.
// That is beyond the margin at 300, so the new scroll is 600, a whole number of cells.
void menu_t::margin_scroll() {
  const menu2::GridT<int, int> c = grid->GetCursor();
  // Pending changes are settled first, because the placement below reads applied_scroll directly.
  grid->ScrollToCell(c);
  grid->RunPending();
  const float a[2] = {grid->applied_scroll[0], grid->applied_scroll[1]};
  const float view[2] = {grid->view_size[0], grid->view_size[1]};
  const float cell[2] = {grid->cell_size[0], grid->cell_size[1]};
  const float place[2] = {c.line * cell[0] - a[0], c.index * cell[1] - a[1]};
  float direction[2] = {0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    const float m = 0.25f * view[axis];
    if (place[axis] < m) direction[axis] = -0.5f;
    else if (place[axis] > view[axis] - m) direction[axis] = 0.5f;
  }
  if (direction[0] == 0 && direction[1] == 0) return;
  float to[2] = {a[0], a[1]};
  for (int axis = 0; axis < 2; ++axis) {
    if (direction[axis] == 0 || cell[axis] <= 0) continue;
    to[axis] = std::trunc(std::round((a[axis] + direction[axis] * view[axis]) / cell[axis]) * cell[axis]);
  }
  grid->SetScroll(to);
  grid->ScrollToCell(c);
}

// Geometry is rebuilt on the first call, after a changed scale or translation, or when
// geometry_revision has moved; a change of rotation alone does not trigger it. Waiting scroll and
// cursor requests come after the geometry, whose sizes they depend on.
void menu_t::lay_out(const draw::bone_t& context) {
  D3DXVECTOR3 scale{1, 1, 1}, translation{0, 0, 0};
  D3DXQUATERNION rotation;
  graphic::decompose(context.matrix, &scale, &rotation, &translation);
  bool forced = first_layout;
  if (scale != cached_scale || translation != cached_translation) {
    cached_scale = scale;
    cached_translation = translation;
    forced = true;
  }
  if (forced || geometry_revision != laid_out_revision) {
    laid_out_revision = geometry_revision;
    // The lower limit of 1 keeps a tiny scale from asking for a font of height zero. Font size 20
    // at scale 1.5 gives 30.
    const int p = std::max(1, static_cast<int>(std::nearbyint(font_size * scale.y)));
    if (p != pixel_size) {
      pixel_size = p;
      std::shared_ptr<D3DFont_UserIcon> sheet =
          icon_sheet_name.empty() ? DefaultUserIcon(p) : MakeNamedUserIcon(icon_sheet_name.c_str(), icon_cell_size);
      menu2::SFontRequest request;
      request.height = p;
      request.family = 2;
      request.vertical_adjust = std::numeric_limits<float>::quiet_NaN();
      grid->SetFont(menu2::CreateMenuFont(request));
      if (value_column) {
        value_column->font = menu2::GetFont(p, 1, false, 0, std::numeric_limits<float>::quiet_NaN());
        value_column->offset[0] = 0;
        value_column->offset[1] = static_cast<float>(p * 12 / 100);
      }
      for (D3DFont* f : {grid->font.get(), value_column ? value_column->font.get() : nullptr}) {
        if (f == nullptr) continue;
        f->iconSheet = sheet;
        // font_flag is read only when the fonts are remade, so changing it later has no effect
        // until the pixel size changes or set_icon_sheet resets it.
        f->flags = (font_flag ? kIconTextFlags | 0x2000000u : kIconTextFlags) & ~7u;
      }
    }
    // At 30 pixels and 120 percent a row is 36 high, so 10 rows need 360, or 396 with a header.
    const int h = line_height_percent * p / 100;
    // A negative count makes the list as tall as its content at this moment. push_row does not
    // raise geometry_revision, so rows added later do not by themselves change the height.
    const int r = visible_rows < 0 ? static_cast<int>(grid->lines[0].items.size()) : visible_rows;
    if (r == 1 && grid->show_scroll_bars) {
      grid->show_scroll_bars = 0;
      grid->change_flags |= menu2::CHANGE_CONTROLS;
    }
    float H = static_cast<float>(r * h);
    if (grid->HasLineHeaders()) {
      if (grid->header_height != h || grid->side_width != menu2::kAutoSize) {
        grid->header_height = static_cast<float>(h);
        grid->side_width = menu2::kAutoSize;
        grid->change_flags |= 0x01000001u;
      }
      H += h;
    }
    // A given width is scaled by the matrix, an automatic one with two columns comes from the
    // measured text, and an automatic single column is left to the grid.
    if (!std::isnan(width)) {
      const float W = std::nearbyint(width * scale.x);
      grid->SetCellSize(value_column ? std::floor(W / 2) : W, static_cast<float>(h));
      grid->SetSize(W, H);
    } else if (value_column) {
      const float W = static_cast<float>(measure_rows());
      grid->SetCellSize(std::floor(W / 2), static_cast<float>(h));
      grid->SetSize(W, H);
    } else {
      grid->SetCellSize(grid->explicit_cell_size[0], static_cast<float>(h));
      grid->SetSize(menu2::kAutoSize, H);
    }
    grid->AutoSize();
    grid->RunPending();
    if (on_layout) on_layout(*grid);
    const float W = grid->size[0];
    D3DXVECTOR2 anchor = position_;
    if (context.matrix.get() != graphic::identity_matrix().get()) {
      D3DXVec2TransformCoord(&anchor, &position_, context.matrix.get());
    }
    float x = anchor.x, y = anchor.y;
    // Alignment 0 centres the list on the anchor, so a width of 300 at x 640 starts at 490.
    // Alignment 1 ends it there, starting at 340, and other horizontal values start it at the
    // anchor.
    if (align_.horizontal == 0) x -= W / 2;
    else if (align_.horizontal == 1) x -= W;
    if (align_.vertical == 0) y -= H / 2;
    else if (align_.vertical == 1 || align_.vertical == 2) y -= H;
    grid->SetPosition(std::nearbyint(x), std::nearbyint(y));
    laid_out_width = static_cast<int>(std::ceil(W / menu2::MenuDisplayScale()));
  }
  // The request is applied once. Mode 1 then scrolls to the cursor, unless mode 2 already asks for
  // margin scrolling.
  if (!std::isnan(pending_scroll)) {
    grid->SetScroll(0, std::nearbyint(pending_scroll));
    pending_scroll = std::numeric_limits<float>::quiet_NaN();
    if (scroll_mode == 0) scroll_mode = 1;
  }
  if (pending_cursor != kNoCursor) {
    int line = value_column ? 1 : 0;
    int index = pending_cursor < 0 ? grid->GetCurrentLineSize() - pending_cursor : pending_cursor;
    // When set, on_place_cursor takes over the whole placement, including any SetCursor call.
    if (on_place_cursor) {
      on_place_cursor(*grid, line, index);
    } else {
      grid->SetCursor(line, index, true);
    }
    if (scroll_mode == 0) scroll_mode = 1;
    pending_cursor = kNoCursor;
  }
  if (scroll_mode == 1) grid->ScrollToCell(grid->GetCursor());
  if (scroll_mode == 2) margin_scroll();
  scroll_mode = 0;
  if (first_layout) {
    first_layout = false;
    const int last = static_cast<int>(grid->LineCount()) - 1;
    // The callback set in the constructor acts only on cursor moves, so a cursor still in the
    // label column is brought over here once.
    if (value_column && last > 0 && grid->GetCursor().line != last) {
      int line = last, index = grid->GetCursor().index;
      if (on_place_cursor) {
        on_place_cursor(*grid, line, index);
      } else {
        grid->SetCursor(line, index, true);
      }
    }
    grid->hover_request = 1;
    grid->snap_pointer = 0;
    menu2::CWidgets::GetInstance().hover_countdown = 2;
  }
}

// Builds the button completely before it replaces the one in its slot. Missing traits, a slot
// outside 0 to 2, or a menu not owned by a shared_ptr gives an empty result; the ownership is
// needed for shared_from_this below.
std::shared_ptr<repeat_storage_t> menu_t::make_aux_button(int slot, int32_t normal_id, int32_t hover_id,
                                                          int32_t pressed_id,
                                                          std::unique_ptr<aux_button_t::extra_area_t> extra_area,
                                                          any::CAny payload, inputter::container_t* restore,
                                                          std::unique_ptr<aux_button_t::traits_t> traits) {
  if (weak_from_this().expired() || !traits || slot < 0 || slot > 2) return {};
  std::unique_ptr<aux_button_t>& place = slot == 0 ? close_button : slot == 1 ? left_button : right_button;
  auto button = std::make_unique<aux_button_t>();
  // Ids met before in this call share their entry; an unknown id takes the last one resolved.
  std::vector<aux_button_t::image_entry_t> resolved;
  const aux_button_t::image_entry_t* last = nullptr;
  const int32_t ids[3] = {normal_id, hover_id, pressed_id};
  // Room for all three ids is reserved so that push_back never moves an entry that last points to.
  resolved.reserve(3);
  for (int i = 0; i < 3; ++i) {
    const aux_button_t::image_entry_t* entry = nullptr;
    for (const auto& seen : resolved) {
      if (seen.id == ids[i]) entry = &seen;
    }
    if (entry == nullptr && ids[i] != 0) {
      if (const imageinf_t* record = find_imageinf(ids[i])) {
        resolved.push_back({record, ids[i], std::make_shared<graphic::file_texture_t>(image_path(*record), 1)});
        entry = &resolved.back();
      }
    }
    // With ids 7, 0 and 7, where 7 has a record, one texture serves all three images. An
    // unresolved first id has nothing to fall back on and leaves its image as constructed.
    if (entry == nullptr) entry = last;
    if (entry != nullptr) button->images[static_cast<size_t>(i)] = *entry;
    last = entry;
  }
  button->images[3] = button->images[0];
  button->extra_area = std::move(extra_area);
  button->payload = std::move(payload);
  button->traits = std::move(traits);
  auto* repeatable = dynamic_cast<aux_button_t::repeatable_traits_t*>(button->traits.get());
  const int stored = button->traits->get_state();
  // A stored state is taken over only with a restore target. States 2 and 3 also give this menu
  // the focus there; for other states the traits are reset while the button keeps the state.
  if (restore != nullptr && stored != -1) {
    button->state = stored;
    if (stored == 2 || stored == 3) {
      restore->focus = std::static_pointer_cast<inputter::node_t>(shared_from_this());
    } else {
      button->traits->reset();
    }
  } else {
    button->traits->reset();
  }
  place = std::move(button);
  return repeatable != nullptr ? repeatable->store : nullptr;
}

void menu_t::make_close_button(any::CAny payload) {
  make_aux_button(0, 0x3FD, 0x3FE, 0x3FF, nullptr, std::move(payload), nullptr, std::make_unique<close_traits_t>());
}

void menu_t::prepare(const draw::bone_t& context) { lay_out(context); }

// While the root layer is alive, visible stays 1 and nothing is drawn here. Otherwise the grid is
// drawn at once and hidden again, so it is visible only during this call.
void menu_t::draw(const draw::bone_t&) {
  grid->visible = 1;
  if (root_layer_alive()) return;
  {
    menu2::CDrawStateGuard guard(false);
    if (grid->IsVisible()) {
      grid->drawn_serial = menu2::CWidgets::GetInstance().draw_serial;
      grid->Draw(0);
    }
  }
  grid->visible = 0;
}

void menu_t::draw_item(const Grid& g, const Item::SDrawParam& p) const {
  if (p.item == nullptr || p.font == nullptr) return;
  const Item& item = *p.item;
  const uint32_t colour = p.state == 0 ? item.colour : p.state == 1 ? item.unfocused_colour : item.inactive_colour;
  const int alignment = item.flags & 0x330000;
  std::array<uint32_t, 6>* cache = alignment == 0x100000 ? nullptr : &item.TextCache();
  // Value cells, their header included, use the column's font through a copied parameter, leaving
  // p untouched. They return before the flag changes below, which concern the label font.
  if (value_column && value_column->font && p.cell.line > 0) {
    Item::SDrawParam value = p;
    value.font = value_column->font.get();
    g.DrawCellText(value, item.text.c_str(), static_cast<int>(item.text.size()), colour, item.outline_colour,
                   value_column->offset, alignment, cache);
    return;
  }
  const uint32_t saved_flags = p.font->flags;
  const bool outside = p.cell.line < 0 || p.cell.index < 0;
  // A negative line or index marks a cell outside the rows, such as a header. The font is shared
  // with other cells, so the flags are put back after drawing, except that the low three bits stay
  // clear.
  if (outside) p.font->flags &= ~(0x800u | 7u);
  if (p.cell.line == 0 && (item.flags & 0x40000000)) {
    // Pieces after each backquote start again at the first piece's place, under the prefix.
    const std::string& text = item.text;
    size_t start = 0;
    size_t mark = text.find('`');
    g.DrawCellText(p, text.c_str(), static_cast<int>(mark), colour, item.outline_colour, nullptr, alignment, cache);
    std::string piece;
    while (mark != std::string::npos) {
      start = mark + 1;
      mark = text.find('`', start);
      const size_t end = mark == std::string::npos ? text.size() : mark;
      // A backquote at the very end draws no further piece, while two in a row still draw the
      // prefix alone for the empty piece between them.
      if (end == start && mark == std::string::npos) break;
      piece.assign(prefix.c_str());
      piece.append(text, start, end - start);
      g.DrawCellText(p, piece.c_str(), static_cast<int>(piece.size()), colour, item.outline_colour, nullptr, alignment,
                     cache);
    }
  } else {
    g.DrawCellText(p, item.text.c_str(), static_cast<int>(item.text.size()), colour, item.outline_colour, nullptr,
                   alignment, cache);
  }
  if (outside) p.font->flags = saved_flags & ~7u;
}

}  // namespace velkor::widget::menu
