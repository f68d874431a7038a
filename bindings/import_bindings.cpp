/*
 * Lets scripts open the import screen, name the source of an import, and apply or reset the data,
 * by checking the Lua arguments and handing the call to the save code. Each function returns how
 * many values it pushed, which is how Lua learns the number of results. The export pair and the
 * salvage call check their arguments but reach no save code.
 */
#include "bindings/import_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "save/import_buffer.h"
#include "save/import_source.h"
#include "save/menus/save_load_openers.h"

namespace save = velkor::save;

int tolua__ImportMenu(lua_State* L) {
  CHECK_ARGS("_ImportMenu", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, save::OpenImportMenu());
  return 1;
}

int tolua__ExportMenu(lua_State* L) {
  CHECK_ARGS("_ExportMenu", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, false);
  return 1;
}

int tolua__IsAvailableExport(lua_State* L) {
  CHECK_ARGS("_IsAvailableExport", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, false);
  return 1;
}

int tolua__SetImportSource(lua_State* L) {
  // The string check of tolua accepts nil as well as text, so a nil title or name passes here and
  // is told apart below.
  CHECK_ARGS("_SetImportSource", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                     tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 5, &tolua_err));
  // nil is an absent name: without a title the request of these flags is withdrawn.
  const char* title = lua_isnil(L, 1) ? nullptr : lua_tostring(L, 1);
  // The pointers belong to Lua's strings and are sure to stay valid only while the arguments
  // remain on the stack.
  const char* name = lua_isnil(L, 2) ? nullptr : lua_tostring(L, 2);
  save::SetImportSource(title, name, IntegerArgument(L, 3), IntegerArgument(L, 4));
  return 0;
}

int tolua__IsAvailableImport(lua_State* L) {
  CHECK_ARGS("_IsAvailableImport", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, save::IsAvailableImport());
  return 1;
}

int tolua__ApplyImportData(lua_State* L) {
  CHECK_ARGS("_ApplyImportData", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, save::ApplyImportData());
  return 1;
}

int tolua__ResetImportData(lua_State* L) {
  CHECK_ARGS("_ResetImportData", tolua_isnoobj(L, 1, &tolua_err));
  save::ResetImportQueue();
  return 0;
}

int tolua_BTL_SalvageImported(lua_State* L) {
  CHECK_ARGS("BTL_SalvageImported", tolua_isnoobj(L, 1, &tolua_err));
  // Nothing is pushed, so a script that assigns the result gets nil rather than false.
  return 0;
}

int tolua_BTL_ApplyImported(lua_State* L) {
  CHECK_ARGS("BTL_ApplyImported", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, save::ApplyImportedData());
  return 1;
}
