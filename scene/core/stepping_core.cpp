/*
 * Gives a game mode a token of its own that is registered with the mode's life at construction,
 * and drops this object's reference to it on resume or destruction, whichever comes first. A
 * separate check reads keys, pad and script state to tell whether skipping is wanted.
 */
#include "scene/core/stepping_core.h"

#include "scene/core/core_registry.h"
#include "scene/links/scene_links.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"

namespace velkor::core::stepping {

core_t::core_t(std::weak_ptr<velkor::core::core_t> self, has_3d_t* has_3d, has_adv_t* has_adv)
    : velkor::core::core_t(std::move(self), has_3d, has_adv), own_token(std::make_shared<int>(1)) {
  life->tokens.push_back(own_token);
}

core_t::~core_t() { own_token.reset(); }

void core_t::resume() {
  own_token.reset();
  registry().bring_to_front(this);
  registry().reset_cursor_requests();
  scene_links::input().sync_key_state(scene_links::shell().paused());
  state->skip_once = true;
}

void core_t::on_stepped() {}

bool skip_requested() {
  const scene_links::input_links_t& input = scene_links::input();
  if (input.key_down(0xA2) || input.key_down(0xA3)) return true;
  if (input.pad_button_down(1) && input.trigger_state() == 0) return true;
  if (scene_links::script().skip_mode_on()) {
    // Script skip mode counts only while the top process carries this name; another process on
    // top, or none, turns it off.
    CProcess* top = GetTopProcess();
    return top != nullptr && top->is_named("Script");
  }
  return false;
}

}  // namespace velkor::core::stepping
