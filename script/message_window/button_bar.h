#pragma once
// The eight buttons of the message window's bar (SKIP, AUTO, LOG, MENU, SAVE, QSAVE, LOAD,
// QLOAD): their looks, which are enabled, the slide-in with "MsgBtnAutoHide", and pointer, key
// and pad presses.
#include <climits>
#include <cstdint>

#include "lua/key_repeat_gate.h"
#include "script/message_window/message_window.h"

inline constexpr int kButtonCount = 8;
inline constexpr int kNoButton = 8;
inline constexpr int kSkipToChoiceButton = 9;
enum ButtonIndex { kSkipButton, kAutoButton, kLogButton, kMenuButton, kSaveButton, kQuickSaveButton, kLoadButton, kQuickLoadButton };
enum ButtonLook { kButtonEnable = 0, kButtonOver = 1, kButtonDown = 2, kButtonLatched = 3 };

struct BarRect {
  int32_t left = INT_MAX;  // INT_MAX: not measured
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool Measured() const { return left != INT_MAX; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

enum BarSide { kSideUndetermined = 0, kSideTop = 1, kSideBottom = 2, kSideLeft = -2, kSideRight = -1 };

struct ButtonBar {
  SpriteHandle sprite[kButtonCount];
  int state[kButtonCount] = {};
  bool enabled[kButtonCount] = {};
  BarRect rect[kButtonCount];
  BarRect bar_rect;
  int side = kSideUndetermined;
  BarRect zone;
  double shown = 0.0;
  int pressed = kNoButton;
  int side_reference_y = 0;    // point 2's y plus a line and a half
  int second_reference_y = 0;  // 2 x min(point 1 y, point 2 y) - area bottom
  KeyRepeatGate gate;
};
extern ButtonBar g_ButtonBar;

// Forgets the measured rectangles, the side and the hot zone.
void ClearButtonBarCaches();
// Deletes the button sprites (their states stay).
void DropButtonSprites();
// Recreates the button sprites from the frame file `name`.
void CreateButtonSprites(const char* name);

void SetButtonAnimation(int index);
bool SetButtonState(int state, int index);
bool GetButtonRect(int index, BarRect* rect, bool keep_cache);
BarRect GetBarRect();
int GetBarSide();
void LayoutButtonBar();

bool IsButtonBarShown();
// The current window is open with its text and lines, no fade runs and the backlog is closed.
bool AreMessageButtonsUsable();
bool IsButtonEnabled(int index);
void RefreshButtonEnables();
int UpdateButtonHover(bool pointer_active, bool any_button);
void RefreshButtonHover();
bool PressButton(int index, bool activate);
void OpenBacklogByKey();

struct BarPoint {
  int x = 0;
  int y = 0;
};
bool MovePointerOffBar(BarPoint* point);
void MovePointerOffButtons(BarPoint* pointer);
void UpdateButtonBarSlide(BarPoint pointer, double frame_time);

// One frame's keys and pointer buttons as the bar reads them.
struct BarKeys {
  bool left = false;
  bool right = false;
  bool enter = false;
  bool escape = false;
  bool pointer_down = false;      // left button held
  bool pointer_pressed = false;   // went down this frame
  bool pointer_released = false;  // went up this frame
};
// The keys from the input object.
BarKeys ReadBarKeys();
void UpdateButtonBarInput(bool* consumed, BarPoint* pointer, const BarKeys& keys, double dt);

// Hooks of services built elsewhere: the backlog's open and close and the skip to the next
// choice; unset hooks do nothing.
struct ButtonBarHooks {
  bool (*open_backlog)() = nullptr;   // true when it opened
  void (*skip_to_choice)() = nullptr;
  bool (*choice_listed)() = nullptr;  // a choice menu or sprite choices are shown
  bool (*skip_key_held)() = nullptr;
  void (*close_backlog)() = nullptr;  // unset: the view is dropped
};
extern ButtonBarHooks g_ButtonBarHooks;
