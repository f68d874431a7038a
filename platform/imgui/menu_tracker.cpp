/*
 * Runs an open menu from first panel to final choice. An Open call starts a pop-up or a bar
 * drop-down, Handle then routes each pointer or key event to a handler, and Refresh reads the
 * menus again. The open panels form a stack in levels_, with placements_ holding at the same index
 * how each one was positioned, so both are always grown and cut together. Panels open through Push
 * and close from the deepest up, or all at once in Finish, which also records the result. After
 * Finish, Handle and Refresh do nothing.
 */
#include "platform/imgui/menu_tracker.h"

#include <utility>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"

namespace platform::imgui {
namespace {

// Item rectangles share the panel's coordinate space, so they must move with it or hit tests would
// miss.
void Offset(MenuPanelLayout* layout, int dx, int dy) {
  auto shift = [dx, dy](win::RECT& rect) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
  };
  shift(layout->rect);
  for (MenuItemBox& item : layout->items) shift(item.rect);
}

bool Selectable(const MenuItemBox& item) { return !item.separator; }

// Only separators are skipped: a greyed item can be highlighted, and Activate is what refuses to
// run it.
int FirstSelectable(const MenuPanelLayout& layout) {
  for (size_t i = 0; i < layout.items.size(); ++i) {
    if (Selectable(layout.items[i])) return static_cast<int>(i);
  }
  return -1;
}

// Finds the item by menu handle rather than by index, because an index taken before the owner
// changed the menu may now name another item.
int FindPopup(const MenuPanelLayout& layout, win::HMENU popup) {
  for (size_t i = 0; i < layout.items.size(); ++i) {
    if (layout.items[i].popup == popup) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

MenuTracker::MenuTracker(HWND owner, MenuTextMeasure measure, const MenuMetrics& metrics,
                         const win::RECT& screen)
    : owner_(owner), measure_(std::move(measure)), metrics_(metrics), screen_(screen) {}

void MenuTracker::OpenPopup(win::HMENU menu, win::POINT at, win::UINT flags) {
  // Kept for OnMouseUp, which reads from it whether the right button may choose. The bar paths
  // leave it at 0, so there only the left button does.
  popup_flags_ = flags;
  if (!win::IsMenu(menu)) {
    Finish(0);
    return;
  }
  Placement placement;
  placement.origin = Origin::Popup;
  placement.at = at;
  placement.flags = flags;
  Push(menu, placement);
}

void MenuTracker::OpenFromBar(const MenuPanelLayout* bar, int title) {
  bar_ = bar;
  // SwitchTitle ignores a request for the title already in bar_title_, so it has to start as none.
  bar_title_ = -1;
  if (!bar_ || title < 0 || static_cast<size_t>(title) >= bar_->items.size()) {
    Finish(0);
    return;
  }
  const MenuItemBox& box = bar_->items[static_cast<size_t>(title)];
  if (!box.popup) {
    Finish(box.greyed ? 0 : box.id);
    return;
  }
  SwitchTitle(title, false);
}

void MenuTracker::OpenBarByKeyboard(const MenuPanelLayout* bar, win::UINT key) {
  bar_ = bar;
  bar_title_ = -1;
  if (!bar_ || bar_->items.empty()) {
    Finish(0);
    return;
  }
  // No key given: the titles take the arrow keys in OnKey, which opens a drop-down only on Enter,
  // Up, Down or an access key.
  if (key == 0) {
    HighlightTitle(0);
    return;
  }
  const int title = TitleByAccessKey(key);
  if (title < 0) {
    Finish(0);
    return;
  }
  HighlightTitle(title);
  OpenHighlightedTitle();
}

// Dropping the panels is what puts OnKey into its bar mode, as it tests for an empty levels_.
void MenuTracker::HighlightTitle(int title) {
  levels_.clear();
  placements_.clear();
  bar_title_ = title;
}

void MenuTracker::OpenHighlightedTitle() {
  if (!bar_ || bar_title_ < 0 || static_cast<size_t>(bar_title_) >= bar_->items.size()) return;
  const MenuItemBox& box = bar_->items[static_cast<size_t>(bar_title_)];
  if (!box.popup) {
    if (!box.greyed) Finish(box.id);
    return;
  }
  const int title = bar_title_;
  // The title is already the current one, and SwitchTitle would return at once; clearing it first
  // lets the drop-down open.
  bar_title_ = -1;
  SwitchTitle(title, true);
}

int MenuTracker::TitleByAccessKey(win::UINT key) const {
  if (!bar_) return -1;
  for (size_t i = 0; i < bar_->items.size(); ++i) {
    if (bar_->items[i].text.access_key == key) return static_cast<int>(i);
  }
  return -1;
}

// Lays the panel out at 0,0 to learn its size, lets the placement function pick a corner on the
// screen, then shifts everything there. A 200 by 300 panel with origin 50,20 ends up spanning
// 50..250 by 20..320.
MenuPanelLayout MenuTracker::Place(win::HMENU menu, const Placement& placement) const {
  MenuPanelLayout layout = LayoutDropDown(menu, {0, 0}, measure_, metrics_);
  const int width = layout.rect.right - layout.rect.left;
  const int height = layout.rect.bottom - layout.rect.top;
  win::POINT origin;
  switch (placement.origin) {
    case Origin::Popup: origin = PlacePopup(width, height, placement.at, placement.flags, screen_); break;
    case Origin::Bar: origin = PlaceDropDown(width, height, placement.anchor, screen_); break;
    case Origin::Cascade:
      origin = PlaceCascade(width, height, placement.anchor, placement.parent_panel, screen_);
      break;
  }
  Offset(&layout, origin.x, origin.y);
  return layout;
}

void MenuTracker::Push(win::HMENU menu, const Placement& placement) {
  // May reallocate levels_, so references to a Level or its items must not be used after a Push.
  levels_.push_back({menu, Place(menu, placement), -1});
  placements_.push_back(placement);
}

// Keeps panels 0 to `level` and drops the deeper ones: with three open, CloseAfter(0) leaves just
// the first.
void MenuTracker::CloseAfter(size_t level) {
  if (levels_.size() > level + 1) {
    levels_.resize(level + 1);
    placements_.resize(level + 1);
  }
}

// Empties the stack, so callers must not touch a level or item reference once this returns.
void MenuTracker::Finish(win::UINT command) {
  finished_ = true;
  chosen_ = command;
  levels_.clear();
  placements_.clear();
}

void MenuTracker::Refresh() {
  if (finished_) return;
  if (owner_ && !win::IsWindow(owner_)) {
    Finish(0);
    return;
  }
  if (bar_) {
    if (bar_title_ < 0 || static_cast<size_t>(bar_title_) >= bar_->items.size()) {
      Finish(0);
      return;
    }
    const MenuItemBox& title = bar_->items[static_cast<size_t>(bar_title_)];
    // An empty stack is fine here: the title may be highlighted with its drop-down closed.
    if (!levels_.empty() && levels_[0].menu != title.popup) {
      Finish(0);  // the bar changed under the open drop-down
      return;
    }
    if (!placements_.empty()) placements_[0].anchor = title.rect;
  }
  // Goes from the outermost panel inward, since each cascade is anchored to its parent's item and
  // the parent must have its new layout first.
  for (size_t i = 0; i < levels_.size(); ++i) {
    Level& level = levels_[i];
    if (!win::IsMenu(level.menu)) {
      // Deeper panels hang from this one and go with it. The resize also ends the life of `level`,
      // so the loop must stop here.
      levels_.resize(i);
      placements_.resize(i);
      break;
    }
    if (i > 0) {
      const MenuPanelLayout& parent = levels_[i - 1].layout;
      // The parent may still exist but no longer hold this submenu; then the cascade has nothing
      // to hang from and closes.
      const int item = FindPopup(parent, level.menu);
      if (item < 0) {
        levels_.resize(i);
        placements_.resize(i);
        break;
      }
      placements_[i].anchor = parent.items[static_cast<size_t>(item)].rect;
      placements_[i].parent_panel = parent.rect;
    }
    level.layout = Place(level.menu, placements_[i]);
    // The highlight is a bare index, and the new layout may be shorter or have a separator there.
    if (level.highlighted >= static_cast<int>(level.layout.items.size()) ||
        (level.highlighted >= 0 && !Selectable(level.layout.items[static_cast<size_t>(level.highlighted)]))) {
      level.highlighted = -1;
    }
  }
  // A pop-up without panels is over, while a bar can go on with only a title highlighted.
  if (levels_.empty() && !bar_) Finish(0);
}

// Opens the submenu of an item beside its panel, replacing any other cascade of that panel. The
// owner is told first and may alter menus in response, so everything after the message is looked
// up anew.
void MenuTracker::OpenCascade(size_t level, int item, bool highlight_first) {
  if (level >= levels_.size() || item < 0 || static_cast<size_t>(item) >= levels_[level].layout.items.size()) return;
  const MenuItemBox& box = levels_[level].layout.items[static_cast<size_t>(item)];
  if (!box.popup || box.greyed) return;
  win::HMENU popup = box.popup;
  // Already open: the owner is not told again and the panel keeps its state, so repeated mouse
  // moves over the item cost nothing.
  if (levels_.size() > level + 1 && levels_[level + 1].menu == popup) {
    if (highlight_first) levels_[level + 1].highlighted = FirstSelectable(levels_[level + 1].layout);
    return;
  }
  CloseAfter(level);
  win::SendMessage(owner_, win::WM_INITMENUPOPUP, reinterpret_cast<win::WPARAM>(popup),
                   win::MAKELPARAM(static_cast<uint16_t>(box.position), 0));
  // The owner may have changed or rebuilt the menus it was told about.
  Refresh();
  // Refresh may have ended the menu or cut the stack below this level, and the submenu itself may
  // be destroyed.
  if (finished_ || level >= levels_.size() || !win::IsMenu(popup)) return;
  const MenuPanelLayout& parent = levels_[level].layout;
  const int at = FindPopup(parent, popup);
  if (at < 0) return;
  Placement placement;
  placement.origin = Origin::Cascade;
  placement.anchor = parent.items[static_cast<size_t>(at)].rect;
  placement.parent_panel = parent.rect;
  // The item may have moved to another index, so the highlight follows the submenu.
  levels_[level].highlighted = at;
  Push(popup, placement);
  if (highlight_first) levels_.back().highlighted = FirstSelectable(levels_.back().layout);
}

void MenuTracker::SwitchTitle(int title, bool highlight_first) {
  if (!bar_ || title < 0 || static_cast<size_t>(title) >= bar_->items.size() || title == bar_title_) return;
  levels_.clear();
  placements_.clear();
  bar_title_ = title;
  const MenuItemBox& box = bar_->items[static_cast<size_t>(title)];
  win::HMENU popup = box.popup;
  if (!popup) return;  // a command title: highlighted, chosen by a click or Enter
  win::SendMessage(owner_, win::WM_INITMENUPOPUP, reinterpret_cast<win::WPARAM>(popup),
                   win::MAKELPARAM(static_cast<uint16_t>(box.position), 0));
  // If the owner destroyed the popup while handling the message, the title stays highlighted with
  // no panel.
  if (finished_ || !win::IsMenu(popup)) return;
  Placement placement;
  placement.origin = Origin::Bar;
  placement.anchor = box.rect;
  Push(popup, placement);
  if (highlight_first) levels_.back().highlighted = FirstSelectable(levels_.back().layout);
}

// The common end of a click, Enter and a unique access key: a submenu opens, a command finishes
// the menu with its id, and separators and greyed items do nothing.
void MenuTracker::Activate(size_t level, int item, bool highlight_first) {
  if (level >= levels_.size() || item < 0 || static_cast<size_t>(item) >= levels_[level].layout.items.size()) return;
  const MenuItemBox& box = levels_[level].layout.items[static_cast<size_t>(item)];
  if (box.separator || box.greyed) return;
  if (box.popup) {
    OpenCascade(level, item, highlight_first);
  } else {
    Finish(box.id);
  }
}

void MenuTracker::Move(int step) {
  if (levels_.empty()) return;
  Level& level = levels_.back();
  const int count = static_cast<int>(level.layout.items.size());
  // Guarantees that the loop below finds an item to stop on.
  if (FirstSelectable(level.layout) < 0) return;
  // With nothing highlighted the walk starts just outside the list, so Down lands on the first
  // item and Up on the last.
  int at = level.highlighted >= 0 ? level.highlighted : (step > 0 ? -1 : count);
  for (int i = 0; i < count; ++i) {
    // Adding count keeps the remainder from going negative: with 5 items, Up from 0 gives -1, then
    // 4, and Down from 4 gives 0.
    at = ((at + step) % count + count) % count;
    if (Selectable(level.layout.items[static_cast<size_t>(at)])) break;
  }
  level.highlighted = at;
}

void MenuTracker::PickByAccessKey(win::UINT key) {
  if (levels_.empty()) return;
  const size_t deepest = levels_.size() - 1;
  Level& level = levels_[deepest];
  std::vector<int> matches;
  for (size_t i = 0; i < level.layout.items.size(); ++i) {
    const MenuItemBox& item = level.layout.items[i];
    if (Selectable(item) && item.text.access_key == key) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) return;
  if (matches.size() == 1) {
    level.highlighted = matches[0];
    Activate(deepest, matches[0], true);
    return;
  }
  // Several items share the key: each press moves to the next of them.
  int next = matches[0];
  // Matches are in ascending order, so the first one past the highlight is next; with matches 1, 4
  // and 6, a highlight on 4 moves to 6, and one on 6 wraps to 1.
  for (int candidate : matches) {
    if (candidate > level.highlighted) {
      next = candidate;
      break;
    }
  }
  level.highlighted = next;
}

int MenuTracker::LevelAt(win::POINT at) const {
  // Searched from the deepest panel because a cascade may overlap its parent. The decrement in the
  // condition lets the unsigned index stop cleanly after 0.
  for (size_t i = levels_.size(); i-- > 0;) {
    if (Contains(levels_[i].layout.rect, at)) return static_cast<int>(i);
  }
  return -1;
}

int MenuTracker::BarTitleAt(win::POINT at) const {
  return bar_ ? ItemAt(*bar_, at) : -1;
}

void MenuTracker::OnMouseMove(win::POINT at) {
  const int found = LevelAt(at);
  if (found >= 0) {
    const auto level = static_cast<size_t>(found);
    const int item = ItemAt(levels_[level].layout, at);
    levels_[level].highlighted = item;
    // True while the pointer is on the item whose cascade is open; closing it then would make the
    // panel reopen on every move.
    const bool keeps_cascade = item >= 0 && levels_.size() > level + 1 &&
                               levels_[level + 1].menu == levels_[level].layout.items[static_cast<size_t>(item)].popup;
    if (!keeps_cascade) CloseAfter(level);
    if (item >= 0) OpenCascade(level, item, false);
    return;
  }
  const int title = BarTitleAt(at);
  if (title >= 0) {
    SwitchTitle(title, false);
    return;
  }
  // Only the deepest panel loses its highlight, so the parents still mark the path to it.
  if (!levels_.empty()) levels_.back().highlighted = -1;
}

void MenuTracker::OnMouseDown(win::POINT at) {
  // A press inside a panel does nothing yet; OnMouseUp makes the choice.
  if (LevelAt(at) >= 0) return;
  const int title = BarTitleAt(at);
  if (title >= 0) {
    if (title == bar_title_) {
      Finish(0);  // a click on the open title closes its drop-down
    } else {
      SwitchTitle(title, false);
    }
    return;
  }
  Finish(0);
}

void MenuTracker::OnMouseUp(const MenuEvent& event) {
  const bool right_allowed = (popup_flags_ & win::TPM_RIGHTBUTTON) != 0;
  if (event.button != 1 && !(event.button == 2 && right_allowed)) return;
  const int found = LevelAt(event.at);
  if (found < 0) {
    // A command title of the bar is chosen where the click ends.
    const int title = BarTitleAt(event.at);
    if (title >= 0 && title == bar_title_ && levels_.empty()) {
      const MenuItemBox& box = bar_->items[static_cast<size_t>(title)];
      if (!box.popup && !box.greyed) Finish(box.id);
    }
    return;
  }
  const int item = ItemAt(levels_[static_cast<size_t>(found)].layout, event.at);
  if (item >= 0) Activate(static_cast<size_t>(found), item, false);
}

void MenuTracker::OnKey(win::UINT key) {
  // Alt or F10 again leaves the menu, as Escape does from the bar.
  if (key == win::VK_MENU || key == win::VK_F10) {
    Finish(0);
    return;
  }
  if (levels_.empty()) {
    // Only a bar's title is highlighted, its drop-down closed.
    const int count = bar_ ? static_cast<int>(bar_->items.size()) : 0;
    if (count == 0 || bar_title_ < 0) return Finish(0);
    switch (key) {
      case win::VK_ESCAPE: Finish(0); break;
      // Adding count - 1 steps left without going negative: with 4 titles, Left from 0 gives 3.
      case win::VK_LEFT: HighlightTitle((bar_title_ + count - 1) % count); break;
      case win::VK_RIGHT: HighlightTitle((bar_title_ + 1) % count); break;
      case win::VK_RETURN:
      case win::VK_DOWN:
      case win::VK_UP:
        OpenHighlightedTitle();
        break;
      default:
        if (const int title = TitleByAccessKey(key); title >= 0) {
          HighlightTitle(title);
          OpenHighlightedTitle();
        }
        break;
    }
    return;
  }
  const size_t deepest = levels_.size() - 1;
  const int highlighted = levels_[deepest].highlighted;
  // Points into levels_, so the cases below read it before they change the stack and pass on the
  // index instead.
  const MenuItemBox* item =
      highlighted >= 0 ? &levels_[deepest].layout.items[static_cast<size_t>(highlighted)] : nullptr;
  const int titles = bar_ ? static_cast<int>(bar_->items.size()) : 0;
  switch (key) {
    case win::VK_ESCAPE:
      if (deepest > 0) {
        CloseAfter(deepest - 1);
      } else {
        Finish(0);
      }
      break;
    case win::VK_UP: Move(-1); break;
    case win::VK_DOWN: Move(1); break;
    case win::VK_RIGHT:
      if (item && item->popup && !item->greyed) {
        OpenCascade(deepest, highlighted, true);
      } else if (titles > 0) {
        SwitchTitle((bar_title_ + 1) % titles, true);
      }
      break;
    case win::VK_LEFT:
      if (deepest > 0) {
        CloseAfter(deepest - 1);
      } else if (titles > 0) {
        SwitchTitle((bar_title_ + titles - 1) % titles, true);
      }
      break;
    case win::VK_RETURN:
      if (item) Activate(deepest, highlighted, true);
      break;
    default:
      PickByAccessKey(key);
      break;
  }
}

void MenuTracker::Handle(const MenuEvent& event) {
  if (finished_) return;
  switch (event.kind) {
    case MenuEvent::Kind::MouseMove: OnMouseMove(event.at); break;
    case MenuEvent::Kind::MouseDown: OnMouseDown(event.at); break;
    case MenuEvent::Kind::MouseUp: OnMouseUp(event); break;
    case MenuEvent::Kind::MouseLeave:
      if (!levels_.empty()) levels_.back().highlighted = -1;
      break;
    case MenuEvent::Kind::Key: OnKey(event.key); break;
    case MenuEvent::Kind::Cancel: Finish(0); break;
  }
}

}  // namespace platform::imgui
