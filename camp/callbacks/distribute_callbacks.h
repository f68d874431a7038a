#pragma once
// The callbacks of the youkon distribution menu: the presentation's placement from the device's
// view, the list hooks, the question and its answer, and the commit of the pending amounts.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/callbacks/key_binding_callbacks.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "menu2/grid_menu.h"
#include "platform/gfx/math/d3dx_math.h"

class IDirect3DDevice9Ex;

namespace velkor::camp {

// The steps of the distribution menu that its callbacks run.
class distribute_steps_t {
 public:
  virtual ~distribute_steps_t() = default;
  virtual int32_t race() const = 0;
  // Pending youkon amounts, index 1 to 3 used.
  virtual std::array<int32_t, 4>& pending() = 0;
  virtual D3DXVECTOR3 reference_point() const = 0;
  virtual void place_presentation(const D3DXVECTOR3& world) = 0;
  virtual void start_presentation() = 0;
  virtual void take_snapshot() = 0;
  // The result sheets, then the follow-up (empty when the menu closes).
  virtual void show_results(std::vector<std::shared_ptr<void>> sheets, action_callback_t follow_up) = 0;
  virtual void refresh() = 0;
  virtual void close() = 0;
  virtual void reset_cursor() = 0;
};

// What the device says of the 3D view; a failed read leaves its default (the full-screen
// viewport, identity matrices).
struct device_view_t {
  D3DVIEWPORT9 viewport;
  D3DXMATRIX projection;
  D3DXMATRIX view;
  D3DXMATRIX world;

  static device_view_t defaults();
  static device_view_t read(IDirect3DDevice9Ex* device);
};

// The world position whose screen point is the layout point (1184, 684) at the reference
// point's depth.
D3DXVECTOR3 distribute_placement(const device_view_t& view, const D3DXVECTOR3& reference, float scale, float origin_x,
                                 float origin_y);

// Reads the device and runs the placement; an empty placement raises std::bad_function_call.
action_callback_t make_device_capture(std::function<void(const device_view_t&)> placement);

// Runs a callback the way the widgets do: an empty one refuses the action with "se003" and a
// log line. False when it was refused.
bool run_guarded(const action_callback_t& action, const char* what);

// The youkon pool after giving `total` of it away, kept within 0 .. configuration 185 (999 by
// default); computed in 64 bits.
int32_t youkon_pool_after(int64_t pool, int64_t total);
// Adds the pending amounts to the companion, takes them from the pool, pays the cost and zeroes
// the pending amounts.
void commit_distribution(int32_t race, std::array<int32_t, 4>& pending, int32_t cost, int32_t money_before);
// The commit action of the answer: the presentation, then the commit.
action_callback_t make_distribute_commit(distribute_steps_t& menu, int32_t cost, int32_t money_before);

// The answer to the distribution question. Yes: snapshot, commit, the result sheets and the
// follow-up; no: a refresh, or with the menu closing the cursor reset under "CursorAutoMove".
answer_callback_t make_distribute_answer(distribute_steps_t& menu, action_callback_t commit, bool close_after,
                                         std::function<std::vector<std::shared_ptr<void>>()> result_sheets,
                                         std::function<bool()> cursor_auto_move);

// The frame hook's width: 9 x round_half_even(30 x scale).
float distribute_list_width(float scale);
// Keeps the list's first size at that width, asking for a new layout when it changes.
std::function<void(menu2::CMenu2&)> make_distribute_frame_hook(std::function<float()> display_scale);

// The menu's input step, reached through a weak hold: a closed menu gets no input (0).
class distribute_input_t {
 public:
  virtual ~distribute_input_t() = default;
  virtual int input(int input_id, bool is_repeat, bool by_pointer, bool handled) = 0;
};
std::function<int(menu2::CMenu2&, int, bool, bool, bool)> make_distribute_input_hook(std::weak_ptr<distribute_input_t> menu);

// The shortcut list's decide: -1 stays -1, anything else schedules the action (6).
int32_t shortcut_decide_result(int32_t row_result);

}  // namespace velkor::camp
