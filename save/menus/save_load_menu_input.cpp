// The save/load menu's input: paging by arrows, page keys, wheel and tabs, the focus ring, the
// keyboard shortcuts read from the key table once a frame, and dragging slots with the mouse.
#include <cmath>

#include "device/input/input_application.h"
#include "device/input/input_snapshot.h"
#include "menu2/callback_menu.h"
#include "save/menus/save_load_menu.h"
#include "save/menus/toplevel_links.h"

namespace velkor::save {
namespace {

using menu2::CMenu2;
using menu2::Input_ID;

// Pixels the pointer must travel with the button down before a press becomes a drag. Shorter
// movements stay clicks.
constexpr double kDragDistance = 16.0;
constexpr int kLeftButton = 0x01;
constexpr int kDeleteKey = 0x2E;
constexpr int kMinusKey = 0xBD;
constexpr int kLeftShift = 0xA0, kRightShift = 0xA1, kLeftControl = 0xA2, kRightControl = 0xA3;
// "1" ... "9", "0", minus, Delete.
constexpr std::array<int, 12> kShortcutKeys = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', kMinusKey, kDeleteKey};

// Reports the present state, not a fresh press; shortcut_keys finds the presses by comparing
// frames. The mask keeps the index inside a table of 256 keys, and without an input object no key
// counts as held.
bool MenuKeyHeld(int virtual_key) {
  DIApplication* input = DIApplication::Instance();
  return input != nullptr && (input->snapshot().keys[static_cast<size_t>(virtual_key & 0xFF)] & kInputDown) != 0;
}

// The primary button: the key table's entry, or the mouse table where the input object keeps it.
bool LeftButtonHeld() {
  DIApplication* input = DIApplication::Instance();
  if (input == nullptr) return false;
  const InputSnapshot& in = input->snapshot();
  return (in.keys[kLeftButton] & kInputDown) != 0 || (in.mouse.buttons[0] & kInputDown) != 0;
}

}  // namespace

void save_load_menu_t::go_to_page(int page, bool give_grid_focus) {
  std::shared_ptr<CMenu2> old = current_grid();
  // Cursor and focus are read before show_page, which replaces the current grid. Read afterwards
  // they would describe the new page.
  const CMenu2::Cell cell = old ? old->GetCursor() : CMenu2::Cell{0, 0};
  const bool grid_had_focus = old && old->IsFront();
  std::shared_ptr<CMenu2> grid = show_page(page);
  if (!grid) return;
  grid->SetCursor(cell, false);
  // Uses current_page rather than the argument, so the tab cursor follows the page really shown.
  widget->SetCursor(current_page, 0, false);
  // A switch from another widget, such as the page bar, leaves the focus there unless the caller
  // asks for the grid.
  if (give_grid_focus || grid_had_focus) menu2::CWidgets::GetInstance().BringToFront(grid.get());
}

void save_load_menu_t::step_page(int delta, bool fresh, bool wrap, bool keep_row) {
  const int count = page_count();
  int page = current_page + delta;
  if (page < 0 || page >= count) {
    // Only a fresh press wraps round, so a held key stops at the first or last page instead of
    // cycling.
    if (!(wrap && fresh)) return;
    // Adding the count first keeps the remainder from going negative: with 11 pages, stepping back
    // from page 0 gives (-1 + 11) % 11 = 10.
    page = (page + count) % count;
  }
  std::shared_ptr<CMenu2> old = current_grid();
  CMenu2::Cell cell = old ? old->GetCursor() : CMenu2::Cell{0, 0};
  const bool grid_had_focus = old && old->IsFront();
  // `line` is the column and `index` the row. Stepping left enters the new page in its right
  // column and stepping right in its left one, as if the pages lay side by side, and the row is
  // unchanged.
  if (keep_row) cell.line = delta < 0 ? 1 : 0;
  std::shared_ptr<CMenu2> grid = show_page(page);
  if (!grid) return;
  grid->SetCursor(cell, false);
  widget->SetCursor(current_page, 0, false);
  if (grid_had_focus) menu2::CWidgets::GetInstance().BringToFront(grid.get());
}

// Positions are grid 0, header bar 1 and, if present, operations bar 2. Any other widget, such as
// the page bar, counts as position 0.
void save_load_menu_t::focus_ring(CMenu2& from, bool forward) {
  std::shared_ptr<CMenu2> grid = current_grid();
  std::vector<CMenu2*> ring = {grid.get(), header_bar.get()};
  if (operations_bar) ring.push_back(operations_bar.get());
  size_t at = 0;
  if (&from == header_bar.get()) at = 1;
  if (operations_bar && &from == operations_bar.get()) at = 2;
  const size_t n = ring.size();
  for (size_t step = 1; step < n; ++step) {
    // Going backwards adds n - step instead of subtracting: from position 1 of 3 the first try is
    // (1 + 2) % 3 = 0. Missing, disabled or refusing widgets are passed over.
    CMenu2* next = ring[(at + (forward ? step : n - step)) % n];
    if (next != nullptr && next->enabled && menu2::CWidgets::GetInstance().BringToFront(next)) return;
  }
}

// True means the input belongs to the menu, even when the page could not change, so callers treat
// it as used up. Page keys may wrap; the wheel, Home and End do not.
bool save_load_menu_t::common_input(CMenu2& w, Input_ID id, bool repeat) {
  const bool fresh = !repeat;
  switch (id) {
    case menu2::INPUT_PAGE_UP: case menu2::INPUT_PAGE_LEFT: step_page(-1, fresh, true, false); return true;
    case menu2::INPUT_PAGE_DOWN: case menu2::INPUT_PAGE_RIGHT: step_page(1, fresh, true, false); return true;
    case menu2::INPUT_WHEEL_UP: step_page(-1, fresh, false, false); return true;
    case menu2::INPUT_WHEEL_DOWN: step_page(1, fresh, false, false); return true;
    case menu2::INPUT_HOME: case menu2::INPUT_FIRST_LINE: step_page(-current_page, fresh, false, false); return true;
    case menu2::INPUT_END: case menu2::INPUT_LAST_LINE:
      step_page(page_count() - 1 - current_page, fresh, false, false);
      return true;
    case menu2::INPUT_PREV_MENU: focus_ring(w, true); return true;
    case menu2::INPUT_NEXT_MENU: focus_ring(w, false); return true;
    default: return false;
  }
}

Input_ID save_load_menu_t::grid_input(CMenu2& grid, Input_ID id, bool repeat) {
  const CMenu2::Cell cell = grid.GetCursor();
  const Input_ID consumed = static_cast<Input_ID>(-1);
  switch (id) {
    case menu2::INPUT_UP:
    case menu2::INPUT_DOWN:
      // Moves inside the column are left alone. Only Up from row 0 and Down from row 4 leave the
      // grid, both for the page bar.
      if ((id == menu2::INPUT_UP && cell.index != 0) || (id == menu2::INPUT_DOWN && cell.index != 4)) return menu2::INPUT_NONE;
      // A held arrow stops at the edge; leaving the grid takes a new press.
      if (!repeat) {
        widget->SetCursor(current_page, 0, false);
        menu2::CWidgets::GetInstance().BringToFront(widget.get());
      }
      return consumed;
    case menu2::INPUT_LEFT:
      // From the right column Left stays within the page. From the left column it turns to the
      // previous page.
      if (cell.line != 0) return menu2::INPUT_NONE;
      step_page(-1, !repeat, true, true);
      return consumed;
    case menu2::INPUT_RIGHT:
      if (cell.line != 1) return menu2::INPUT_NONE;
      step_page(1, !repeat, true, true);
      return consumed;
    default:
      return common_input(grid, id, repeat) ? consumed : menu2::INPUT_NONE;
  }
}

Input_ID save_load_menu_t::page_bar_input(CMenu2& bar, Input_ID id, bool repeat) {
  const Input_ID consumed = static_cast<Input_ID>(-1);
  switch (id) {
    case menu2::INPUT_LEFT: step_page(-1, !repeat, true, false); return consumed;
    case menu2::INPUT_RIGHT: step_page(1, !repeat, true, false); return consumed;
    case menu2::INPUT_UP:
    case menu2::INPUT_DOWN: {
      if (repeat) return consumed;
      std::shared_ptr<CMenu2> grid = current_grid();
      if (!grid) return consumed;
      CMenu2::Cell cell = grid->GetCursor();
      // The page bar links both ends of the grid: Up enters at the bottom row and Down at the top
      // row, in the column last used.
      cell.index = id == menu2::INPUT_UP ? 4 : 0;
      grid->SetCursor(cell, false);
      menu2::CWidgets::GetInstance().BringToFront(grid.get());
      return consumed;
    }
    default:
      return common_input(bar, id, repeat) ? consumed : menu2::INPUT_NONE;
  }
}

void save_load_menu_t::frame_step() {
  // The step may close the menu (a Delete question answered at once never does, but a kind's
  // action might): hold it for the whole step.
  std::shared_ptr<toplevel_menu_t> self = shared_from_this();
  // Runs before the drag step, so a Delete pressed in the very frame a drag is released still
  // finds drag_slot set and is refused.
  shortcut_keys();
  if (!no_operations) drag_step();
}

void save_load_menu_t::shortcut_keys() {
  for (size_t i = 0; i < kShortcutKeys.size(); ++i) {
    const bool down = MenuKeyHeld(kShortcutKeys[i]);
    const bool pressed = down && !key_was_down[i];
    // Stored for every key in every frame, before any early exit. Otherwise a key held while its
    // shortcut was refused would fire later without a new press.
    key_was_down[i] = down;
    if (!pressed) continue;
    if (kShortcutKeys[i] == kDeleteKey) {
      if (no_operations) continue;
      std::shared_ptr<CMenu2> grid = current_grid();
      const int slot = grid ? slot_at(current_page, grid->GetCursor()) : -1;
      const slot_item_t* it = item(slot);
      // Delete acts on the grid's cursor slot only while the grid has the focus and nothing is
      // being dragged. The slot must exist and be either ordinary or the interrupt slot.
      const bool usable = drag_slot < 0 && grid && grid->visible && grid->IsActive() && grid->IsFront() && it != nullptr &&
                          it->exists && (slot < kOrdinarySlotCount || slot == kInterruptSlot);
      if (!usable) {
        play("se003");
        continue;
      }
      // Taken before mode is overwritten, so the menu can return to the operation it was in: from
      // kMoveDestination that is kMoveSource.
      const operation_mode back = OperationOf(mode);
      mode = kDeleteSlot;
      prompt.clear();
      source_slot = -1;
      apply_operation(slot, back);
      continue;
    }
    // The table's order gives the page: "1" is page 0, "0" is page 9 and minus is page 10. Keys
    // past the last page do nothing.
    const int page = static_cast<int>(i);
    if (!(widget->visible && widget->IsActive()) || page >= page_count()) continue;
    // The key of the page already shown does not rebuild it and only brings the focus back to the
    // grid.
    if (page != current_page) {
      go_to_page(page, true);
    } else if (std::shared_ptr<CMenu2> grid = current_grid()) {
      menu2::CWidgets::GetInstance().BringToFront(grid.get());
    }
    play("se001");
  }
}

bool save_load_menu_t::pointer_on_bin() const {
  if (!bin_image) return false;
  const float x = static_cast<float>(pointer[0]), y = static_cast<float>(pointer[1]);
  // The right and bottom edges are outside, matching the cell test in drag_step.
  return x >= bin_rect[0] && x < bin_rect[2] && y >= bin_rect[1] && y < bin_rect[3];
}

int save_load_menu_t::tab_under_pointer() const {
  const float point[2] = {static_cast<float>(pointer[0]), static_cast<float>(pointer[1])};
  const CMenu2::Cell hit = widget->HitTest(point, false);
  // The page bar is one row, so the hit's `line` is the page index.
  return hit.line >= 0 ? hit.line : -1;
}

void save_load_menu_t::end_drag_bars() {
  // The header bar comes back even without a switch: its "もどる" must stay reachable.
  if (header_bar) header_bar->SetEnabled(true);
  if (operations_bar) operations_bar->SetEnabled(true);
}

// A held button goes from idle to armed to dragging, and its release ends the gesture. dragging
// with a negative drag_slot is a spent press: it moved too far without picking up a slot and is
// ignored until the button is let go.
void save_load_menu_t::drag_step() {
  const platform::win::POINT at = MenuMousePosition();
  pointer = {at.x, at.y};
  const bool held = LeftButtonHeld();
  std::shared_ptr<CMenu2> grid = current_grid();
  if (held) {
    if (drag_slot < 0 && !press_armed && !dragging) {
      // Arms only when the grid itself has registered a click on a cell, so presses on the bars do
      // not start a drag.
      if (grid && grid->visible && grid->drag && grid->drag->on_cell && grid->drag->button == menu2::INPUT_CLICK) {
        press_armed = true;
        press_point = pointer;
        pressed_cell = {grid->drag->cell.line, grid->drag->cell.index};
      }
      return;
    }
    if (press_armed) {
      const double dx = pointer[0] - press_point[0], dy = pointer[1] - press_point[1];
      // A movement of 12 by 9 is 15 pixels and still a click; 12 by 11 is about 16.3 and starts
      // the drag.
      if (std::sqrt(dx * dx + dy * dy) < kDragDistance) return;
      press_armed = false;
      // Set before the checks below, so that a failed check spends the press instead of trying
      // again each frame.
      dragging = true;
      if (!grid || !grid->drag || grid->drag->cell.line != pressed_cell[0] || grid->drag->cell.index != pressed_cell[1]) return;
      const CMenu2::Cell cell{pressed_cell[0], pressed_cell[1]};
      const menu2::SRectF r = grid->GetCellRect(cell);
      // Fast movement can already have left the pressed cell when the distance is reached. Such a
      // press picks nothing up.
      if (!(pointer[0] >= r.left && pointer[0] < r.right && pointer[1] >= r.top && pointer[1] < r.bottom)) return;
      const int slot = slot_at(current_page, cell);
      const slot_item_t* it = item(slot);
      // Empty slots and the interrupt slot cannot be dragged.
      if (it == nullptr || !it->exists || slot == kInterruptSlot) return;
      drag_slot = slot;
      // drag_mode is what a drop will do and drag_return_mode where the menu goes afterwards. With
      // no operation chosen, slot 5 would be moved, but slot 100 or above is copied, as it is not
      // ordinary. In delete mode a drag moves and then returns to deleting.
      switch (mode) {
        case kCopySource: case kCopyDestination: drag_mode = kCopyDestination, drag_return_mode = kCopySource; break;
        case kMoveSource: case kMoveDestination: drag_mode = kMoveDestination, drag_return_mode = kMoveSource; break;
        case kDeleteSlot: drag_mode = kMoveDestination, drag_return_mode = kDeleteSlot; break;
        default:
          drag_mode = slot < kOrdinarySlotCount ? kMoveDestination : kCopyDestination;
          drag_return_mode = kNoOperation;
          break;
      }
      grid->drag.reset();
      set_mode(drag_mode, false, slot);
      // Usually negative, since the pointer is right of and below the cell's corner.
      // draw_background adds it to the pointer to place the picture.
      grab_offset = {r.left - static_cast<float>(pointer[0]), r.top - static_cast<float>(pointer[1])};
      // Both bars stay disabled for the length of the drag, and end_drag_bars must run on release
      // to bring them back.
      if (header_bar) header_bar->SetEnabled(false);
      if (operations_bar) operations_bar->SetEnabled(false);
      return;
    }
    if (drag_slot < 0) return;
    const bool shift = MenuKeyHeld(kLeftShift) || MenuKeyHeld(kRightShift);
    const bool control = MenuKeyHeld(kLeftControl) || MenuKeyHeld(kRightControl);
    // Shift turns a copy into a move and Control a move into a copy, and the choice stays after
    // the key is released. With both held the later test wins, so the drop copies.
    if (shift && mode == kCopyDestination) set_mode(kMoveDestination, false, drag_slot);
    if (control && mode == kMoveDestination) set_mode(kCopyDestination, false, drag_slot);
    const bool on_bin = pointer_on_bin() && drag_slot < kOrdinarySlotCount;
    // The pointer's shape is changed only on entering or leaving the bin, not every frame.
    if (on_bin != over_bin) {
      over_bin = on_bin;
      ToplevelLinks().set_cursor_type(on_bin ? 2 : 1);
    }
    const int tab = tab_under_pointer();
    // Hovering over a tab turns the page in mid-drag, which lets a slot be dropped on another
    // page.
    if (tab >= 0 && tab != current_page) go_to_page(tab, true);
    return;
  }
  if (!press_armed && !dragging) return;
  press_armed = false;
  dragging = false;
  if (drag_slot < 0) return;
  // Kept in a local because drag_slot is cleared before the operation runs, so that the menu no
  // longer counts as dragging by then.
  const int dragged = drag_slot;
  drag_slot = -1;
  if (over_bin) ToplevelLinks().set_cursor_type(1);
  over_bin = false;
  end_drag_bars();
  const float point[2] = {static_cast<float>(pointer[0]), static_cast<float>(pointer[1])};
  const CMenu2::Cell hit = grid ? grid->HitTest(point, false) : CMenu2::Cell{-1, -1};
  const int target = grid && hit.line >= 0 ? slot_at(current_page, hit) : -1;
  // A hit on the grid is settled before the bin is looked at. The mode left by the drag, copy or
  // move, decides what happens to the target.
  if (target >= 0) {
    source_slot = dragged;
    apply_operation(target, drag_return_mode);
    return;
  }
  if (pointer_on_bin() && dragged < kOrdinarySlotCount) {
    // The same change of mode that the Delete key makes, with the dragged slot in place of the
    // cursor's.
    mode = kDeleteSlot;
    prompt.clear();
    apply_operation(dragged, drag_return_mode);
    return;
  }
  // Reached when the drop changes nothing: one sound for a slot the bin does not take, another for
  // a drop on no target. The menu then goes back to its earlier mode with no source chosen.
  play(pointer_on_bin() ? "se003" : "se002");
  if (mode != drag_return_mode) set_mode(drag_return_mode, false, -1);
}

}  // namespace velkor::save
