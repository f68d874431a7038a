/*
 * Passes events from scripts to the running battle: a floor made ready, changed MP, new skills,
 * pop-ups and figures to load ahead. None of the calls returns a value, so a script cannot tell
 * whether anything happened. Those that use the battle object do nothing without one; MP changes
 * and the music number go to free functions instead.
 */
#include "bindings/battle_service_bindings.h"

#include <tolua++.h>

#include "battle/core/system.h"
#include "battle/core/view.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "bindings/argument_checks.h"
#include "data/sections/dungeon_state.h"
#include "vlib/records/info_lookups.h"

namespace battle = velkor::battle;

int tolua_BTL_OnInitializedFloor(lua_State* L) {
  CHECK_ARGS("BTL_OnInitializedFloor", tolua_isnoobj(L, 1, &tolua_err));
  if (battle::system_t* system = battle::current_system()) system->on_initialized_floor();
  return 0;
}

int tolua_BTL_OnChangeMP(lua_State* L) {
  CHECK_ARGS("BTL_OnChangeMP", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The number goes on as Lua's double, neither rounded nor narrowed here.
  battle::on_change_mp(tolua_tonumber(L, 1, 0));
  return 0;
}

int tolua_BTL_AddedSummons(lua_State* L) {
  CHECK_ARGS("BTL_AddedSummons", tolua_isnoobj(L, 1, &tolua_err));
  if (battle::system_t* system = battle::current_system()) system->announce_new_devil_skills();
  return 0;
}

int tolua__BTL_PopupKotodama(lua_State* L) {
  CHECK_ARGS("_BTL_PopupKotodama", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                       tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  const std::int32_t base = IntegerArgument(L, 1);
  const std::int32_t grade = IntegerArgument(L, 2);
  const bool with_log = tolua_toboolean(L, 3, 0) != 0;
  battle::system_t* system = battle::current_system();
  // Grade 0 shows nothing. This leaves before kotodama_id is asked to combine base and grade.
  if (grade == 0 || system == nullptr) return 0;
  // The pop-up needs the player's area, so it is skipped when the battle has no player.
  if (const auto player = system->get_player()) system->popup_kotodama(battle::kotodama_id(base, grade), with_log, player->area);
  return 0;
}

int tolua__BTL_PopupYoukon(lua_State* L) {
  CHECK_ARGS("_BTL_PopupYoukon", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 3, &tolua_err));
  const std::int32_t count = IntegerArgument(L, 1);
  const bool with_log = tolua_toboolean(L, 2, 0) != 0;
  battle::system_t* system = battle::current_system();
  // Zero and negative counts show nothing; 1 is the smallest count that does.
  if (count < 1 || system == nullptr) return 0;
  if (const auto player = system->get_player()) system->popup_youkon(count, with_log, player->area);
  return 0;
}

int tolua__BTL_StoreMusicNo(lua_State* L) {
  CHECK_ARGS("_BTL_StoreMusicNo", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  velkor::data::store_music_number(tolua_tonumber(L, 1, 0));
  return 0;
}

// The record names the figure; a record without a figure of its own is its own figure.
int tolua_BTL_PreLoad(lua_State* L) {
  CHECK_ARGS("BTL_PreLoad", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  battle::system_t* system = battle::current_system();
  const velkor::info::unitinf_t* record = velkor::info::find_unitinf(IntegerArgument(L, 1));
  // The battle is tested before its view, because the view is read through it. The record must be
  // known before its fields are read below.
  if (system == nullptr || !system->view || record == nullptr) return 0;
  const std::int32_t figure = battle::unit::info_int(record, 4);
  // The value 0x21FFFFFF stands for no figure of its own. A record with id 5 and that value loads
  // 5; with 12 in the field it loads 12.
  system->view->preload_puppets(system->view->first_driver(), {figure == 0x21FFFFFF ? record->id : figure});
  return 0;
}
