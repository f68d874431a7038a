/*
 * Generates whole tolua_ functions from a script name and a C++ expression or statement. Each
 * generated function runs CHECK_ARGS, copies its arguments into the locals a1, a2 and a3, then
 * evaluates the body and pushes its result, if the shape has one. The two inline readers at the
 * end serve handwritten bindings whose argument needs more than a plain 32-bit integer.
 */
#pragma once
// The shapes most game-data bindings share: integer arguments in, one number, boolean or nothing
// out, every argument checked before the body runs.
#include <cmath>
#include <cstdint>

#include "bindings/argument_checks.h"
#include "data/items/item_list.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

// Relies on L and tolua_err being in scope, so it belongs inside CHECK_ARGS. The 0 says the
// argument has no default and must be present; a numeric string passes as a number.
#define NUMBER_ARG(i) tolua_isnumber(L, i, 0, &tolua_err)
// Takes the index just past the last argument and passes only when the stack ends before it, so
// even a surplus nil fails the check.
#define NO_MORE_ARGS(i) tolua_isnoobj(L, i, &tolua_err)

// Bindings of the shape (numbers...) -> number, with the body taking the integers in order.
#define INT_BINDING_0(name, body)                  \
  int tolua_##name(lua_State* L) {                 \
    CHECK_ARGS(#name, NO_MORE_ARGS(1));            \
    tolua_pushnumber(L, static_cast<double>(body)); \
    return 1;                                      \
  }
// The name is pasted and quoted as written: INT_BINDING_1(_F, g(a1)) defines tolua__F, reports
// errors as "_F" and pushes g(a1). The body must use the name a1, since that is the local the
// macro declares.
#define INT_BINDING_1(name, body)                                          \
  int tolua_##name(lua_State* L) {                                         \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NO_MORE_ARGS(2));                   \
    const int32_t a1 = IntegerArgument(L, 1);                              \
    tolua_pushnumber(L, static_cast<double>(body));                        \
    return 1;                                                              \
  }
// A body with a comma outside parentheses would be split into further macro arguments, so such a
// body needs its own pair around it.
#define INT_BINDING_2(name, body)                                          \
  int tolua_##name(lua_State* L) {                                         \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NUMBER_ARG(2) && NO_MORE_ARGS(3));  \
    const int32_t a1 = IntegerArgument(L, 1);                              \
    const int32_t a2 = IntegerArgument(L, 2);                              \
    tolua_pushnumber(L, static_cast<double>(body));                        \
    return 1;                                                              \
  }
// The result goes through double, which holds every 32-bit integer exactly; wider integers are
// exact only up to 2^53.
#define INT_BINDING_3(name, body)                                                         \
  int tolua_##name(lua_State* L) {                                                        \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NUMBER_ARG(2) && NUMBER_ARG(3) && NO_MORE_ARGS(4)); \
    const int32_t a1 = IntegerArgument(L, 1);                                             \
    const int32_t a2 = IntegerArgument(L, 2);                                             \
    const int32_t a3 = IntegerArgument(L, 3);                                             \
    tolua_pushnumber(L, static_cast<double>(body));                                       \
    return 1;                                                                             \
  }
// The body is reduced to 1 or 0, so a pointer or a count can stand as the condition.
#define BOOL_BINDING_0(name, body)       \
  int tolua_##name(lua_State* L) {       \
    CHECK_ARGS(#name, NO_MORE_ARGS(1));  \
    tolua_pushboolean(L, (body) ? 1 : 0); \
    return 1;                            \
  }
#define BOOL_BINDING_1(name, body)                        \
  int tolua_##name(lua_State* L) {                        \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NO_MORE_ARGS(2));  \
    const int32_t a1 = IntegerArgument(L, 1);             \
    tolua_pushboolean(L, (body) ? 1 : 0);                 \
    return 1;                                             \
  }
#define BOOL_BINDING_2(name, body)                                         \
  int tolua_##name(lua_State* L) {                                         \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NUMBER_ARG(2) && NO_MORE_ARGS(3));  \
    const int32_t a1 = IntegerArgument(L, 1);                              \
    const int32_t a2 = IntegerArgument(L, 2);                              \
    tolua_pushboolean(L, (body) ? 1 : 0);                                  \
    return 1;                                                              \
  }
// The body is a statement here. Its value is dropped and the script gets no result.
#define VOID_BINDING_0(name, body)      \
  int tolua_##name(lua_State* L) {      \
    CHECK_ARGS(#name, NO_MORE_ARGS(1)); \
    body;                               \
    return 0;                           \
  }
#define VOID_BINDING_1(name, body)                       \
  int tolua_##name(lua_State* L) {                       \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NO_MORE_ARGS(2)); \
    const int32_t a1 = IntegerArgument(L, 1);            \
    body;                                                \
    return 0;                                            \
  }
#define VOID_BINDING_2(name, body)                                        \
  int tolua_##name(lua_State* L) {                                        \
    CHECK_ARGS(#name, NUMBER_ARG(1) && NUMBER_ARG(2) && NO_MORE_ARGS(3)); \
    const int32_t a1 = IntegerArgument(L, 1);                             \
    const int32_t a2 = IntegerArgument(L, 2);                             \
    body;                                                                 \
    return 0;                                                             \
  }

// The kind a kind query names: -2147483648 stands for the selected item's kind.
inline const velkor::info::unitinf_t* KindArgument(lua_State* L, int index) {
  const int32_t id = IntegerArgument(L, index);
  // The marker value is tested before the lookup, so it is never searched for as an id.
  if (id != INT32_MIN) return velkor::info::find_unitinf(id);
  const velkor::data::item_t* selected = velkor::data::selected_item_cursor().selected();
  // Null when nothing is selected, so a function that takes this kind has to cope with null.
  return selected != nullptr ? selected->info : nullptr;
}

// A flag word: the script's number taken as its low 32 bits, so bits above 0x7fffffff reach it.
inline uint32_t FlagWordArgument(lua_State* L, int index) {
  // Going through int64 first makes -1 and 4294967295 both give 0xFFFFFFFF, and 4294967301 gives
  // 5. The bounds lie just inside the int64 range, because converting a double beyond it is
  // undefined; NaN, infinities and larger numbers give 0.
  const double number = tolua_tonumber(L, index, 0);
  return std::isfinite(number) && number > -9.2e18 && number < 9.2e18
             ? static_cast<uint32_t>(static_cast<int64_t>(number))
             : 0u;
}
