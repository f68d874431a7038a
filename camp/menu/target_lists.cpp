#include "camp/menu/target_lists.h"

#include "camp/items/itemlike_plugin.h"
#include "camp/items/stand_in_lists.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::camp {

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

std::unique_ptr<itemlike_plugin_t> make_target_list(system_t& system, const data::item_t& item, int32_t index) {
  constexpr int32_t kAppraiseCommand = 90;
  constexpr int32_t kTransferCommand = 92;
  (void)index;
  if (item.info == nullptr) return nullptr;
  // The appraisal and transfer lists are the command menu's read-only lists until the held item
  // has its own; the enhancement list does not exist yet and refuses.
  switch (item.info->value_switch) {
    case 1:
      return make_stand_in_list(system, kAppraiseCommand);
    case 6:
      return make_stand_in_list(system, kTransferCommand);
    default:
      return nullptr;
  }
}

}  // namespace velkor::camp
