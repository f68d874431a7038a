/*
 * Fills a Lua state with the program's functions, constants, icon class and NaN variable. It opens
 * tolua++, declares the user types, then walks the binding table in order inside the global
 * module, letting each entry's kind choose the registration call. The tolua helpers are guarded
 * last, once tolua_open has created them.
 */
#include "bindings/register_script_bindings.h"

#include <cstring>
#include <limits>

#include <tolua++.h>

#include "bindings/binding_table.h"
#include "bindings/tolua_guard.h"
#include "bindings/tolua_number.h"
#include "device/text/user_icon.h"

namespace {

// The collector given to tolua_cclass, run when Lua frees an icon object it owns. A missing object
// reads as null, and deleting null does nothing.
int collect_USERICONINF(lua_State* L) {
  delete static_cast<USERICONINF*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

// Getter and setter of one int32 field of USERICONINF.
template <int32_t USERICONINF::*Field>
struct icon_field_t {
  // The field is a template argument, so each one gets its own plain static functions, which is
  // what tolua_variable takes; no field index has to be passed at run time.
  static int get(lua_State* L) {
    auto* self = static_cast<USERICONINF*>(tolua_tousertype(L, 1, nullptr));
    // tolua_error raises a Lua error and does not return, so the access below is reached only with
    // a valid object.
    if (!self) tolua_error(L, invalid_self(), nullptr);
    tolua_pushnumber(L, self->*Field);
    return 1;
  }
  static int set(lua_State* L) {
    auto* self = static_cast<USERICONINF*>(tolua_tousertype(L, 1, nullptr));
    tolua_Error tolua_err;
    if (!self) tolua_error(L, invalid_self(), nullptr);
    // The "#v" prefix makes tolua_error add the expected and the given type, taken from tolua_err,
    // to the message.
    if (!tolua_isnumber(L, 2, 0, &tolua_err)) tolua_error(L, "#vinvalid type in variable assignment.", &tolua_err);
    // Casting a double outside the int32 range directly is undefined in C++, so the number goes
    // through the converter.
    self->*Field = ScriptNumberToInt32(tolua_tonumber(L, 2, 0));
    return 0;
  }
  static const char* invalid_self();
};

// A member pointer carries no name at run time, so each field spells out its own message.
template <>
const char* icon_field_t<&USERICONINF::div_x>::invalid_self() { return "invalid 'self' in accessing variable 'div_x'"; }
template <>
const char* icon_field_t<&USERICONINF::div_y>::invalid_self() { return "invalid 'self' in accessing variable 'div_y'"; }
template <>
const char* icon_field_t<&USERICONINF::size>::invalid_self() { return "invalid 'self' in accessing variable 'size'"; }

int get_QuietNaN(lua_State* L) {
  // All exponent bits and the top fraction bit are set, which is a quiet NaN in IEEE 754. memcpy
  // moves the bits without breaking the aliasing rules.
  const uint64_t bits = 0x7FF8000000000000ull;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  tolua_pushnumber(L, value);
  return 1;
}

void RegisterIconClass(lua_State* L) {
  tolua_cclass(L, "USERICONINF", "USERICONINF", "", collect_USERICONINF);
  tolua_beginmodule(L, "USERICONINF");
  tolua_variable(L, "div_x", icon_field_t<&USERICONINF::div_x>::get, icon_field_t<&USERICONINF::div_x>::set);
  tolua_variable(L, "div_y", icon_field_t<&USERICONINF::div_y>::get, icon_field_t<&USERICONINF::div_y>::set);
  tolua_variable(L, "size", icon_field_t<&USERICONINF::size>::get, icon_field_t<&USERICONINF::size>::set);
  tolua_endmodule(L);
}

// tolua_constant writes into the module now open, so this must run between tolua_beginmodule and
// tolua_endmodule.
void RegisterConstants(lua_State* L) {
  tolua_constant(L, "EFFTEST_H", 1);
  tolua_constant(L, "EFFRSL_NONE", 0);
  tolua_constant(L, "EFFRSL_MENU", 1);
  tolua_constant(L, "EFFRSL_EVENT", 2);
  tolua_constant(L, "EFFRSL_DEBUG", 99);
  tolua_constant(L, "TAG_Map", -1);
  tolua_constant(L, "TAG_Player", -10);
  tolua_constant(L, "TAG_Camera", -20);
}

}  // namespace

int RegisterScriptBindings(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "const");
  tolua_usertype(L, "USERICONINF");
  tolua_usertype(L, "BOOL");
  // A null name means the global table; the 1 asks for the metamethods that variables with
  // getters, such as QuietNaN, depend on.
  tolua_module(L, nullptr, 1);
  tolua_beginmodule(L, nullptr);
  size_t count = 0;
  const script_binding_t* table = ScriptBindingTable(&count);
  for (size_t i = 0; i < count; ++i) {
    const script_binding_t& entry = table[i];
    switch (entry.kind) {
      case script_binding_t::FUNCTION:
        // An entry without a body registers nothing under its name.
        if (entry.body) tolua_function(L, entry.name, entry.body);
        break;
      case script_binding_t::ICON_CLASS:
        RegisterIconClass(L);
        break;
      case script_binding_t::CONSTANTS:
        RegisterConstants(L);
        break;
      case script_binding_t::QUIET_NAN:
        tolua_variable(L, "QuietNaN", get_QuietNaN, nullptr);
        break;
    }
  }
  tolua_endmodule(L);
  GuardToluaHelpers(L);
  return 1;
}
