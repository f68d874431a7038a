// The grid menu's answer to the container's input events: hit tests of cells and controls, hover
// selection and tool-tips, pointer presses and releases, thumb drags, the wheel, keys and pad,
// and the two hooks through which owners re-map inputs.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/input/input_application.h"
#include "menu2/callback_menu_links.h"
#include "menu2/grid_menu.h"
#include "platform/clock/elapsed_time.h"
#include "platform/win/display.h"

namespace menu2 {
namespace {

// Without an input application the answer is "not held", so a key check fails rather than crashes.
// The code indexes the snapshot's key array directly, so vk must lie inside that array.
bool KeyHeld(int vk) {
  DIApplication* input = DIApplication::Instance();
  return input != nullptr && (input->snapshot().keys[static_cast<size_t>(vk)] & kInputDown) != 0;
}
bool PadHeld(int button) {
  DIApplication* input = DIApplication::Instance();
  return input != nullptr && (input->snapshot().pad.joystick.buttons[static_cast<size_t>(button)] & kInputDown) != 0;
}
double RepeatDelay() {
  DIApplication* input = DIApplication::Instance();
  return input != nullptr ? input->snapshot().repeat_delay : 0.0;
}

}  // namespace

// The result's line tells the kind of hit: 0 or more is a cell, -5 a button, -2 a thumb, -4 and -3
// the track after and before a thumb, -6 the background if the caller asked for it, and -1
// nothing. For controls, index says which button or bar. While a glide runs nothing can be hit,
// and the container's force_pointer_event flag is set instead.
CMenu2::Cell CMenu2::HitTest(const float point[2], bool report_background) {
  if (GlideRunning()) {
    CWidgets::GetInstance().force_pointer_event = 1;
    return {-1, 0};
  }
  RunPending();
  const float x = point[0], y = point[1];
  if (x >= scroll_area[0] && x < scroll_area[2] && y >= scroll_area[1] && y < scroll_area[3]) {
    const Cell cell{first_visible.line + TruncateToInt((x - grid_origin[0]) / cell_size[0]),
                    first_visible.index + TruncateToInt((y - grid_origin[1]) / cell_size[1])};
    // A position past the last line or row, or a cell that hit_filter refuses, does not end the
    // test: it falls through to the controls and then to the background.
    if (cell.line < line_count && cell.index < row_count) {
      if (!hit_filter || hit_filter(*this, cell, GetCellRect(cell), point)) return cell;
    }
  }
  LayoutControls();
  for (int i = 0; i < 4; ++i) {
    if (!button_shown[i]) continue;
    auto* button = dynamic_cast<CButtonAppearance*>(buttons[i].appearance.get());
    if (button != nullptr && button->HitTest(point, buttons[i].param)) return {-5, i};
  }
  for (int i = 0; i < 2; ++i) {
    if (!(i == 0 ? v_bar_shown : h_bar_shown)) continue;
    auto* bar = dynamic_cast<CScrollBarAppearance*>(bars[i].appearance.get());
    if (bar == nullptr) continue;
    // The thumb is asked before the track on either side of it, so it wins wherever the areas
    // meet.
    if (bar->HitThumb(point, bars[i].param)) return {-2, i};
    if (bar->HitAfterThumb(point, bars[i].param)) return {-4, i};
    if (bar->HitBeforeThumb(point, bars[i].param)) return {-3, i};
  }
  return {report_background ? -6 : -1, 0};
}

// Moves within the same cell return at once, so a balloon is not rebuilt for every pointer event.
// Hits outside the cells are recorded too, which lets a return to the earlier cell show its
// balloon again.
void CMenu2::ShowHoverBalloon(const Cell& hit) {
  if (!show_balloon || hit == balloon_anchor.cell) return;
  balloon_anchor.cell = hit;
  HideBalloon(balloon_anchor);
  if (hit.line < 0) return;
  const CMenu2Item* item = GetItem(hit);
  if (item == nullptr) return;
  CMenu2Item::SBalloonParam p;
  p.item = item;
  p.state = DrawState();
  const SRectF r = GetCellRect(hit);
  p.x = r.left;
  p.y = r.top;
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  balloon_anchor.serial = show_balloon(*this, p);
}

// An item flag (0x10 for decide, 0x20 for cancel) withholds the cell, not the call: on_decide
// still runs, with a null cell.
void CMenu2::InvokeDecide(bool decided, const Cell* cell, bool by_pointer) {
  if (!on_decide) return;
  if (cell != nullptr) {
    const CMenu2Item* item = GetItem(*cell);
    if (item != nullptr && (item->flags & (decided ? 0x10 : 0x20))) cell = nullptr;
  }
  // Keeps the menu alive through the callback, which may release its last other owner.
  std::shared_ptr<CWidget> hold = weak_from_this().lock();
  on_decide(*this, decided, cell, by_pointer);
}

void CMenu2::DropDragIfNotFront() {
  if (drag && !IsFront()) drag.reset();
}

void CMenu2::DeleteDrag() {
  // The cell under the cursor is brought back into view when a thumb drag ends. This reads the
  // drag, so it has to come before the reset.
  if (drag && drag->hit.line == -2) ScrollToCell(cursor);
  const bool had = drag != nullptr;
  drag.reset();
  if (had) {
    CWidgets& widgets = CWidgets::GetInstance();
    widgets.last_pointer_x = widgets.last_pointer_y = kNoPointer;
  }
}

// Puts cursor and scroll back to where they were at the press and marks the event captured. It
// needs a live drag and leaves it in place, so a pointer that returns can carry on with it.
void CMenu2::Restore(SInputResult& r, SInputResult previous) {
  // Both values are copied first, so nothing below depends on the drag surviving SetCursor or
  // SetScroll.
  const Cell at_press = drag->cursor_at_press;
  const float scroll_at_press[2] = {drag->scroll_at_press[0], drag->scroll_at_press[1]};
  SetCursor(at_press, false);
  SetScroll(scroll_at_press);
  r = previous | RESULT_CAPTURED;
}

// Each move is worked out from the press position and not from the previous move, so rounding
// errors do not add up and the same pointer position asks for the same scroll.
SInputResult CMenu2::ThumbDrag(const SInputEvent& e, SInputResult previous) {
  SInputResult r = previous;
  const int b = drag->hit.index;
  auto* bar = b >= 0 && b < 2 ? dynamic_cast<CScrollBarAppearance*>(bars[b].appearance.get()) : nullptr;
  if (bar == nullptr || !(b == 0 ? v_bar_shown : h_bar_shown)) return r;
  const SRectF T = bar->GetThumbRect(bars[b].param);
  const float s = bar->GetScale() * MenuDisplayScale();
  // L is the distance the thumb can travel. With scale 1, length 200 and page 0.25 it is 150; if
  // content exceeds view by 750, a 30 pixel move scrolls by 30 * 750 / 150 = 150.
  const float L = s * bar->length * (1 - bar->page);
  const bool vertical = b == 0;
  // Only the distance across the bar is limited, to 96 from the thumb's centre line. Beyond it the
  // drag falls back to its starting state.
  const bool in_corridor = vertical ? std::fabs(e.x - (T.left + T.right) / 2) <= 96
                                    : std::fabs(e.y - (T.top + T.bottom) / 2) <= 96;
  if (!in_corridor) {
    Restore(r, previous);
    return r;
  }
  const int axis = vertical ? 1 : 0;
  const float moved = vertical ? static_cast<float>(e.y - drag->press_y) : static_cast<float>(e.x - drag->press_x);
  float D = L > 0 ? moved * (content_size[axis] - view_size[axis]) / L : 0.0f;
  const float unit = cell_size[axis];
  const Input_ID forward = vertical ? INPUT_DOWN : INPUT_RIGHT;
  const Input_ID backward = vertical ? INPUT_UP : INPUT_LEFT;
  // Only one hook is asked, and translate_input2 has precedence.
  TranslateFunc* hook = translate_input2 ? &translate_input2 : translate_input ? &translate_input : nullptr;
  if (hook != nullptr && unit != 0) {
    float accepted = 0;
    // Set: the hook is asked from the drag, not from a key.
    bool handled = true;
    // The hook is asked once for each whole cell between the press and the pointer, again on every
    // move. Returning 0 or the same input accepts the step; any other answer refuses it.
    while (D >= unit) {
      const Input_ID n = (*hook)(*this, forward, false, true, handled);
      if (n == 0 || n == forward) accepted += unit;
      D -= unit;
    }
    while (D <= -unit) {
      const Input_ID n = (*hook)(*this, backward, false, true, handled);
      if (n == 0 || n == backward) accepted -= unit;
      D += unit;
    }
    // The remainder counts only if some step was accepted. With unit 50 and a distance of 120, one
    // accepted and one refused step give 50 + 20 = 70; two refusals give 0.
    D = (accepted != 0 && D != 0) ? accepted + D : accepted;
  }
  const int n = unit == 0 ? 0 : static_cast<int>(std::round(D / unit));
  // Without a hook the scroll follows even moves too small to shift the cursor. With a hook, zero
  // steps mean a return to the press state.
  if (hook == nullptr || n != 0) {
    Cell target = drag->cursor_at_press;
    (vertical ? target.index : target.line) += n;
    SetCursor(target, false);
    float to[2] = {drag->scroll_at_press[0], drag->scroll_at_press[1]};
    to[axis] += D;
    // Set after the cursor, so the dragged position stands even if moving the cursor scrolled the
    // view.
    SetScroll(to);
    if (cursor_appearance) cursor_appearance->ResetAnimation();
    return previous | 0x0B;
  }
  Restore(r, previous);
  return r;
}

// Runs an input through the repeat filter, the held-key check, the first hook, the built-in
// re-mapping and the second hook, then executes it. The event counts as consumed whatever the
// outcome.
SInputResult CMenu2::Act(Input_ID id, bool is_repeat, bool by_pointer, SInputResult previous) {
  const SInputResult consume = previous | RESULT_CONSUMED | RESULT_CAPTURED;
  if (is_repeat) {
    if (id < 1 || id > max_repeat_input) return consume;
    if (id == INPUT_DECIDE) {
      const CMenu2Item* item = GetCursorItem();
      if (item != nullptr && (item->flags & 0x200)) return consume;
    }
  }
  int input = id;
  bool handled = false;
  bool dropped = false;
  if (!by_pointer) {
    // Decide and cancel that do not come from the pointer can be made to depend on one of these
    // keys or the pad button being down in the snapshot.
    if (input == INPUT_DECIDE && decide_needs_key && !(KeyHeld(0x0D) || KeyHeld(0xC3) || PadHeld(0))) dropped = true;
    if (input == INPUT_CANCEL && cancel_needs_key &&
        !(KeyHeld(0x1B) || KeyHeld(0x08) || KeyHeld(0x20) || PadHeld(1))) {
      dropped = true;
    }
  }
  if (dropped) {
    // A dropped input skips the first hook and the re-mapping, but still reaches translate_input2
    // as -1, and that hook may replace it.
    input = -1;
  } else {
    bool translated = false;
    if (translate_input) {
      const Input_ID n = translate_input(*this, static_cast<Input_ID>(input), is_repeat, by_pointer, handled);
      // Zero means the hook has no opinion. Any other answer, even the unchanged input, also
      // switches off the single-line re-mapping below.
      if (n != 0) {
        input = n;
        translated = true;
      }
    }
    // With a single line there is nowhere to go sideways, so horizontal inputs act along the rows.
    // Left and right become whole pages, not single steps.
    if (!translated && lines.size() == 1) {
      switch (input) {
        case INPUT_LEFT: case INPUT_PAGE_LEFT: input = INPUT_PAGE_UP; break;
        case INPUT_RIGHT: case INPUT_PAGE_RIGHT: input = INPUT_PAGE_DOWN; break;
        case INPUT_SCROLL_LEFT: input = INPUT_SCROLL_UP; break;
        case INPUT_SCROLL_RIGHT: input = INPUT_SCROLL_DOWN; break;
        case INPUT_FIRST_LINE: input = INPUT_HOME; break;
        case INPUT_LAST_LINE: input = INPUT_END; break;
        default: break;
      }
    }
    const double now = GetElapsedTime();
    if (input == INPUT_WHEEL_UP) {
      // The sign of last_wheel_time holds the direction: negative for up, positive for down. An up
      // at 10.0 stores -10.0; another at 10.2 on row 0 gives 0.2, within 0.3, and is not turned
      // into INPUT_UP. The time is renewed even then, so steady spinning stays stopped at the edge
      // until there is a pause.
      const bool stop = wrap_vertical && cursor.index == 0 && last_wheel_time < 0 && now + last_wheel_time <= 0.3;
      if (!stop) {
        input = INPUT_UP;
        by_pointer = false;
      }
      last_wheel_time = -now;
    } else if (input == INPUT_WHEEL_DOWN) {
      const bool stop = wrap_vertical && cursor.index >= row_count - 1 && last_wheel_time > 0 &&
                        now - last_wheel_time <= 0.3;
      if (!stop) {
        input = INPUT_DOWN;
        by_pointer = false;
      }
      last_wheel_time = now;
    }
  }
  // Sees the input after all re-mapping, together with the handled flag as the first hook left it.
  if (translate_input2) {
    const Input_ID n = translate_input2(*this, static_cast<Input_ID>(input), is_repeat, by_pointer, handled);
    if (n != 0) input = n;
  }
  ExecuteInput(static_cast<Input_ID>(input), is_repeat, by_pointer);
  return consume;
}

// The order of the stages matters: the balloon and on_pointer see moves first, then events
// captured elsewhere are turned away, and only then are moves, clicks, the wheel and keys dealt
// with.
SInputResult CMenu2::Input(const SInputEvent& e, SInputResult previous) {
  std::shared_ptr<CWidget> hold = weak_from_this().lock();
  const SInputResult consume = previous | RESULT_CONSUMED | RESULT_CAPTURED;
  const float point[2] = {static_cast<float>(e.x), static_cast<float>(e.y)};
  const bool synthetic = (e.flags & EVENT_SYNTHETIC) != 0;
  const bool press = (e.flags & EVENT_PRESS) != 0;
  const bool repeat = (e.flags & EVENT_REPEAT) != 0;

  if (e.id == INPUT_POINTER_MOVE) {
    if (show_balloon && (!(previous & RESULT_RECEIVED) || synthetic)) ShowHoverBalloon(HitTest(point, false));
    if (on_pointer) {
      const Cell h = HitTest(point, false);
      const int kind = h.line >= 0 ? 1 : (h.line == -1 || h.line == -6) ? 0 : 2;
      // A false answer ends the drag and keeps the move from selecting anything.
      if (!on_pointer(*this, point, h, kind)) {
        DeleteDrag();
        return previous;
      }
    }
  }
  if (previous & RESULT_CAPTURED) {
    drag.reset();
    return e.id == INPUT_POINTER_MOVE ? previous : consume;
  }
  if (e.id == INPUT_POINTER_MOVE) {
    // A menu in front has the pointer over it already: one that lies beneath (a list under its
    // pop-up) neither moves its cursor nor raises itself to the front.
    if ((previous & RESULT_POINTER_OVER) && !synthetic) return previous;
    DropDragIfNotFront();
    // Taken before the hit test, because the pointer may leave the thumb during a drag without
    // ending it.
    if (drag && drag->hit.line == -2) return ThumbDrag(e, previous);
    Cell h = HitTest(point, false);
    if (!drag || synthetic) {
      if (h.line == -1) return previous;
      if ((previous & RESULT_RECEIVED) && !synthetic) {
        CWidgets::GetInstance().RaiseGroup(this);
        CWidgets::GetInstance().force_pointer_event = 1;
        // Tested again after the raise, so what follows uses the hit as it stands with the group
        // in front.
        h = HitTest(point, false);
        if (h.line == -1) return previous;
      }
      if (h.line < 0) return previous | RESULT_POINTER_OVER;
      const CMenu2Item* item = GetItem(h);
      // Items with flag 0x08 are passed over by hovering: the cursor stays and the pointer is not
      // reported as over the menu.
      if (item != nullptr && (item->flags & 0x08)) return previous;
      // Synthetic moves only refresh the pointer-over result; they never move the cursor here.
      if (!synthetic) SetCursor(h, true);
      item = GetItem(h);
      return item != nullptr && !(item->flags & 0x100) ? previous | RESULT_POINTER_OVER : previous;
    }
    if (h == drag->hit) {
      if (cursor_appearance) cursor_appearance->ResetAnimation();
      bool over = drag->on_cell ? true : drag->hit.line != -1;
      if (drag->on_cell) {
        const CMenu2Item* item = GetItem(drag->cell);
        if (item != nullptr && (item->flags & 0x100)) over = false;
      }
      return over ? previous | RESULT_POINTER_OVER : previous;
    }
    // Off the pressed spot, the press is suspended rather than ended: cursor and scroll go back,
    // but the drag remains.
    SInputResult r = previous;
    Restore(r, previous);
    return r;
  }

  // Pointer moves have returned by now, so this is checked on presses, repeats and releases. Once
  // set it stays set for the life of the drag, even if the pointer comes back.
  if (drag && !drag->moved &&
      (std::abs(e.x - drag->press_x) > platform::win::GetSystemMetrics(platform::win::SM_CXDRAG) ||
       std::abs(e.y - drag->press_y) > platform::win::GetSystemMetrics(platform::win::SM_CYDRAG))) {
    drag->moved = 1;
  }

  if (e.id == INPUT_CLICK || e.id == INPUT_RIGHT_CLICK) {
    const int k = e.id == INPUT_CLICK ? 0 : 1;
    const bool option = (k == 0 ? decide_without_cell : cancel_without_cell) != 0;
    const Cell h = HitTest(point, option);
    if (press) {
      // A fresh press keeps an old drag only if the menu is in front and both place and button
      // match.
      if (!repeat && drag && (!IsFront() || drag->hit != h || drag->button != e.id)) drag.reset();
      if (repeat && h.line >= -1) return consume;
      if (!drag) {
        // Only a real press starts a drag; a repeat without one is swallowed.
        if (repeat) return consume;
        drag = std::make_unique<SDrag>();
        drag->on_cell = h.line >= 0 ? 1 : 0;
        drag->cell = h.line >= 0 ? h : Cell{-1, -1};
        drag->press_x = e.x;
        drag->press_y = e.y;
        drag->menu = this;
        drag->hit = h;
        drag->button = e.id;
        drag->cursor_at_press = GetCursor();
        while (change_flags & CHANGE_LAYOUT) Relayout();
        // The loop above has settled pending layout, so the recorded scroll is one that Restore
        // can return to.
        drag->scroll_at_press[0] = scroll[0];
        drag->scroll_at_press[1] = scroll[1];
        drag->repeat_time = GetElapsedTime() + RepeatDelay();
      }
      if (drag->hit != h || drag->button != e.id) return consume;
      if (k == 1) return consume;
      Input_ID input = INPUT_NONE;
      if (h.line == -5) {
        static constexpr Input_ID kButtonInputs[4] = {INPUT_UP, INPUT_LEFT, INPUT_DOWN, INPUT_RIGHT};
        input = kButtonInputs[std::clamp(h.index, 0, 3)];
      } else if (h.line == -4) {
        input = h.index == 0 ? INPUT_PAGE_DOWN : INPUT_PAGE_RIGHT;
      } else if (h.line == -3) {
        input = h.index == 0 ? INPUT_PAGE_UP : INPUT_PAGE_LEFT;
      }
      // Cells, thumbs and the background do nothing on the press itself: thumbs act on moves, the
      // others on release.
      if (input == INPUT_NONE) return consume;
      return Act(input, repeat, true, previous);
    }
    DropDragIfNotFront();
    bool act = false;
    if (drag) {
      // When acting without a cell is allowed, a press that never became a drag is enough. The
      // right button then counts anywhere, the left one on a cell or the background.
      act = option && !drag->moved && (k == 1 || h.line >= 0 || h.line == -6);
      if (drag->button == e.id) {
        if (drag->hit.line == -2) {
          ScrollToCell(cursor);
          act = false;
        } else if (drag->hit == h && h.line >= 0 && !option) {
          const bool whole_row = cursor_appearance && cursor_appearance->full_row;
          act = cursor.index == h.index && (cursor.line == h.line || whole_row) && GetItem(h) != nullptr;
        }
      }
      // Dropped before Act, so callbacks run from there find no drag in progress.
      drag.reset();
      CWidgets& widgets = CWidgets::GetInstance();
      widgets.last_pointer_x = widgets.last_pointer_y = kNoPointer;
    }
    if (!act) return consume;
    return Act(k == 0 ? INPUT_DECIDE : INPUT_CANCEL, false, true, previous);
  }
  if (e.id == INPUT_WHEEL_UP || e.id == INPUT_WHEEL_DOWN) {
    if (!press) return consume;
    return Act(e.id, repeat, true, previous);
  }
  if (!press) return consume;
  // Passed as not from the pointer, which makes the held-key checks in Act apply.
  return Act(e.id, repeat, false, previous);
}

}  // namespace menu2
