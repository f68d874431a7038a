/*
 * Waits for one press or a time limit and then removes itself. input tests the confirming
 * controls, then the cancelling ones, while advance counts the time down; both finish through
 * suicide, and on_suicide runs the callback unless the removal was forced. The callback is not
 * told whether a confirm, a cancel or the time limit ended the wait. A rejecting filter clears the
 * callback first, so that ending runs nothing.
 */
#include "interface/hud/click_wait.h"

#include <initializer_list>
#include <utility>

#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kWaitEnterKey = 0x0D;
constexpr std::uint32_t kWaitKeypadEnterKey = 0xC3;
constexpr std::uint32_t kWaitEscapeKey = 0x1B;
constexpr std::uint32_t kWaitBackspaceKey = 0x08;
constexpr std::uint32_t kWaitSpaceKey = 0x20;

bool wait_mouse_pushed(std::uint32_t button) {
  const DIApplication* input = DIApplication::Instance();
  if (input == nullptr || button >= input->snapshot().mouse.buttons.size()) return false;
  // A push is the frame where the button is down now but was up in the previous snapshot; holding
  // it does not count again.
  return (input->snapshot().mouse.buttons[button] & kInputDown) != 0 &&
         (input->snapshot().previous_mouse.buttons[button] & kInputDown) == 0;
}

enum class wait_press_t { none, pushed, refused };

// Keys first, then the mouse button, then the pad buttons (counted from 1). A pad button counts
// only while no pad trigger is held; a pushed one under a held trigger ends the test at once.
wait_press_t first_wait_press(std::initializer_list<std::uint32_t> keys, std::uint32_t mouse_button,
                      std::initializer_list<std::uint32_t> pad_buttons) {
  for (const std::uint32_t key : keys) {
    if (inputter::key_pushed(key)) return wait_press_t::pushed;
  }
  if (wait_mouse_pushed(mouse_button)) return wait_press_t::pushed;
  for (const std::uint32_t button : pad_buttons) {
    if (!PadButtonPushed(button - 1)) continue;
    // The first pushed button in the list decides. Both callers compare with pushed, so refused
    // acts like none for them.
    return DIApplication::GetTriggerState() == 0 ? wait_press_t::pushed : wait_press_t::refused;
  }
  return wait_press_t::none;
}

void play_wait_cue(const char* name) {
  const auto& play = scene_links::shell().play_effect;
  if (play) play(name);
}

}  // namespace

click_wait_t::click_wait_t(std::weak_ptr<click_wait_t> self, core::core_t* core, std::function<void()> on_finish,
                           filter_t filter, double time_limit)
    : pre_shared::enable_pre_shared_from_this<click_wait_t>(std::move(self)),
      core(core),
      on_finish(std::move(on_finish)),
      filter(std::move(filter)),
      remaining(time_limit) {
  inputter::node_t::priority = input_key;
  // The lock succeeds only if self already refers to this object, so ownership must be set up
  // before the constructor runs.
  const std::shared_ptr<click_wait_t> held = weak_this.lock();
  core->advancers->insert(std::static_pointer_cast<advancer::node_t>(held));
  core->inputs->insert(std::static_pointer_cast<inputter::node_t>(held));
  core->owned->attach(held);
}

click_wait_t::~click_wait_t() = default;

bool click_wait_t::decide_pushed() {
  return first_wait_press({kWaitEnterKey, kWaitKeypadEnterKey}, 0, {1, 4}) == wait_press_t::pushed;
}

bool click_wait_t::cancel_pushed() {
  return first_wait_press({kWaitEscapeKey, kWaitBackspaceKey, kWaitSpaceKey}, 1, {2, 3}) == wait_press_t::pushed;
}

void click_wait_t::input(const inputter::state_t& state) {
  // Checked before fresh, so the filter can end the wait even when an earlier node took the press.
  if (filter && !filter(state)) {
    on_finish = nullptr;
    suicide();
    return;
  }
  if (!state.fresh) return;
  // The container serves a state it owns; taking the press clears `fresh` for later nodes.
  auto& served = const_cast<inputter::state_t&>(state);
  if (decide_pushed()) {
    core->swallow_input();
    served.fresh = false;
    play_wait_cue("se001");
    core->deferred.push_back(shared_from_this());
    suicide();
  } else if (cancel_pushed()) {
    core->swallow_input();
    served.fresh = false;
    play_wait_cue("se002");
    suicide();
  }
}

void click_wait_t::advance(const inputter::state_t& state) {
  if (state.running) remaining -= state.elapsed;
  // The wait times out only on a focused frame; a limit reached without focus ends it once focus
  // returns. With no_time_limit, subtracting a frame's time rounds back to the same maximum, so
  // the limit is not reached.
  if (state.focused && !(remaining > 0.0)) suicide();
}

void click_wait_t::on_suicide(bool forced) {
  if (!on_finish || forced) return;
  core->deferred.push_back(shared_from_this());
  on_finish();
}

}  // namespace velkor::Interface
