/*
 * Connects scripts to the bag, the storage and the delivery box. Each macro line pairs a script
 * function with the expression that gives its answer, a1 being the script's argument. The erase,
 * equip and unequip calls name no list here: they go to data functions that work on a current
 * selection, so what they act on depends on the selection made before the call.
 */
#include "bindings/item_list_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "data/items/item_list.h"
#include "data/script_bodies/item_list_script_bodies.h"

namespace data = velkor::data;

namespace {

// Counts records, not anything summed from inside them, and narrows the size to 32 bits for the
// integer bindings.
int32_t RecordCount(data::item_list_t& list) { return static_cast<int32_t>(list.records().size()); }

}  // namespace

BOOL_BINDING_1(DAT_HasItem, data::list_has_item(data::bag(), a1))
BOOL_BINDING_1(DAT_HasStorage, data::list_has_item(data::storage(), a1))
BOOL_BINDING_1(DAT_HasDelivery, data::list_has_item(data::delivery_box(), a1))
INT_BINDING_0(DAT_GetItemLimit, data::bag().limit())
INT_BINDING_0(DAT_GetStorageLimit, data::storage().limit())
VOID_BINDING_1(DAT_SetItemLimit, data::bag().set_limit(a1))
VOID_BINDING_1(DAT_SetStorageLimit, data::storage().set_limit(a1))
INT_BINDING_1(_DAT_GetItemCount, data::bag_count_for_mode(a1))
INT_BINDING_0(DAT_GetStorageCount, RecordCount(data::storage()))
INT_BINDING_0(DAT_GetDeliveryCount, RecordCount(data::delivery_box()))
INT_BINDING_0(DAT_CanEraseItem, data::can_erase_selected())
BOOL_BINDING_0(DAT_EraseItem, data::erase_selected())
INT_BINDING_1(DAT_CanEquip, data::can_equip_selected(a1))
BOOL_BINDING_1(DAT_Equip, data::equip_selected(a1))
INT_BINDING_0(DAT_CanUnequip, data::can_unequip_selected())
BOOL_BINDING_0(DAT_Unequip, data::unequip_selected())

int tolua_DAT_LostItem(lua_State* L) {
  CHECK_ARGS("DAT_LostItem", tolua_isboolean(L, 1, 0, &tolua_err) && NO_MORE_ARGS(2));
  data::lose_bag_items(tolua_toboolean(L, 1, 0) != 0);
  return 0;
}
