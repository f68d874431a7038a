#include "bindings/named_bindings.h"

#include <tolua++.h>

#include <span>
#include <vector>

#include "bindings/argument_checks.h"
#include "bindings/battle_stop_bindings.h"
#include "bindings/camp_bindings.h"
#include "bindings/companion_bindings.h"
#include "data/script_bodies/battle_status_bodies.h"
#include "save/import_buffer.h"

namespace {

// Arguments are ignored, as the other functions bound by name do.
int BTL_GetCannotImportItems(lua_State* L) {
  const std::vector<int32_t> ids = velkor::save::CannotImportItemsInOrder();
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    lua_pushnumber(L, ids[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// A value that is not a number reads as race 0.
int BTL_AddValet(lua_State* L) {
  const int32_t race = lua_isnumber(L, 1) ? IntegerArgument(L, 1) : 0;
  const velkor::data::added_valet_t added = velkor::data::BTL_AddValet(race);
  lua_settop(L, 0);
  lua_pushnumber(L, added.race);
  lua_pushboolean(L, added.added ? 1 : 0);
  return 2;
}

}  // namespace

// The battle and camp family in the order it is registered; a name without its body yet is
// skipped.
const named_binding_t kNamedBindings[] = {
    {"BTL_GetZakoLevel", BTL_GetZakoLevel},
    {"_DAT_Camp", DAT_Camp},
    {"BTL_GetValets", BTL_GetValets},
    {"BTL_GetBuildUpCost", BTL_GetBuildUpCost},
    {"BTL_ResetDisableZako", BTL_ResetDisableZako},
    {"BTL_AddInitialStopSp", BTL_AddInitialStopSp},
    {"BTL_AddValet", BTL_AddValet},
    {"BTL_GetCannotImportItems", BTL_GetCannotImportItems},
    {"_BTL_GetDungeonReminiscences", BTL_GetZakoLevel},
    {"_BTL_GetReminiscenceNumbers", _BTL_GetReminiscenceNumbers},
    {"BTL_TrySetValetYourikiRank", BTL_TrySetValetYourikiRank},
    {"BTL_TryAddValetYourikiRank", BTL_TryAddValetYourikiRank},
};

std::span<const named_binding_t> NamedBindings() { return kNamedBindings; }

void RegisterNamedBindings(lua_State* L) {
  for (const named_binding_t& binding : kNamedBindings) {
    if (binding.body == nullptr) continue;
    lua_pushcfunction(L, binding.body);
    lua_setfield(L, LUA_GLOBALSINDEX, binding.name);
  }
}
