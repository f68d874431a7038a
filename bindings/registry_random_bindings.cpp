/*
 * Gives scripts numeric settings, random numbers and a weighted lot. Settings live under one key
 * of the user's root, and a few names are closed to writing. The integer draws for _random and
 * _getlot come from one helper, while _setlot, _clearlot, _totallot and _getlot share the single
 * table that scenario_lot() returns. The movie calls answer at once.
 */
#include "bindings/registry_random_bindings.h"

#include <strings.h>

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/lot_table.h"
#include "vlib/log.h"
#include "vlib/random/random_engine.h"
#include "vlib/registry_settings.h"

namespace {

constexpr const wchar_t* kScriptSettingsKey = L"Main";

// Settings the program itself reads for its safety and its servers: a script must not turn
// them, whatever it was given to run.
bool IsGuardedSetting(const char* name) {
  // Case is ignored, so "safetyquit" is caught just like "SafetyQuit".
  for (const char* guarded : {"SafetyQuit", "InfoServerUrl", "UpdateServerUrl"}) {
    if (strcasecmp(name, guarded) == 0) return true;
  }
  return false;
}

uint32_t DrawScriptInteger() {
  return static_cast<uint32_t>(velkor::draw_uniform_int({0, INT32_MAX}));
}

int32_t RandomBetween(int32_t a, int32_t b) {
  // Drawn before the bounds are looked at, so every call uses up one draw, even when both bounds
  // are 0.
  const uint32_t r = DrawScriptInteger();
  // Equal bounds mean a count from zero: a = b = 6 with r = 20 gives 2. The 64-bit step keeps a
  // negative a from turning into a huge unsigned divisor, and 0 is answered separately because it
  // cannot divide.
  if (a == b) return a == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(r) % a);
  const int32_t lo = a < b ? a : b;
  const int32_t hi = a < b ? b : a;
  // Both ends can be drawn. For -3 and 2 the span is 6, so r = 20 gives -3 + 2 = -1. Unsigned
  // arithmetic avoids signed overflow when the bounds lie far apart.
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  // The full int32 range wraps the span to 0, which would divide by zero below.
  if (span == 0) return lo;
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + r % span);
}

float RealBetween(float a, float b) {
  // Equal bounds scale a draw from uniform_float_bounds by a; otherwise the smaller bound is put
  // first, so the script may give them in either order.
  if (a == b) return velkor::draw_uniform_real(velkor::uniform_float_bounds) * a;
  return velkor::draw_uniform_real({a < b ? a : b, a < b ? b : a});
}

}  // namespace

int tolua__getregistry(lua_State* L) {
  CHECK_ARGS("_getregistry", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  uint32_t value = 0;
  uint32_t size = 0;
  // A failed read or a value that is not four bytes long gives 0, so a script cannot tell a
  // missing setting from a stored 0. The value is read unsigned: -1 written by _setregistry comes
  // back as 4294967295.
  if (!ReadSetting(kScriptSettingsKey, kUserSettingsRoot, TextArgument(L, 1), &value, sizeof value, &size) ||
      size != sizeof value) {
    value = 0;
  }
  tolua_pushnumber(L, static_cast<double>(value));
  return 1;
}

int tolua__setregistry(lua_State* L) {
  CHECK_ARGS("_setregistry", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 3, &tolua_err));
  const char* name = TextArgument(L, 1);
  const int32_t value = IntegerArgument(L, 2);
  // A refused name is logged and the script carries on without an error.
  if (IsGuardedSetting(name)) {
    LogPrintf("_setregistry: the setting %s is not for scripts", name);
    return 0;
  }
  WriteSetting(kScriptSettingsKey, kUserSettingsRoot, name, REG_DWORD, &value, sizeof value);
  return 0;
}

int tolua__random(lua_State* L) {
  CHECK_ARGS("_random", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  tolua_pushnumber(L, RandomBetween(IntegerArgument(L, 1), IntegerArgument(L, 2)));
  return 1;
}

int tolua__frandom(lua_State* L) {
  CHECK_ARGS("_frandom", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                             tolua_isnoobj(L, 3, &tolua_err));
  tolua_pushnumber(L, RealBetween(SingleArgument(L, 1), SingleArgument(L, 2)));
  return 1;
}

int tolua__clearlot(lua_State* L) {
  CHECK_ARGS("_clearlot", tolua_isnoobj(L, 1, &tolua_err));
  scenario_lot().clear();
  return 0;
}

int tolua__setlot(lua_State* L) {
  CHECK_ARGS("_setlot", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  // A full lot is only logged; the script gets no sign of it.
  if (!scenario_lot().add(IntegerArgument(L, 1), IntegerArgument(L, 2))) {
    LogPrintf("_setlot: the lot is full (%zu entries)", lot_table_t::kMaxEntries);
  }
  return 0;
}

int tolua__totallot(lua_State* L) {
  CHECK_ARGS("_totallot", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, static_cast<double>(scenario_lot().total()));
  return 1;
}

int tolua__getlot(lua_State* L) {
  CHECK_ARGS("_getlot", tolua_isnoobj(L, 1, &tolua_err));
  const lot_table_t& lot = scenario_lot();
  // The draw is taken only when the lot can answer, so an empty lot leaves the engine alone.
  const int32_t number = lot.total() > 0 ? lot.pick(DrawScriptInteger()) : -1;
  tolua_pushnumber(L, number);
  return 1;
}

int tolua__waitmovie(lua_State* L) {
  CHECK_ARGS("_waitmovie", tolua_isnoobj(L, 1, &tolua_err));
  // Pushes false straight away, without waiting for anything.
  tolua_pushboolean(L, 0);
  return 1;
}

int tolua__stopmovie(lua_State* L) {
  CHECK_ARGS("_stopmovie", tolua_isnoobj(L, 1, &tolua_err));
  return 0;
}
