#pragma once
// Keyboard and pad play of the title, built on its mouse handling: arrow keys move the real
// pointer onto the neighbouring clickable item, Enter and Esc become left and right clicks, and
// the pad's stick and buttons become those keys and clicks.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/win/types.h"

struct CursorCell {
  int32_t cx = 0;
  int32_t cy = 0;
  platform::win::RECT rect{};
  int32_t own_key = 0;            // a key that chooses this cell directly
  std::vector<int32_t> neighbours;  // left, up, right, down
};

inline constexpr int32_t kCursorUnset = std::numeric_limits<int32_t>::max();

class CCursor {
 public:
  virtual ~CCursor() = default;

  void Clear() { cells.clear(); }
  void AddCell(const platform::win::RECT& rect, int32_t own_key);
  const platform::win::RECT* GetCellRect(int32_t index) const;
  // Directions: 0 left, 1 up, 2 right, 3 down.
  int32_t FindNeighbour(int32_t cell, int direction) const;
  int32_t FindNeighbourAny(int32_t cell, int direction) const;
  // Fills every cell's neighbours.
  void LinkNeighbours();
  bool OnKey(HWND window, platform::win::POINT point, uint32_t key);

  std::vector<CursorCell> cells;
  std::vector<uint32_t> keys = {37, 38, 39, 40, 13, 27};
};

// Rebuilds the cursor cells of the title's list from its clickable items.
bool BuildCursorCells();

// Puts the pointer on the cell (x the centre, y the bottom row) and posts a mouse move.
void MoveMouseToCell(HWND window, const platform::win::RECT& rect);

// What the pad bridge reads of the input in one update.
struct TitleInputState {
  uint8_t keys[256] = {};
  uint8_t previous_keys[256] = {};
  uint8_t mouse[5] = {};
  uint8_t previous_mouse[5] = {};
  uint8_t pad[8] = {};
  uint8_t previous_pad[8] = {};
  bool pad_connected = false;
  int32_t stick_x = 0;
  int32_t stick_y = 0;
  int32_t axis_max = 0;
  int32_t wheel = 0;        // the frame's wheel movement
  int32_t wheel_notch = 0;  // 0 without a wheel
  double repeat_delay = 0.5;
  double repeat_interval = 0.05;
  bool wheel_enabled = false;  // "WheelEnable"
  bool ctrl_held = false;
  uint32_t fast_key = 256;  // the key of the fast-forward slot; 256 and above: none
};
// The input object's state now (the title reads it once per update).
TitleInputState ReadTitleInputState();
// Tests replace the reader; null restores the input object.
void SetTitleInputReader(TitleInputState (*reader)());

struct StickRepeatState {
  double timer_x = 0.0;
  double timer_y = 0.0;
  bool first_x = true;
  bool first_y = true;
};
extern StickRepeatState TitleStickRepeat;

void ReadStickRepeat(const TitleInputState& input, double dt, int* x, int* y);
// The bridge's right-button messages carry this in their wparam (no mouse-key flag uses it), so
// the title can tell them from the system's report of the same press.
inline constexpr uintptr_t kTitleBridgeButton = 0x10000;
// Posts the pad and mouse messages to the main window; the title's clock runs ten times as
// fast while a fast-forward input is held.
double TitlePadInput(double dt);

// While set, key and button messages of the title are not handled.
extern uint8_t TitleInputLock;
