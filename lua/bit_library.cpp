/*
 * Adds the Lua tables bit32 and flag32. Each entry checks its arguments, turns numbers into 32-bit
 * words through ToWord32, computes in uint32_t and leaves one result. Arguments must be read
 * before a Push helper is called, since that clears the stack. The choice of helper decides how
 * the top bit looks to a script: bnot, extract, replace and the flag setters give signed numbers,
 * the other word results are unsigned.
 */
#include "lua/bit_library.h"

#include <cmath>

#include "lua/lua.h"

namespace {

// The word of argument i; a value that is not a number counts as 0.
uint32_t Word(lua_State* L, int i) { return ToWord32(lua_tonumber(L, i)); }

// Truncates toward zero and saturates, because converting an out-of-range double to int is
// undefined. 2.9 gives 2, 1e10 gives INT32_MAX and -1e10 gives INT32_MIN. NaN fails every
// comparison and so gives INT32_MAX.
int Count(lua_State* L, int i) {
  const double n = lua_tonumber(L, i);
  if (!(n > -2147483649.0 && n < 2147483648.0)) return n < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int>(n);
}

// An empty range passes. Strings that Lua can read as numbers pass too, as lua_isnumber accepts
// them.
bool AllNumbers(lua_State* L, int from, int to) {
  for (int i = from; i <= to; ++i) {
    if (!lua_isnumber(L, i)) return false;
  }
  return true;
}

// luaL_error does not return; the int result only lets callers write `return Fail(...)`.
int Fail(lua_State* L, const char* library, const char* name) {
  lua_settop(L, 0);
  return luaL_error(L, "%s.%s: invalid arguments.", library, name);
}

int FailText(lua_State* L, const char* text) {
  lua_settop(L, 0);
  // Passing the text through "%s" keeps a percent sign in it from being read as a format.
  return luaL_error(L, "%s", text);
}

int PushUnsigned(lua_State* L, uint32_t word) {
  lua_settop(L, 0);
  lua_pushnumber(L, static_cast<double>(word));
  return 1;
}

// Word 0xFFFFFFFF becomes -1 here and 4294967295 in PushUnsigned.
int PushSigned(lua_State* L, uint32_t word) {
  lua_settop(L, 0);
  lua_pushinteger(L, static_cast<int32_t>(word));
  return 1;
}

int PushBoolean(lua_State* L, bool value) {
  lua_settop(L, 0);
  lua_pushboolean(L, value);
  return 1;
}

int bnot(lua_State* L) {
  if (lua_gettop(L) != 1 || !lua_isnumber(L, 1)) return Fail(L, "bit32", "bnot");
  return PushSigned(L, ~Word(L, 1));
}

// Combines from left to right. A single argument comes back unchanged as a word, and no arguments
// is a failure, which leaves `*result` unset.
template <class Op>
bool Fold(lua_State* L, Op op, uint32_t* result) {
  const int n = lua_gettop(L);
  if (n < 1 || !AllNumbers(L, 1, n)) return false;
  uint32_t word = Word(L, 1);
  for (int i = 2; i <= n; ++i) word = op(word, Word(L, i));
  *result = word;
  return true;
}

int band(lua_State* L) {
  uint32_t r;
  if (!Fold(L, [](uint32_t a, uint32_t b) { return a & b; }, &r)) return Fail(L, "bit32", "band");
  return PushUnsigned(L, r);
}
int bor(lua_State* L) {
  uint32_t r;
  if (!Fold(L, [](uint32_t a, uint32_t b) { return a | b; }, &r)) return Fail(L, "bit32", "bor");
  return PushUnsigned(L, r);
}
int bxor(lua_State* L) {
  uint32_t r;
  if (!Fold(L, [](uint32_t a, uint32_t b) { return a ^ b; }, &r)) return Fail(L, "bit32", "bxor");
  return PushUnsigned(L, r);
}
int btest(lua_State* L) {
  uint32_t r;
  if (!Fold(L, [](uint32_t a, uint32_t b) { return a & b; }, &r)) return FailText(L, "bit32.btest: invalid arguments.");
  return PushBoolean(L, r != 0);
}

bool TwoNumbers(lua_State* L) { return lua_gettop(L) == 2 && AllNumbers(L, 1, 2); }

// A negative count works through the mask: -1 & 31 is 31, a turn right by one. Zero is separate
// because a shift by 32 is undefined.
uint32_t RotateLeft(uint32_t x, int n) {
  const unsigned s = static_cast<unsigned>(n) & 31u;
  return s == 0 ? x : (x << s) | (x >> (32 - s));
}

uint32_t ShiftLeft(uint32_t x, int n) {
  // Shifts of 32 or more are undefined in C++, so they are answered here; this also keeps
  // INT32_MIN away from the negation below.
  if (n <= -32 || n >= 32) return 0;
  return n >= 0 ? x << n : x >> -n;
}

int lrotate(lua_State* L) {
  if (!TwoNumbers(L)) return Fail(L, "bit32", "lrotate");
  return PushUnsigned(L, RotateLeft(Word(L, 1), Count(L, 2)));
}
int rrotate(lua_State* L) {
  if (!TwoNumbers(L)) return Fail(L, "bit32", "rrotate");
  const int n = Count(L, 2);
  // Masking before negating avoids overflow for INT32_MIN. A count of 1 becomes -1, which
  // RotateLeft treats as 31.
  return PushUnsigned(L, RotateLeft(Word(L, 1), -(n & 31)));
}
int lshift(lua_State* L) {
  if (!TwoNumbers(L)) return Fail(L, "bit32", "lshift");
  return PushUnsigned(L, ShiftLeft(Word(L, 1), Count(L, 2)));
}
int rshift(lua_State* L) {
  if (!TwoNumbers(L)) return Fail(L, "bit32", "rshift");
  const int n = Count(L, 2);
  // INT32_MIN has no positive counterpart in int, so it is handled before the negation.
  return PushUnsigned(L, n == INT32_MIN ? 0 : ShiftLeft(Word(L, 1), -n));
}
int arshift(lua_State* L) {
  if (!TwoNumbers(L)) return Fail(L, "bit32", "arshift");
  const uint32_t x = Word(L, 1);
  const int n = Count(L, 2);
  // Nothing but copies of the sign bit would remain after so long a shift.
  if (n >= 32) return PushUnsigned(L, (x & 0x80000000u) ? 0xFFFFFFFFu : 0);
  if (n <= -32) return PushUnsigned(L, 0);
  if (n < 0) return PushUnsigned(L, x << -n);
  // The signed shift fills with the sign bit: 0x80000000 by 4 gives 0xF8000000.
  return PushUnsigned(L, static_cast<uint32_t>(static_cast<int32_t>(x) >> n));
}

// Field and width of extract and replace; false with the error text set.
bool FieldAndWidth(lua_State* L, int field_index, const char* name, uint32_t* field, uint32_t* width,
                   const char** error) {
  *field = Word(L, field_index);
  *width = lua_gettop(L) > field_index ? Word(L, field_index + 1) : 1;
  if (*field >= 32) {
    *error = name[0] == 'e' ? "bit32.extract: out of range. field >= 32" : "bit32.replace: out of range. field >= 32";
    return false;
  }
  // Tests the last bit used: field 28 with width 4 ends at bit 31 and passes, width 5 ends at 32
  // and fails.
  if (*field + *width - 1 >= 32) {
    *error = name[0] == 'e' ? "bit32.extract: out of range. (field + width) >= 32"
                            : "bit32.replace: out of range. (field + width) >= 32";
    return false;
  }
  return true;
}

// Width 4 gives 15; width 32 is separate because 1u << 32 is undefined.
uint32_t Mask(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

int extract(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 2 || n > 3 || !AllNumbers(L, 1, n)) return FailText(L, "bit32.extract: invalid arguments.");
  uint32_t field, width;
  const char* error;
  if (!FieldAndWidth(L, 2, "extract", &field, &width, &error)) return FailText(L, error);
  return PushSigned(L, (Word(L, 1) >> field) & Mask(width));
}

int replace(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 3 || n > 4 || !AllNumbers(L, 1, n)) return FailText(L, "bit32.replace: invalid arguments.");
  uint32_t field, width;
  const char* error;
  if (!FieldAndWidth(L, 3, "replace", &field, &width, &error)) return FailText(L, error);
  const uint32_t mask = Mask(width) << field;
  // Masking drops value bits too wide for the field: replace(0xFF, 0x1A, 4, 4) keeps only 0xA and
  // gives 0xAF.
  const uint32_t value = (Word(L, 2) << field) & mask;
  return PushSigned(L, (Word(L, 1) & ~mask) | value);
}

// The flags of arguments first..n ORed; the first of them is taken without a check.
bool Flags(lua_State* L, int first, const char* name, uint32_t* flags) {
  const int n = lua_gettop(L);
  if (n < first || !lua_isnumber(L, 1) || !AllNumbers(L, first + 1, n)) return false;
  (void)name;
  uint32_t word = 0;
  for (int i = first; i <= n; ++i) word |= Word(L, i);
  *flags = word;
  return true;
}

int up(lua_State* L) {
  uint32_t flags;
  if (!Flags(L, 2, "up", &flags)) return Fail(L, "flag32", "up");
  return PushSigned(L, Word(L, 1) | flags);
}
int down(lua_State* L) {
  uint32_t flags;
  if (!Flags(L, 2, "down", &flags)) return Fail(L, "flag32", "down");
  return PushSigned(L, Word(L, 1) & ~flags);
}
int set(lua_State* L) {
  uint32_t flags;
  if (!Flags(L, 3, "set", &flags)) return Fail(L, "flag32", "set");
  const uint32_t x = Word(L, 1);
  // Argument 2 follows Lua truth, where only nil and false clear: set(5, 0, 2) gives 7.
  return PushSigned(L, lua_toboolean(L, 2) ? (x | flags) : (x & ~flags));
}
int test(lua_State* L) {
  uint32_t flags;
  if (!Flags(L, 2, "test", &flags)) return Fail(L, "flag32", "test");
  return PushBoolean(L, (Word(L, 1) & flags) != 0);
}

const luaL_Reg kBit32[] = {
    {"bnot", bnot},       {"band", band},       {"bor", bor},         {"bxor", bxor},
    {"btest", btest},     {"lrotate", lrotate}, {"rrotate", rrotate}, {"lshift", lshift},
    {"rshift", rshift},   {"arshift", arshift}, {"extract", extract}, {"replace", replace},
    {nullptr, nullptr}};

const luaL_Reg kFlag32[] = {{"up", up}, {"down", down}, {"set", set}, {"test", test}, {nullptr, nullptr}};

}  // namespace

// Wraps modulo 2^32 after truncation: -1 gives 0xFFFFFFFF and 4294967297 gives 1. NaN, infinities
// and values beyond the 64-bit ranges give 0. Negatives go through int64_t because converting them
// straight to unsigned is undefined.
uint32_t ToWord32(double value) {
  if (!std::isfinite(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated < 0) {
    if (truncated < -9223372036854775808.0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(truncated)));
  }
  if (truncated >= 18446744073709551616.0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(truncated));
}

void OpenBitLibraries(lua_State* state) {
  luaL_register(state, "bit32", kBit32);
  // luaL_register leaves the table on the stack; popping it keeps the caller's stack level.
  lua_pop(state, 1);
  luaL_register(state, "flag32", kFlag32);
  lua_pop(state, 1);
}
