#pragma once
// The Lua 5.1 C interface for C++ sources. Lua raises errors with longjmp, so a C++ function
// called from Lua raises only when no destructor is pending in its frame.
extern "C" {
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>
#include <lua5.1/lualib.h>
}
