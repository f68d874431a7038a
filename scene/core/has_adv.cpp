/*
 * Runs queued script steps between a mode's frames. The step hook first runs the continuation left
 * by the previous step, then takes steps until a script starts, storing that step's `after` as the
 * new continuation. A life token is held meanwhile, and the draw side gives it back once the queue
 * is empty and the process is on top again.
 */
#include "scene/core/has_adv.h"

#include <utility>

#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace velkor::core {

velkor::basic_string_t<char> default_step_script() { return scene_links::script().default_step_script(); }

bool run_next_step(has_adv_t& queue) {
  while (!queue.steps.empty()) {
    // Moved out and popped before its callbacks run, so these may add steps to the queue.
    has_adv_t::step_t step = std::move(queue.steps.front());
    queue.steps.pop_front();
    // The default script is already a path; an empty one lets the host take its top frame's.
    const char* path = nullptr;
    if (!step.script.empty()) {
      path = GetResourcePathA(6, step.script.c_str());
    } else if (!queue.script.empty()) {
      path = queue.script.c_str();
    }
    const scene_links::script_links_t& script = scene_links::script();
    if (!step.label.empty() && !script.has_label(path, step.label.c_str())) {
      // A step whose label the script lacks is not called; what it was to do after the call
      // still runs, so that nothing waits for it.
      LogPrintf("core: the script has no label \"%s\"; the step is dropped.", step.label.c_str());
      if (step.before) step.before();
      if (step.after) step.after();
      continue;
    }
    // A continuation that has not run is dropped.
    queue.continuation = std::move(step.after);
    if (step.before) step.before();
    script.clear_auto_mode();
    if (script.skip_mode_on()) script.toggle_skip();
    if (script.call_script(path, step.label.c_str())) {
      queue.started = true;
      return true;
    }
  }
  return false;
}

void* has_adv_t::live_lua_state() const {
  return lua_state != nullptr && lua_state == scene_links::script().lua_state() ? lua_state : nullptr;
}

has_adv_t::has_adv_t(core_t* core)
    : lua_state(scene_links::script().lua_state()), script(default_step_script()), core(core) {
  if (lua_state != nullptr) scene_links::script().collect_garbage();
}

has_adv_t::~has_adv_t() {
  // An unfinished continuation still runs when the queue is destroyed, so whatever waits for it is
  // not left hanging.
  if (continuation) {
    std::function<void()> pending = std::move(continuation);
    continuation = nullptr;
    pending();
  }
  token.reset();
  if (scene_links::script().lua_state() != nullptr) scene_links::script().collect_garbage();
}

void has_adv_t::take_token(life_t& life) {
  token = std::make_shared<int>(1);
  life.tokens.push_back(token);
}

bool has_adv_t::step_hook(CProcess* process, inputter::state_t& state, life_t& life) {
  if (!state.focused) return false;
  if (!steps.empty() && !token) take_token(life);
  const bool on_top = is_top_process(process);
  if (continuation) {
    // Emptied before the call, so the continuation runs once. Steps it queues are seen by the test
    // below and can start in this same call.
    std::function<void()> pending = std::move(continuation);
    continuation = nullptr;
    pending();
  }
  if (!steps.empty() && on_top && run_next_step(*this)) return true;
  return false;
}

void has_adv_t::after_draw(CProcess* process, life_t& life) {
  if (steps.empty()) {
    // While the last script's process is on top the token stays. Once dropped, the core's token
    // check later in the same draw can already end the mode.
    if (!token || !is_top_process(process)) return;
    token.reset();
    core->swallow_input();
    return;
  }
  // Covers steps queued while the hook had no focus and so took no token.
  if (!token) take_token(life);
}

}  // namespace velkor::core
