#pragma once
// The scenario's two message windows (0 the lower "MSG", 1 the upper "UpperMSG"): what each
// keeps beside its text slot (layout, planes, face, frame, speaker and queued lines), the
// page-wide text state, and the layout and reset of a window.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/message_window/owned_handles.h"

class D3DFont;
class D3DPlane;
class D3DTexture;
class ISprite;


struct WindowPoint {
  int32_t x = 0;
  int32_t y = 0;
};

enum MessageWindowState : int32_t { kWindowClosed = 0, kWindowOpenOther = 1, kWindowOpenCurrent = 2 };

struct MessageWindowRecord {
  // Layout; text_top 0 means not laid out.
  int32_t window_top = 0;
  int32_t text_top = 0;
  int32_t text_x = 0;
  int32_t baseline = 0;
  WindowPoint anchors[4];        // 0 enter cursor, 1 name plate, 2 text origin, 3 spare
  bool anchors_from_frame = false;
  WindowPoint name_box;          // centre x, top y of the name plate
  bool name_box_left_aligned = false;
  WindowPoint enter_cursor;

  // Face picture.
  PlaneHandle face_plane;
  int32_t face_y = 0;
  int32_t face_right = 0;

  // The window texture (upper half shape, lower half colours) and its planes.
  TextureHandle texture;
  PlaneHandle background;
  PlaneHandle shadow;
  PlaneHandle mask;
  PlaneHandle word;

  uint32_t text_colour = 0xFFFFFFFF;  // unread text
  int32_t state = kWindowClosed;
  int32_t line_counter = -1;
  std::vector<int32_t> line_heights;  // of the page's lines so far

  std::string frame_name;       // empty: "message"; "*...": none
  std::string background_name;  // empty: "MsgBack.png"; "*...": none
  // The background picture last tried, and whether it loaded: a missing picture is not looked
  // for again every frame.
  std::string background_tried;
  bool background_found = false;
  std::string speaker_name;
  std::vector<std::string> queued_lines;
  SpriteHandle frame_sprite;
  std::shared_ptr<D3DFont> ruby_font;
  // Run by the next page commit; kept for the page after while it answers non-zero.
  std::function<int()> text_plane_notifier;
};

extern MessageWindowRecord g_MessageWindows[2];

// What the page on screen keeps for every window.
struct MessagePageState {
  int32_t auto_wait_ms = 0;       // the page's auto-mode wait
  double reveal_end = 0.0;        // start time of the page's last text run
  int32_t text_columns = 28;      // `_SetTextColumn`
  bool frame_shown = false;
  bool cursor_enabled = true;     // `_SetEnterCursor`
  bool cursor_follow_text = false;
  bool cursor_glyph_only = false;
};
extern MessagePageState g_MessagePage;

int CurrentMessageWindowIndex();
MessageWindowRecord& CurrentMessageWindow();
// The text object of a window: its text slot's font (made when missing).
D3DFont* MessageWindowFont(int index);

// trunc(font size x 1.1): one line of base-size text.
int MessageLineHeight();

// Lays the current window out when it has not been (text top 0): its frame with the button bar
// and the anchors, the text top, the name box and the enter-cursor point.
void LayoutMessageWindow();
// Resets one window record to its defaults (the text slot with it), releasing its planes,
// texture, face, frame and ruby font; the frame and background names stay.
void ResetMessageWindow(int index);
// The window's state lines for the status dump and the layout warnings.
void DumpMessageWindowState();
