#pragma once
// An open menu: the drop-down panels shown (a pop-up or a bar's drop-down, and the cascades
// opened from it), the highlighted items, and what the user's pointer and keys do to them.
// The owner hears WM_INITMENUPOPUP before each panel opens, as the window's menu state depends
// on it. Nothing here draws.
#include <vector>

#include "platform/imgui/menu_input.h"
#include "platform/imgui/menu_layout.h"
#include "platform/win/menu.h"

namespace platform::imgui {

class MenuTracker {
 public:
  struct Level {
    win::HMENU menu = nullptr;
    MenuPanelLayout layout;
    int highlighted = -1;
  };

  MenuTracker(HWND owner, MenuTextMeasure measure, const MenuMetrics& metrics, const win::RECT& screen);

  // A pop-up at `at` with TrackPopupMenu's flags; its owner has been told of it already.
  void OpenPopup(win::HMENU menu, win::POINT at, win::UINT flags);
  // The drop-down of the bar title at `title` (an index into the bar layout's items); the bar
  // layout must outlive the tracker. A title without a drop-down is chosen at once.
  void OpenFromBar(const MenuPanelLayout* bar, int title);
  // The bar entered from the keyboard: the first title highlighted with its drop-down closed, or
  // with `key` the drop-down of the title with that access key (none: the menu closes).
  void OpenBarByKeyboard(const MenuPanelLayout* bar, win::UINT key);

  void Handle(const MenuEvent& event);
  // Reads the menus again (the owner may have changed them) and lays the panels out anew;
  // panels whose menu is gone close.
  void Refresh();

  bool finished() const { return finished_; }
  // The command chosen, 0 when the menu was closed without one.
  win::UINT chosen() const { return chosen_; }
  const std::vector<Level>& levels() const { return levels_; }
  // The bar title whose drop-down is open, -1 for a pop-up.
  int bar_title() const { return bar_title_; }

 private:
  enum class Origin { Popup, Bar, Cascade };
  struct Placement {
    Origin origin = Origin::Popup;
    win::POINT at;             // pop-up: the point and flags
    win::UINT flags = 0;
    win::RECT anchor;          // bar title or parent item
    win::RECT parent_panel;    // cascade: the panel it opens from
  };

  MenuPanelLayout Place(win::HMENU menu, const Placement& placement) const;
  void Push(win::HMENU menu, const Placement& placement);
  void OpenCascade(size_t level, int item, bool highlight_first);
  void CloseAfter(size_t level);
  void SwitchTitle(int title, bool highlight_first);
  // Highlights a title without opening its drop-down.
  void HighlightTitle(int title);
  void OpenHighlightedTitle();
  int TitleByAccessKey(win::UINT key) const;
  void Finish(win::UINT command);
  void Activate(size_t level, int item, bool highlight_first);
  void Move(int step);
  void PickByAccessKey(win::UINT key);
  void OnMouseMove(win::POINT at);
  void OnMouseUp(const MenuEvent& event);
  void OnMouseDown(win::POINT at);
  void OnKey(win::UINT key);
  int BarTitleAt(win::POINT at) const;
  // The deepest panel under the point, -1 for none.
  int LevelAt(win::POINT at) const;

  HWND owner_;
  MenuTextMeasure measure_;
  MenuMetrics metrics_;
  win::RECT screen_;
  std::vector<Level> levels_;
  std::vector<Placement> placements_;
  const MenuPanelLayout* bar_ = nullptr;
  int bar_title_ = -1;
  win::UINT popup_flags_ = 0;
  bool finished_ = false;
  win::UINT chosen_ = 0;
};

}  // namespace platform::imgui
