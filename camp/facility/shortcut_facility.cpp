/*
 * Opens the shortcut list directly, with no command menu before it. The plugin receives the stored
 * argument, and the callback passes each decision on to the chosen row.
 */
#include "camp/facility/shortcut_facility.h"

#include <memory>

#include "camp/items/itemlike_menu.h"
#include "camp/menu/shortcuts_menu.h"
#include "camp/system/camp_sound.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {

void shortcut_t::open(system_t& system) {
  auto decide = [](itemlike_menu_t& menu, const menu_node_t::item_t* item, const itemlike_data_t& row,
                   const inputter::state_t& input, bool flag) { return row.decide(menu, item, input, flag); };
  auto list = pre_shared::make<itemlike_menu_t>(&system, node_t::path_t{},
                                                std::make_unique<shortcuts_menu_t::plugin_t>(&system, argument), decide);
  // menu() is tested only after build(); null there means no list, and the sound is played.
  list->build();
  if (!list->menu()) play_sound("se003");
}

}  // namespace velkor::camp
