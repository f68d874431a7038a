#pragma once
// "bit32" (the twelve functions of Lua 5.2's library, with this program's error texts and
// result signs) and "flag32" (four operations on flag words), installed in every new state.
#include <cstdint>

struct lua_State;

void OpenBitLibraries(lua_State* state);

// A script number as a 32-bit word: truncated toward zero to 64 bits, low 32 bits kept. NaN,
// the infinities and numbers beyond 64 bits give 0.
uint32_t ToWord32(double value);
