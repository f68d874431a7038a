#pragma once
// The backlog: the message log read again inside the message area, four entries at a time,
// scrolled by keys, pad, wheel, arrow buttons or a scroll bar, with an entry's voices played
// again on demand. The view lives in the message window's `backlog` slot; it fades in when
// opened and is destroyed by its draw step at the end of its fade-out.
#include <array>
#include <cfloat>
#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/win/types.h"
#include "script/message/message_log.h"
#include "script/message_window/owned_handles.h"

class CMenu;
class D3DFont;
class D3DPlane;
class D3DTexture;
class ISprite;


struct CBacklogButton {
  explicit CBacklogButton(bool up) : is_up(up) {}
  bool enabled = false;
  PlaneHandle plane;
  bool is_up;
  platform::win::RECT rect{};
};

struct CBacklogScrollBar {
  bool visible = false;
  PlaneHandle thumb;
  PlaneHandle cap_top;     // "scroll-bar thumb top"
  PlaneHandle cap_bottom;  // "scroll-bar thumb bottom"
  int pos = 0;
  int range = -1;
  int track_top = 0;
  int track_length = 0;
  int drag_start = INT_MAX;  // INT_MAX: not dragging
  int grab_y = 0;
  int drag_delta = 0;
  platform::win::RECT thumb_rect{};
  platform::win::RECT thumb_template{};  // relative to the thumb's position
  platform::win::RECT track_rect{};      // between the arrows

  bool dragging() const { return drag_start != INT_MAX; }
  // Where the thumb's centre line sits now.
  int ThumbPosition() const;
  // A new range (at least 1) rebuilds the bar; a new position only moves the thumb.
  void Set(int position, int new_range);
};

class CBacklogView : public CBacklogWindow {
 public:
  CBacklogView();
  ~CBacklogView() override;

  bool IsOpen() const override { return open; }
  const CMessageEntry* SlotEntry(int slot) const override;

  size_t top = 0;  // log index shown in slot 0
  std::array<const CMessageEntry*, kViewSlots> slots{};
  std::array<SpriteHandle, kViewSlots> voice_marks;
  CBacklogButton up_button{true};
  CBacklogButton down_button{false};
  CBacklogScrollBar scroll_bar;
  PlaneHandle back_plane;  // "BACK MSG BACK"
  double back_alpha = DBL_MAX;
  PlaneHandle hilight_plane;  // "BACK MSG HILIGHT"
  double hilight_alpha = DBL_MAX;
  bool hilight_dirty = true;
  bool open = true;
  int selected = -1;
  int mouse_x = INT_MAX;
  int mouse_y = INT_MAX;
  std::vector<CMenu*> hidden_menus;
  double fade = 0.0;
  std::array<bool, 3> restore{};  // layer 0 shown, layer 1 shown, the name plate
  PlaneHandle text_plane;          // "BACK MSG MESSAGE"
  D3DPlane* text_valid = nullptr;

  // Input state kept between frames.
  int mouse_gesture = 0;  // the code a held press started with
  // The voice mark sprite: 0 not tried yet, 1 present, -1 missing.
  int voice_sprite_state = 0;
  std::shared_ptr<D3DTexture> control_image;  // "frame4"
  bool control_image_missing = false;

  void SelectSlot(int slot);
};

// The view, or null.
CBacklogView* BacklogView();

void OpenBacklog(bool at_oldest);
void CloseBacklog();
// Modes: 0 move the selection by one, 1 move the view by one, 2 a page of three, 3 to the end.
bool ScrollBacklogUp(int mode);
bool ScrollBacklogDown(int mode);
bool ScrollBacklogTo(int index);
// Fills the four slots from `top` (fewer than four entries sit at the bottom); the last filled
// slot, -1 when none.
int FillBacklogSlots();
void UpdateBacklogScroll();
// The input step, once per frame before the scenario's own update. `frame_time` may come back
// as the smallest positive double, so that the scenario beneath stands still.
void UpdateBacklogInput(platform::win::POINT pointer, double* frame_time, bool* consumed);
// The draw step, after the message layers; destroys the view at the end of its fade-out.
void DrawBacklog();

// Screen terms of the message area.
struct BacklogMetrics {
  int char_pitch;  // P
  int line_pitch;  // Q
  int slot_height; // H
};
BacklogMetrics GetBacklogMetrics();
// Seconds of a fade: 0.2, or 0 with effects off.
double BacklogFadeTime();
// The log index the last page starts at (0 with fewer than five entries).
int BacklogLastTop();
// The font an entry is drawn with: the scenario font cache's match of its description (its
// time refreshed), else a new font added to the cache when the layer's font differs, else the
// layer's font.
D3DFont* BacklogEntryFont(const CMessageEntry& entry);
