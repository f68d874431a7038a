/*
 * Decides whether using an item goes through a list of the bag, and builds that list. The record's
 * value_switch picks the plugin, and an item_user_t tells the plugin which item is being used.
 * Camp commands reach two of the same plugins with a fixed item id.
 */
#include "camp/menu/target_lists.h"

#include <utility>

#include "camp/items/itemlike_plugin.h"
#include "camp/menu/item_target_lists.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::camp {

// The use kinds accepted here must stay in step with the cases of make_target_list, or a use would
// be announced and get no list. An item of kind 10 with use kind 4 gives true in the camp and
// false in a battle.
bool opens_target_list(const data::item_t& item, bool in_battle) {
  if (item.info == nullptr) return false;
  const int32_t kind = item.info->kind;
  if (kind != 6 && kind != 10 && kind != 11) return false;
  switch (item.info->value_switch) {
    case 1:
    case 3:
    case 6:
      return true;
    case 4:
      return !in_battle;
    default:
      return false;
  }
}

// Only the use kind is checked here, not the item kind or the battle, so opens_target_list has to
// be asked first.
std::unique_ptr<itemlike_plugin_t> make_target_list(system_t& system, const data::item_t& item, int32_t index,
                                                    std::shared_ptr<data::item_t> held) {
  if (item.info == nullptr) return nullptr;
  item_user_t user;
  // A held record stands for the user by itself, so id and index are then left unset; item still
  // chooses the list.
  if (held) {
    user.held = std::move(held);
  } else {
    user.item_id = item.id;
    user.index_hint = index;
  }
  switch (item.info->value_switch) {
    case 1:
      return std::make_unique<appraise_menu_t::plugin_t>(&system, std::move(user));
    case 3:
    case 4:
      return std::make_unique<extra_menu_t::plugin_t>(&system, std::move(user));
    case 6:
      return std::make_unique<transfer_menu_t::plugin_t>(&system, std::move(user));
    default:
      return nullptr;
  }
}

std::unique_ptr<itemlike_plugin_t> make_command_target_list(system_t& system, int32_t command_id) {
  constexpr int32_t kAppraiseCommand = 90;
  constexpr int32_t kTransferCommand = 92;
  constexpr int32_t kAppraiseTool = 0x6200008;
  constexpr int32_t kTransferTool = 0x620001f;
  switch (command_id) {
    case kAppraiseCommand:
      return std::make_unique<appraise_menu_t::plugin_t>(&system, item_user_t{kAppraiseTool, 0, nullptr});
    case kTransferCommand:
      return std::make_unique<transfer_menu_t::plugin_t>(&system, item_user_t{kTransferTool, 0, nullptr});
    default:
      return nullptr;
  }
}

}  // namespace velkor::camp
