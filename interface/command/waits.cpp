/*
 * Implements waits by testing a condition each frame and finishing once it holds, and steps that
 * run a stored function once. wait_drive_t polls the view's first queue from outside it, while
 * drive_step_t runs when it is reached; both go through run_once.
 */
#include "interface/command/waits.h"

#include "interface/view/implement.h"
#include "scene/core/core.h"
#include "scene/core/has_adv.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

void wait_time_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  remaining -= state.elapsed;
  // A wait of 0.5 with steps of 0.2 ends on the third frame, and the 0.1 too much is not passed
  // on. Zero, negative and NaN waits end on the first running frame.
  if (remaining > 0.0) return;
  finish();
}

void wait_watch_t::advance(const inputter::state_t& state) {
  if (state.running && watched.expired()) finish();
}

void waits_watch_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  while (!watched.empty() && watched.back().expired()) watched.pop_back();
  if (watched.empty()) finish();
}

void wait_adv_t::advance(const inputter::state_t& state) {
  // Depends on focus, not on running, so this wait can end while time stands still.
  if (!state.focused) return;
  if (owner->script_events == nullptr || owner->script_events->steps.empty()) finish();
}

namespace {

// Moves the step out before it runs, so that it runs once and what it holds goes with it.
void run_once(std::function<void()>& function, std::shared_ptr<int>& life) {
  std::function<void()> taken = std::move(function);
  function = nullptr;
  if (taken) taken();
  // The life token is let go only after the function has returned, so whoever watches it sees the
  // step as pending until then.
  life.reset();
}

}  // namespace

std::shared_ptr<int> mode_life_token(implement_t& view) {
  auto token = std::make_shared<int>(0);
  view.core->life->tokens.push_back(token);
  return token;
}

void wait_drive_t::advance(const inputter::state_t&) {
  // The frame is not looked at, so the step can run even while time stands still.
  if (!view->first_queue->inner->is_done()) return;
  run_once(function, life);
  suicide();
}

void drive_step_t::execute() { run_once(function, life); }

std::shared_ptr<driver::node_t> waits_watch(implement_t* owner, std::vector<std::weak_ptr<const void>> watched) {
  return std::make_shared<waits_watch_t>(owner, std::move(watched));
}

std::shared_ptr<driver::node_t> wait_adv(implement_t* owner) { return std::make_shared<wait_adv_t>(owner); }

std::shared_ptr<void> wait_drive(implement_t* view, std::function<void()> function) {
  auto node = std::make_shared<wait_drive_t>(view, std::move(function));
  view->core->advancers->insert(std::static_pointer_cast<advancer::node_t>(node));
  // The node is entered in the advancers to be polled and in the owner list, from which suicide
  // takes its leave after the step.
  view->core->owned->attach(node);
  return node;
}

}  // namespace velkor::Interface
