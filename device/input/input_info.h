#pragma once
// velkor::input_info::input_inf_t: the input state each game mode updates once per frame after
// the poll. It condenses the snapshot into a key direction (arrows and numeric pad, with repeat
// events), a pad-stick direction, an XInput thumbstick direction, a combined direction that
// follows whichever of keys and pad was used last, the controller triggers as one axis, and
// mouse-wheel notches; and it owns the mouse-cursor updater.
#include <climits>
#include <cstdint>
#include <utility>

#include "device/input/input_direction.h"
#include "platform/win/types.h"

namespace velkor::input_info {

// What the input state reads from the application shell; the start-up sets it once.
struct shell_links_t {
  bool (*wheel_enabled)() = nullptr;               // the "WheelEnable" setting; null: on
  HWND (*main_window)() = nullptr;                 // the cursor's client coordinates
  platform::win::RECT (*content_rect)() = nullptr; // the content rectangle; null: empty
};
void set_shell_links(const shell_links_t& links);
const shell_links_t& shell_links();

template <class T>
class updater_t {
 public:
  virtual void update() = 0;
  T value;

 protected:
  ~updater_t() = default;
};

// A cursor position in client pixels (pixel centres at .5).
struct cursor_point_t {
  float x;
  float y;
};

class input_inf_t {
 public:
  class cursor_t : public updater_t<std::pair<cursor_point_t, bool>> {
   public:
    explicit cursor_t(input_inf_t* owner);
    // Takes the cursor's position; a changed position sets the inside flag against the content
    // rectangle and advances the owner's change counter.
    void update() override;

   private:
    input_inf_t* owner_;
  };

  input_inf_t();
  input_inf_t(const input_inf_t&) = delete;
  input_inf_t& operator=(const input_inf_t&) = delete;

  // Returns the new update serial.
  int32_t update();

  cursor_t cursor;
  int32_t update_serial = 1;  // advanced at the end of every update, never 0
  int32_t unused = 0;
  direction_state_t combined;
  direction_state_t keys;
  direction_state_t pad_stick;
  direction_state_t thumbstick;
  int32_t trigger_event = kEventHeld;  // kEventPressed while the trigger axis exceeds 0.1
  float trigger_axis = 0.0f;           // (left - right trigger) / 255
  int64_t wheel_total = 0;
  int32_t wheel_accumulator = INT_MAX;  // INT_MAX until the first wheel movement
  int32_t wheel_notches = 0;            // up away from the user, down toward
  int32_t start_serial = 1;             // advanced at the start of every update, never 0
  int32_t cursor_changes = 1;           // advanced by the cursor updater

 private:
  void update_wheel(int32_t movement, int32_t half);
};

}  // namespace velkor::input_info
