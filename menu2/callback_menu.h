#pragma once
// The older, self-contained menus: a vertical list of text items in a skinned window, driven by
// one callback that receives every event. Every constructed menu sits in one process-wide list;
// one of them is current (it has the cursor and the keyboard). Main thread only.
#include <cstdint>
#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "device/text/balloon.h"
#include "device/text/d3d_font.h"
#include "platform/win/types.h"

class CMenu;
class D3DTexture;

namespace menu2 {
class CVirtual;
}

struct CMenuItem {
  static constexpr int kNeverHighlighted = 0x2;
  static constexpr int kCentred = 0x4;
  static constexpr int kNotSelectable = 0x8;
  static constexpr int kCannotDecide = 0x10;
  static constexpr int kRightAligned = 0x20;

  int flags = 0;
  const char* text = nullptr;  // owned by the menu once added
  D3DCOLOR colour = 0xFFFFFFFF;
  const char* tip_text = nullptr;
  int reserved = 0;
  platform::win::RECT extent{};
};

struct CMenuItemDrawInfo {
  int index;
  platform::win::RECT rect;
  CMenuItem* item;
  int reserved[2];
  int flags;
  const char* text;
  D3DCOLOR colour;
  const char* tip_text;
  int item_reserved;
  int extent_left, extent_top, extent_right;
};

// An item with its own copies of the texts.
struct COwnedMenuItem {
  CMenuItem item;
  std::string text;
  std::string tip_text;
};

// Codes 16 and 21 pass pointers in `arg`.
using CMenuCallback = int (*)(CMenu* menu, int code, intptr_t arg, intptr_t user_data);

class CMenu {
 public:
  static constexpr int kDrawn = 0x1;
  static constexpr int kInactive = 0x2;
  static constexpr int kClosed = 0x4;
  static constexpr int kFreeScroll = 0x8;
  static constexpr int kNoArrows = 0x10;
  static constexpr int kNoThumb = 0x20;
  static constexpr int kWrap = 0x40;
  static constexpr int kModal = 0x80;
  static constexpr int kNoEdges = 0x100;
  static constexpr int kNoBackground = 0x200;
  static constexpr int kWarpPending = 0x400;
  static constexpr int kNoLatch = 0x800;
  static constexpr int kMovePointer = 0x1000;
  static constexpr int kMovePointerOnce = 0x2000;
  static constexpr int kPageByView = 0x4000;
  static constexpr int kSuspended = 0x8000;
  static constexpr int kBlurRequested = 0x20000;
  static constexpr int kBlurRegistered = 0x40000;
  static constexpr int kCentredPosition = static_cast<int>(0x80000000u);

  CMenu();
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  static CMenu* Open(CMenu* menu, int y, int line_height, CMenuCallback callback,
                     intptr_t user_data, int flags);
  void SetFont(const D3DFont::SDescription& description);
  int AddItem(const CMenuItem& src);
  // A negative index is the cursor's item; throws std::out_of_range past the end.
  CMenuItem* GetItem(int index);
  int Notify(int code, intptr_t arg);
  static void Activate(CMenu* menu);
  void Layout();
  int Draw();
  static bool AllClosed();
  static void ResetCursorBlink();
  // The list of every constructed menu, oldest first.
  static const std::list<CMenu*>& List();
  static bool IsListed(const CMenu* menu);
  static CMenu* Current();

  int ItemCount() const { return static_cast<int>(items.size()); }
  // The current view size: the content size while the view is unset.
  int ViewWidth() const;
  int ViewHeight() const;

  D3DTexture* frame[5] = {};
  D3DCOLOR frame_colour = 0xFFFFFFFF;
  int reserved0 = 0;
  D3DFont::SDescription font_desc{};
  std::vector<std::unique_ptr<COwnedMenuItem>> items;
  D3DFont* font = nullptr;
  std::vector<D3DFont*> item_fonts;
  int fit_text = 0;
  platform::win::RECT up_rect{}, down_rect{}, thumb_rect{};
  int cursor = 0;
  int reserved1 = 0;
  CMenuCallback callback = nullptr;
  intptr_t user_data = 0;
  int edge_x = 0, edge_y = 0, corner_x = 0, corner_y = 0;
  int input_layer = 0;
  int up_offset[2] = {0, 0};
  int down_offset[2] = {0, 0};
  std::shared_ptr<menu2::CVirtual> blur;
  int flags = 0;
  int x = 0, y = 0;
  int view_width = 0, view_height = 0;
  int content_width = 0, content_height = 0;
  int line_height = 0;
  int max_lines = 1;
  int scroll = 0;
  platform::win::RECT outer_rect{}, inner_rect{};
  int depth_group = 0;
  double update_dt = 0.0;
  int wheel_accumulator = 0;

 private:
  bool EnsureFont();
  void ReleaseCurrent();
  void DrawFrame(int X, int Y, int w, int h, double f);
  void DrawScrollControls(int X, int Y, int w, int h, double f);
  void DrawItems(int X, int Y, int w, int h);
};

// The process-wide state the callback menus share.
struct SCallbackMenuState {
  std::list<CMenu*> menus;
  CMenu* current = nullptr;
  double cursor_time = 0.0;
  int tooltip_delay = 0;
  std::unique_ptr<CBalloon> tooltip;
  std::array<int32_t, 16> metrics{};
  bool metrics_read = false;
  // Input state.
  int pressed_control = 0;  // 0 none, 1 up arrow, 2 down arrow, 3 thumb
  int drag_offset = 0;
  int input_latch = 0;
  int key_code = 0;
  int repeat_code = 0;
  double repeat_timer = 0.0;
};
SCallbackMenuState& CallbackMenuState();

// The menus' font description: start-up sets the default text font at the base text height.
// It is also the program's default menu-frame layout, whose first field (the height) owners
// replace with the text size they lay their rows out for.
D3DFont::SDescription& MenuFontDesc();

// Replaces the menu's frame layout: its font is made from `layout`, the item texts are measured
// with it again and the window is laid out again.
void SetMenuFrame(CMenu* menu, const D3DFont::SDescription& layout);

// The wheel rebound value of the input object (0 without one).
int WheelRebound();

void DrawAllMenus();
void UpdateMenus(double dt);
int MoveCursor(CMenu* menu, int delta);
void HoverMenus();
bool GetItemRect(CMenu* menu, platform::win::RECT* out, int index);
int MenuWindowHook(uint32_t message);
// The mouse in client coordinates, (INT_MIN, INT_MIN) while the main window is not active.
platform::win::POINT MenuMousePosition();
