#pragma once
// The host's own globals of every new state: print (also the panic function), coroutine_resume,
// and the guards on the libraries that would reach outside the game.
struct lua_State;

int LuaPrint(lua_State* state);
int LuaCoroutineResume(lua_State* state);
// Replaces os.execute, io.popen, package.loadlib and require's C loaders by functions that
// raise a script error and log it.
void CloseOutsideAccess(lua_State* state);

// Nested coroutine_resume calls allowed before "C stack overflow".
inline constexpr int kMaxResumeDepth = 200;
