/*
 * Works out on each input call whether the footer parts that follow it show. The node is
 * remembered only weakly, so a request after it has died, or for another core, makes a new one and
 * remembers that instead.
 */
#include "interface/footer/footer_input.h"

#include "battle_records/battle_links.h"
#include "interface/footer/footer_lists.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"

namespace velkor::Interface {
namespace {

// An unset hook counts as off, here and for the skip key.
bool text_always_visible() {
  const auto& visible = battle::battle_links().text_visible;
  return visible && visible();
}

bool skip_key_held() {
  const auto& held = scene_links::input().skip_key_down;
  return held && held();
}

}  // namespace

void footer_input_t::input(const inputter::state_t&) {
  visible = text_always_visible() || skip_key_held() || holds_live_handle(footer_show_list());
}

std::shared_ptr<footer_input_t> footer_input_of(core::core_t& core) {
  static std::weak_ptr<footer_input_t> remembered;
  if (std::shared_ptr<footer_input_t> shared = remembered.lock(); shared && shared->core == &core) return shared;
  auto made = std::make_shared<footer_input_t>(&core);
  core.inputs->insert(made);
  remembered = made;
  return made;
}

}  // namespace velkor::Interface
