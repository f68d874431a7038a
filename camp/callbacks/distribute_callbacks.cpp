/*
 * Supplies the callbacks of the menu that distributes youkon, and the arithmetic behind them. A
 * yes to the confirmation takes a snapshot, runs the commit, which moves the pending amounts to
 * the valet and writes the pool and the money, and then shows the results. Other helpers place a
 * figure through the device's current transforms and hook the grid's width and input. The commit
 * and answer callbacks hold the menu by reference, so the menu must outlive them; the input hook
 * holds it weakly.
 */
#include "camp/callbacks/distribute_callbacks.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "battle_records/bt_config.h"
#include "camp/system/camp_sound.h"
#include "data/party/youkon.h"
#include "data/sections/game_variables.h"
#include "device/graphics/drawing/graphic_device.h"
#include "menu2/grid_menu.h"
#include "platform/gfx/d3d9/device.h"
#include "vlib/log.h"
#include "vlib/math/rounding.h"

namespace velkor::camp {
namespace {

constexpr float kFigureLayoutX = 1184.0f;
constexpr float kFigureLayoutY = 684.0f;
constexpr int32_t kYoukonPoolConfig = 185;
constexpr int32_t kYoukonPoolDefault = 999;
constexpr uint32_t kMoneyVariable = 3;
// Must equal kPlayerYoukon in youkon_youriki_bindings.cpp, which reads the same variable for
// scripts.
constexpr uint32_t kYoukonPoolVariable = 4;

}  // namespace

device_view_t device_view_t::defaults() {
  device_view_t view{};
  const platform::win::RECT screen = menu2::MenuBackBufferRect();
  // A negative extent is raised to 0 first, because converting it to unsigned would give a huge
  // viewport.
  view.viewport = D3DVIEWPORT9{0, 0, static_cast<uint32_t>(std::max(0L, static_cast<long>(screen.right - screen.left))),
                               static_cast<uint32_t>(std::max(0L, static_cast<long>(screen.bottom - screen.top))), 0.0f,
                               1.0f};
  D3DXMatrixIdentity(&view.projection);
  D3DXMatrixIdentity(&view.view);
  D3DXMatrixIdentity(&view.world);
  return view;
}

// Each part that the device fails to report keeps its default, so the view is complete even
// without a device.
device_view_t device_view_t::read(IDirect3DDevice9Ex* device) {
  device_view_t view = defaults();
  if (device == nullptr) return view;
  D3DVIEWPORT9 viewport{};
  if (SUCCEEDED(device->GetViewport(&viewport))) view.viewport = viewport;
  D3DMATRIX matrix{};
  if (SUCCEEDED(device->GetTransform(D3DTS_PROJECTION, &matrix))) view.projection = D3DXMATRIX(matrix);
  if (SUCCEEDED(device->GetTransform(D3DTS_VIEW, &matrix))) view.view = D3DXMATRIX(matrix);
  if (SUCCEEDED(device->GetTransform(D3DTS_WORLD, &matrix))) view.world = D3DXMATRIX(matrix);
  return view;
}

// Projects the reference point only to learn its depth, then converts the wanted screen point back
// to world space at that depth. With scale 0.5 and origin 0, 0 the screen point is 592, 342.
D3DXVECTOR3 distribute_placement(const device_view_t& view, const D3DXVECTOR3& reference, float scale, float origin_x,
                                 float origin_y) {
  D3DXVECTOR3 projected;
  D3DXVec3Project(&projected, &reference, &view.viewport, &view.projection, &view.view, &view.world);
  const D3DXVECTOR3 screen(kFigureLayoutX * scale + origin_x, kFigureLayoutY * scale + origin_y, projected.z);
  D3DXVECTOR3 world = reference;
  D3DXVec3Unproject(&world, &screen, &view.viewport, &view.projection, &view.view, &view.world);
  return world;
}

action_callback_t make_device_capture(std::function<void(const device_view_t&)> placement) {
  return [placement = std::move(placement)] {
    // The device is read when the callback runs, not when it is made, so the placement sees the
    // transforms in force at that moment.
    const device_view_t view = device_view_t::read(graphic::current_device());
    placement(view);
  };
}

// Calling an empty std::function throws bad_function_call, which becomes a log line, a sound and
// false. An empty function called deeper inside the action is caught the same way, after whatever
// the action had already done. Other exceptions pass through.
bool run_guarded(const action_callback_t& action, const char* what) {
  try {
    action();
    return true;
  } catch (const std::bad_function_call&) {
    LogPrintf("camp: %s has no callback; the action is refused", what);
    play_sound("se003");
    return false;
  }
}

int32_t youkon_pool_after(int64_t pool, int64_t total) {
  // A negative configured limit counts as 0, since clamp needs an upper bound no lower than its
  // lower one. With the default limit of 999, a pool of 500 less 120 gives 380, and a pool of 50
  // less 120 gives 0.
  const int64_t limit = std::max<int64_t>(get_config_int(kYoukonPoolConfig, kYoukonPoolDefault), 0);
  return static_cast<int32_t>(std::clamp<int64_t>(pool - total, 0, limit));
}

void commit_distribution(int32_t race, std::array<int32_t, 4>& pending, int32_t cost, int32_t money_before) {
  // Summed in 64 bits so that large amounts cannot overflow. Slot 0 is not used.
  const int64_t total = int64_t{pending[1]} + pending[2] + pending[3];
  for (int32_t index = 1; index <= 3; ++index) {
    if (pending[static_cast<size_t>(index)] != 0) data::add_valet_youkon(race, index, pending[static_cast<size_t>(index)]);
  }
  if (total != 0) {
    const std::vector<int32_t>& values = data::ivalues();
    const int64_t pool = values.size() > kYoukonPoolVariable ? values[kYoukonPoolVariable] : 0;
    data::set_ivalue(kYoukonPoolVariable, youkon_pool_after(pool, total));
  }
  // Starts from the money passed in, not the current variable, so repeating the call does not
  // charge twice: 1000 less 300 gives 700, and 200 less 300 stops at 0.
  data::set_ivalue(kMoneyVariable, static_cast<int32_t>(std::max<int64_t>(int64_t{money_before} - cost, 0)));
  pending = {0, 0, 0, 0};
}

action_callback_t make_distribute_commit(distribute_steps_t& menu, int32_t cost, int32_t money_before) {
  return [&menu, cost, money_before] {
    // Runs while the pending amounts are still set; commit_distribution zeroes them.
    menu.start_presentation();
    commit_distribution(menu.race(), menu.pending(), cost, money_before);
  };
}

answer_callback_t make_distribute_answer(distribute_steps_t& menu, action_callback_t commit, bool close_after,
                                         std::function<std::vector<std::shared_ptr<void>>()> result_sheets,
                                         std::function<bool()> cursor_auto_move) {
  return [&menu, commit = std::move(commit), close_after, result_sheets = std::move(result_sheets),
          cursor_auto_move = std::move(cursor_auto_move)](bool yes) {
    if (!yes) {
      // After a no, a menu that would have stayed open is refreshed; otherwise only the cursor is
      // reset, and only if automatic movement is on.
      if (!close_after) {
        menu.refresh();
      } else if (cursor_auto_move && cursor_auto_move()) {
        menu.reset_cursor();
      }
      return;
    }
    // The snapshot has to come before the commit, which changes the amounts, and the result sheets
    // are requested after it.
    menu.take_snapshot();
    run_guarded(commit, "the distribution's commit");
    std::vector<std::shared_ptr<void>> sheets = result_sheets ? result_sheets() : std::vector<std::shared_ptr<void>>{};
    action_callback_t follow_up;
    // The refresh is attached only when the menu stays open; a closing menu gets an empty
    // follow-up.
    if (!close_after) follow_up = [&menu] { menu.refresh(); };
    menu.show_results(std::move(sheets), std::move(follow_up));
    if (close_after) menu.close();
  };
}

// Rounds before multiplying, so the width is nine times a whole number: scale 0.75 gives 22.5,
// rounded to the even 22, and so 198.
float distribute_list_width(float scale) { return 9.0f * round_half_even(30.0f * scale); }

std::function<void(menu2::CMenu2&)> make_distribute_frame_hook(std::function<float()> display_scale) {
  return [display_scale = std::move(display_scale)](menu2::CMenu2& grid) {
    const float width = distribute_list_width(display_scale ? display_scale() : 1.0f);
    // The flags are raised only when the width changes, which avoids asking for a new layout on
    // every call.
    if (grid.size[0] == width) return;
    grid.size[0] = width;
    grid.change_flags |= menu2::CHANGE_LAYOUT | menu2::CHANGE_SIZE;
  };
}

std::function<int(menu2::CMenu2&, int, bool, bool, bool)> make_distribute_input_hook(std::weak_ptr<distribute_input_t> menu) {
  return [menu = std::move(menu)](menu2::CMenu2&, int input_id, bool is_repeat, bool by_pointer, bool handled) {
    // Locking keeps the menu alive for the length of the input call; once it is gone the hook
    // answers 0.
    const std::shared_ptr<distribute_input_t> held = menu.lock();
    return held ? held->input(input_id, is_repeat, by_pointer, handled) : 0;
  };
}

// Only -1 passes through; any other row result, 0 included, becomes 6.
int32_t shortcut_decide_result(int32_t row_result) { return row_result == -1 ? -1 : 6; }

}  // namespace velkor::camp
