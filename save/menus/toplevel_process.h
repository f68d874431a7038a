#pragma once
// The "SystemMenu" process: lives exactly while a toplevel menu lives. It freezes the game
// beneath (old-style menus dimmed, balloons and sprites hidden, older widgets blocked), shows a
// blurred still of the last frame, and passes the frame's update and the window messages to the
// menus' hooks, newest first.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/win/window_handle.h"
#include "scene/process/process.h"

class CBalloon;
class CMenu;
class D3DPlane;
class ISprite;
namespace menu2 {
class CMenu2;
}

namespace velkor::save {

inline constexpr uint32_t kToplevelUpdateMessage = 0x450;
inline constexpr uint32_t kDeferredCloseMessage = 0x416;
inline constexpr uint32_t kNativeBoxAnsweredMessage = 0x456;

class toplevel_t : public CProcess, public std::enable_shared_from_this<toplevel_t> {
 public:
  using hook_fn = std::function<bool(HWND, uint32_t, uintptr_t, intptr_t)>;

  struct menu_state_t {
    CMenu* menu = nullptr;
    bool active = false;
    int32_t had_bit_2 = 1;
    int32_t had_bit_8000 = 1;
    std::map<const void*, std::pair<uint32_t, uint32_t>> item_colours;  // {earlier, dimmed}
  };
  struct blocker_t {
    std::shared_ptr<menu2::CMenu2> widget;
  };

  toplevel_t();
  ~toplevel_t() override;

  bool update(double dt) override;
  bool draw() override;
  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // Newest hook first; false at the first hook that consumed the message.
  bool dispatch(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Key 0 and no entry for an empty function; else -1, -2, ...
  int32_t add_hook(hook_fn function);
  // Unregistering only empties an entry, so that a hook may end its menu while the walk runs.
  void empty_hook(int32_t key);

  int32_t hook_counter = 0;
  std::map<int32_t, hook_fn> hooks;
  D3DPlane* background = nullptr;
  CMenu* saved_active_menu = nullptr;
  std::map<CMenu*, menu_state_t> menu_states;
  std::unique_ptr<blocker_t> blocker;
  std::map<CBalloon*, bool> balloon_states;
  std::map<ISprite*, std::pair<bool, bool>> sprite_states;
  bool deferred_message = false;

 private:
  void make_background();
  // Five faint draws of the still, about half a pixel and +-d apart, over black.
  void draw_background();
  void freeze_old_menus();
  void thaw_old_menus();
};

// Removes queued key (WM_KEYDOWN..WM_UNICHAR) or mouse (WM_LBUTTONDOWN..WM_MOUSEHWHEEL) messages
// of the main window; a WM_QUIT met is posted again and ends the flush.
void FlushKeyMessages();
void FlushMouseMessages();
// The key tables from the keys' present state, then both flushes.
void RefreshKeysAndFlush();
void PostMouseMoveAtCursor(HWND window);

// Offset of the four soft passes of the background: (float)(scale * 1.25) * 1.5.
float BackgroundBlurOffset(double screen_scale);

}  // namespace velkor::save
