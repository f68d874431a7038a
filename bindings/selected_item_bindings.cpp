/*
 * Lets scripts read and change the one item that the data layer holds as selected, ask about item
 * kinds, and make new items. The selection lives in the data layer, so a script selects first and
 * then calls these readers and writers without naming the item. The simple bindings are generated
 * by the shape macros; those that need a conversion or a null check are written out below.
 */
#include "bindings/selected_item_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "data/items/item_record.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "data/script_bodies/selected_item_values.h"

namespace data = velkor::data;

namespace {

// The string is held in a local so that its characters stay alive while PushText reads them
// through the pointer and length.
int PushSelectedName(lua_State* L, bool long_form) {
  const velkor::string_t name = data::selected_name(long_form);
  return PushText(L, {name.c_str(), static_cast<size_t>(name.length())});
}

// Without a selection there is no record to read, and the script gets 0, the same answer as for an
// item with no flags set.
uint32_t SelectedFlagsWord() {
  const data::item_t* record = data::selected_record();
  return record != nullptr ? data::script_flags_word(*record) : 0u;
}

}  // namespace

// The macros take the binding's name and the expression to answer with; in the forms ending in 1,
// a1 is the script's argument.
BOOL_BINDING_0(DAT_HasSelectItem, data::selected_record() != nullptr)
VOID_BINDING_0(DAT_UnselectItem, data::clear_selection())
INT_BINDING_0(DAT_GetSelectItemIndex, data::selected_list_position())
INT_BINDING_0(DAT_GetSelectItemType, data::selected_type())
INT_BINDING_0(DAT_GetSelectItemStack, data::selected_stack())
INT_BINDING_0(DAT_GetSelectItemLevel, data::selected_level())
INT_BINDING_0(DAT_GetSelectItemOwner, data::selected_owner())
INT_BINDING_0(DAT_GetSelectItemAppends, data::selected_appends())
INT_BINDING_0(DAT_GetSelectItemFlags, SelectedFlagsWord())
BOOL_BINDING_1(DAT_SetSelectItemStack, data::set_selected_stack(a1))
BOOL_BINDING_1(DAT_SetSelectItemLevel, data::set_selected_level(a1))

int tolua_DAT_GetSelectItemID(lua_State* L) {
  NO_ARGS("DAT_GetSelectItemID");
  const data::item_t* record = data::selected_record();
  // An id of 0 stands for no selection here; DAT_HasSelectItem asks that question directly.
  return PushInteger(L, record != nullptr ? record->id : 0);
}

int tolua_DAT_GetSelectItemRot(lua_State* L) {
  NO_ARGS("DAT_GetSelectItemRot");
  // Pushed as a plain Lua number and not through PushInteger, since the rotation is not handled as
  // an integer; its setter likewise reads a SingleArgument.
  tolua_pushnumber(L, data::selected_rot());
  return 1;
}

int tolua__DAT_GetSelectItemShortName(lua_State* L) {
  NO_ARGS("_DAT_GetSelectItemShortName");
  return PushSelectedName(L, false);
}

int tolua__DAT_GetSelectItemLongName(lua_State* L) {
  NO_ARGS("_DAT_GetSelectItemLongName");
  return PushSelectedName(L, true);
}

int tolua__DAT_GetSelectItemStackInit(lua_State* L) {
  CHECK_ARGS("_DAT_GetSelectItemStackInit", NUMBER_ARG(1) && NO_MORE_ARGS(2));
  // The kind comes from the argument, so unlike the readers above this passes nothing about the
  // selected item on.
  return PushInteger(L, data::kind_stack_init(KindArgument(L, 1)));
}

int tolua__DAT_GetSelectItemAppendsLimit(lua_State* L) {
  CHECK_ARGS("_DAT_GetSelectItemAppendsLimit", NUMBER_ARG(1) && NO_MORE_ARGS(2));
  return PushInteger(L, data::kind_appends_limit(KindArgument(L, 1)));
}

int tolua_DAT_SetSelectItemRot(lua_State* L) {
  CHECK_ARGS("DAT_SetSelectItemRot", NUMBER_ARG(1) && NO_MORE_ARGS(2));
  return PushBoolean(L, data::set_selected_rot(SingleArgument(L, 1)));
}

int tolua__DAT_MakeItem(lua_State* L) {
  CHECK_ARGS("_DAT_MakeItem", NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NUMBER_ARG(4) && NO_MORE_ARGS(5));
  // The fourth argument is a word of flag bits and goes through its own conversion, while the
  // first three are read as integers.
  return PushBoolean(L, data::make_item(IntegerArgument(L, 1), IntegerArgument(L, 2), IntegerArgument(L, 3),
                                        FlagWordArgument(L, 4)));
}
