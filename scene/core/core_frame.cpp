// The core's frame: the advance step (mode time, frame state, passes, booster sub-steps) and the
// draw step (clear, root context, 2D drawing, release of parked objects, life tokens).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "scene/core/core.h"
#include "scene/core/core_registry.h"
#include "scene/core/has_adv.h"
#include "scene/links/scene_links.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"

namespace velkor::core {
namespace {

constexpr double kSubStep = 1.0 / 59.0;
// The smallest positive normal double: time that counts as passing without moving anything.
constexpr double kTinyStep = DBL_MIN;

// The least number of booster sub-steps, fixed at the first booster step of the run.
int minimum_sub_steps(bool immediate_present) {
  // Initialised once per process: the first caller's immediate_present decides, and later
  // arguments are ignored.
  static const int minimum = immediate_present ? 1 : 2;
  return minimum;
}

graphic::matrix_handle_t screen_matrix() {
  // Built on the first call and then shared, so a later change of the content rectangle does not
  // reach it.
  static const graphic::matrix_handle_t matrix = [] {
    const platform::win::RECT content = scene_links::shell().content_rect();
    auto m = std::make_shared<D3DXMATRIXA16>();
    D3DXMatrixScaling(m.get(), static_cast<float>(content.right - content.left) / 1280.0f,
                      static_cast<float>(content.bottom - content.top) / 720.0f, 1.0f);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, static_cast<float>(content.left), static_cast<float>(content.top), 0.0f);
    // Scale first, then move. With content from (0, 60) to (1920, 1140) the scale is 1.5 and (100,
    // 100) lands on (150, 210); the other order would scale the offset of 60 as well.
    D3DXMatrixMultiply(m.get(), m.get(), &translation);
    return graphic::matrix_handle_t(m);
  }();
  return matrix;
}

void check_pad_system_button() {
  if (scene_links::input().pad_system_button_pushed()) scene_links::shell().post_system_menu();
}

}  // namespace

void core_t::run_timers(double dt) {
  // Holds expired objects until the loop is over, so a destructor that touches `timed` cannot
  // invalidate the iterator.
  std::vector<std::shared_ptr<void>> released;
  for (auto it = timed.begin(); it != timed.end();) {
    if (std::isnan(it->remaining)) {
      released.push_back(std::move(it->object));
      it = timed.erase(it);
      continue;
    }
    it->remaining -= dt;
    // NaN marks an entry as expired, and the next call releases it. With 0.02 left and steps of
    // 0.016, the first call leaves 0.004, the second marks it and the third lets the object go.
    if (!(it->remaining > 0.0)) it->remaining = std::numeric_limits<double>::quiet_NaN();
    ++it;
  }
}

void core_t::release_deferred() {
  if (deferred.empty()) return;
  std::vector<std::shared_ptr<void>> released;
  // Emptied through a local, so an object parked by one of these destructors goes into the member
  // list and waits for the next release.
  released.swap(deferred);
  released.clear();
  // Keep the storage for the next frames.
  if (deferred.empty()) deferred.swap(released);
}

void core_t::repoll() {
  // Gives the next pass of the same frame new input while the clock moves by a negligible amount.
  // The poll has to come before input_info is updated.
  scene_links::input().advance_clock(kTinyStep);
  scene_links::input().poll();
  check_pad_system_button();
  input_info->update();
}

inputter::state_t core_t::build_state(CProcess* process, bool suppress, bool stale, bool boosted_now, bool held,
                                      double dt) const {
  inputter::state_t s;
  s.dt = dt;
  const HWND main = scene_links::shell().main_window();
  s.active = main != nullptr && scene_links::shell().active_window() == main && !suppress;
  s.topmost = is_top_process(process);
  s.held = held;
  s.boosted = boosted_now;
  s.inputs = inputs.get();
  s.cursor = cursor;
  // A suppressed step counts as inactive here too, so with pause_inactive() on it is also a
  // stopped one. Stopping clears `running`; a held step keeps it and loses only elapsed time and
  // focus.
  const bool stopped = (process != nullptr && process->active == 0) ||
                       (!s.active && scene_links::shell().pause_inactive()) ||
                       scene_links::shell().toplevel_menu_count() != 0;
  if (stopped) {
    s.running = false;
    s.elapsed = 0.0;
    s.focused = false;
  } else {
    s.running = true;
    s.elapsed = held ? 0.0 : dt;
    s.focused = held ? false : s.topmost;
  }
  s.fresh = s.focused && s.active && !stale;
  return s;
}

bool core_t::run_pass(CProcess* process, inputter::state_t& s) {
  // Cleared before the nodes run, so that a request for another pass made during this one is still
  // there for the caller. A true result means a script step has started and the caller must end
  // its passes.
  again = false;
  cursor->update();
  inputs->input(s);
  advancers->advance_all(s);
  registry().update_cursor(s);
  if (has_adv != nullptr) return has_adv->step_hook(process, s, *life);
  return false;
}

void core_t::advance_step(CProcess* process, bool held, double dt) {
  this->process = process;
  // Only a second advance without a draw in between releases here; otherwise the draw step has
  // already done it.
  if (stepped) {
    release_deferred();
  } else {
    stepped = true;
  }
  run_timers(dt);

  state_maker_t& S = *state;
  bool boosted_now = false;
  const bool skip_key = scene_links::input().skip_key_down();
  // The first step with a positive dt is turned into one of zero length and takes neither boost
  // nor time scale. A dt of 0 leaves the flag set for a later step.
  if (S.skip_once && dt > 0.0) {
    S.skip_once = false;
    dt = 0.0;
  } else if ((skip_key || S.time_scale != 1.0) && is_top_process(process)) {
    if (skip_key) {
      const double factor = boost_factor();
      if (factor > 1.0 && !S.boost_blocked()) {
        // Boost and time scale multiply: a dt of 0.016 with factor 4 and scale 0.5 becomes 0.032.
        dt *= factor;
        boosted_now = true;
      }
    }
    if (S.time_scale != 1.0) dt *= S.time_scale;
  }
  // The flag is in the state shared by the cores, so a change is reported to whichever core is
  // stepping at that moment.
  if (S.boosted != boosted_now) {
    S.boosted = boosted_now;
    on_boost(boosted_now);
  }

  const int32_t input_frame = scene_links::input().input_frame();
  // Must be read before last_input_frame is overwritten and settle is reduced below. An input
  // frame already seen by the previous step cannot count as fresh again.
  const bool stale = S.settle > 0.0 || S.last_input_frame == input_frame;
  input_info->update();
  inputter::state_t s = build_state(process, S.suppress_input, stale, boosted_now, held, dt);
  S.suppress_input = false;
  S.last_input_frame = input_frame;
  if (S.settle > 0.0) S.settle -= dt;

  // Points at a local, so the guard below has to clear it on every return path.
  S.current_state = &s;
  struct current_reset_t {
    state_maker_t& maker;
    ~current_reset_t() { maker.current_state = nullptr; }
  } reset{S};
  boosted = s.boosted;

  // When a step starts here, dropping focus keeps the coming pass from starting a second one and
  // rules out the sub-steps.
  if (has_adv != nullptr && has_adv->step_hook(process, s, *life)) {
    s.focused = false;
    s.held = false;
  }
  if (!S.pauser.expired()) {
    s.fresh = false;
    s.focused = false;
    s.held = false;
    s.running = false;
  }

  if (s.focused && s.elapsed > 0.0 && !booster.expired()) {
    // The frame is cut into equal parts of at most kSubStep. A dt of 0.05 gives ceil(2.95) = 3; a
    // dt of 1/60 gives 1, raised to the minimum.
    const int k = std::max(static_cast<int>(std::ceil(s.dt / kSubStep)), minimum_sub_steps(immediate_present));
    s.dt /= k;
    s.elapsed /= k;
    if (run_pass(process, s)) return;
    // Matters when k is 1: the loop below does not run, and the flag forces at least one minimal
    // pass. With a larger k the next run_pass clears it.
    again = true;
    for (int i = 1; i < k; ++i) {
      repoll();
      if (run_pass(process, s)) return;
    }
    s.dt = kTinyStep;
    s.elapsed = kTinyStep;
    // Repeats for as long as a pass asks for another. The elapsed time stays above zero, so code
    // testing for passing time still runs, yet the frame gains no real length.
    while (again) {
      repoll();
      if (run_pass(process, s)) return;
    }
    scene_links::input().advance_clock(kTinyStep);
    check_pad_system_button();
    cursor->update();
    // Closes with input and the script hook but no advancers. The hook's result is not needed, as
    // no pass follows.
    inputs->input(s);
    if (has_adv != nullptr) has_adv->step_hook(process, s, *life);
    return;
  }

  if (run_pass(process, s)) return;
  // A booster alive at this point, for instance one created during the pass, gets one more minimal
  // pass even if no node asked for it.
  if (!booster.expired()) again = true;
  if (again) {
    s.dt = kTinyStep;
    s.elapsed = kTinyStep;
    while (again) {
      repoll();
      if (run_pass(process, s)) return;
    }
  }
}

draw::bone_t core_t::root_context() const {
  const int filter = scene_links::shell().texture_filter_2d() == 1 ? 1 : 2;
  return draw::bone_t(screen_matrix(), 0, filter, -1, 1, filter <= 1, 1.0);
}

void core_t::prepare_2d() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  const int filter = scene_links::shell().texture_filter_2d() == 1 ? 1 : 2;
  uint32_t min_filter = 0, mag_filter = 0;
  bool min_read = false, mag_read = false;
  if (device != nullptr) {
    // Each old filter is put back only if its read succeeded; otherwise the initial 0 would be
    // written to the device.
    min_read = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter));
    mag_read = SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag_filter));
    device->SetSamplerState(0, D3DSAMP_MINFILTER, static_cast<uint32_t>(filter));
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, static_cast<uint32_t>(filter));
  }
  draws->prepare_all(root_context());
  if (device != nullptr) {
    if (mag_read) device->SetSamplerState(0, D3DSAMP_MAGFILTER, mag_filter);
    if (min_read) device->SetSamplerState(0, D3DSAMP_MINFILTER, min_filter);
  }
}

void core_t::draw_layer(int layer) {
  graphic::screen_state_guard_t screen;
  draw::bone_t root = root_context();
  root.apply_guards();
  if (layer == 0) {
    draws->draw_range(root, INT_MIN, -1);
  } else {
    draws->draw_range(root, 0, INT_MAX);
  }
}

bool core_t::draw_step(CProcess* process) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (overlay) {
    if (is_top_process(process)) {
      const auto& stack = ProcessStack();
      for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        CProcess* below = *it;
        if (below == nullptr || below == process || below->visible == 0) continue;
        const uint8_t own_visible = process != nullptr ? process->visible : 0;
        // Hidden during the call, so a walk that tests `visible` passes over this process; the
        // former value is put back afterwards.
        if (process != nullptr) process->visible = 0;
        below->draw();
        if (process != nullptr) process->visible = own_visible;
        break;
      }
    }
    // The colour target is left alone here, so the picture just drawn by the process below stays
    // as the backdrop.
    if (device != nullptr) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
  } else if (device != nullptr) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff000000, 1.0f, 0);
  }

  if (has_3d != nullptr && three_d.render != nullptr) {
    three_d.render(*has_3d, [this] { prepare_2d(); }, [this](int layer) { draw_layer(layer); });
  } else {
    graphic::screen_state_guard_t screen;
    draws->prepare_all(root_context());
    draw::bone_t root = root_context();
    root.apply_guards();
    draws->draw_sorted(root);
  }

  if (has_adv != nullptr) has_adv->after_draw(process, *life);
  // Objects parked during the advance step live until the drawing that may still use them is done.
  release_deferred();
  stepped = false;

  auto& tokens = life->tokens;
  // The usual path pops expired tokens only from the back and stops at a live one, so a non-empty
  // list still proves that the mode lives. Dead tokens further forward wait for the full sweep:
  // with prune_at at 8, nine tokens of which three are alive shrink to 3 and the next limit is 35.
  if (static_cast<int>(tokens.size()) > life->prune_at) {
    std::erase_if(tokens, [](const std::weak_ptr<void>& token) { return token.expired(); });
    life->prune_at = static_cast<int>(tokens.size()) + 32;
  } else {
    while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
  }
  return !tokens.empty();
}

}  // namespace velkor::core
