#pragma once
// Lua runs a chunk that starts with its escape byte as precompiled code, unverified: a crafted
// one reads and writes outside its memory. The host's loader refuses such chunks, and so do
// the loaders a script can reach itself (load, loadstring, loadfile, dofile and require's
// search of Lua files), each with the host's log line.
#include <cstddef>

struct lua_State;

bool IsPrecompiledChunk(const char* bytes, size_t size);

// Pushes the refusal message for the chunk `name`.
void PushPrecompiledRefusal(lua_State* state, const char* name);
// Pushes it and logs it with the host's line. The loaders answer it as they answer a syntax
// error, so it counts as no script error: the caller fails only if its script does.
void ReportPrecompiledChunk(lua_State* state, const char* name);

// Replaces the script-reachable loaders of a freshly opened state.
void RefusePrecompiledChunks(lua_State* state);
