#include "camp/facility/shortcut_facility.h"

#include "camp/menu/menu_node.h"
#include "camp/system/camp_sound.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {

namespace {

// Until the shortcut list menu exists the list shows no row; cancelling closes it.
class empty_shortcut_list_t : public menu_node_t {
 public:
  using menu_node_t::menu_node_t;

  void build() override {
    open_default_menu([](widget::menu::menu_t&, cursor_memory_t&) {});
  }
  void decide(const item_t*, const any::CAny&, const inputter::state_t&, bool) override {}
};

}  // namespace

void shortcut_t::open(system_t& system) {
  std::shared_ptr<empty_shortcut_list_t> list = pre_shared::make<empty_shortcut_list_t>(&system, node_t::path_t{});
  list->build();
  if (!list->menu()) play_sound("se003");
}

}  // namespace velkor::camp
