/*
 * Loads Lua source for scripts and turns away chunks whose first byte marks them as precompiled.
 * Text, reader functions and files each reach that test by their own route, before Lua gets to
 * load the bytes. A refusal is logged and then follows the path of a syntax error: nil and a
 * message from the load functions, a raised error from dofile and require. The replacements must
 * be installed after the standard libraries are opened, or those would overwrite them.
 */
#include "lua/precompiled_chunks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lua/lua.h"
#include "lua/script_host.h"

// The functions below are called from Lua and may raise: they hold no object with a destructor.

namespace {

// load's and loadstring's answer: the chunk, or nil and the message.
int LoadResult(lua_State* state, int status) {
  // The loader left either the chunk or its message on top; nil goes below the message, so the
  // script receives nil, message.
  if (status == 0) return 1;
  lua_pushnil(state);
  lua_insert(state, -2);
  return 2;
}

struct FunctionReader {
  bool started = false;
  bool precompiled = false;
};

// As the stock reader of `load`, but the first piece decides: precompiled code ends the chunk.
const char* ReadFromFunction(lua_State* state, void* data, size_t* size) {
  auto* reader = static_cast<FunctionReader*>(data);
  *size = 0;
  // Lua can ask again after an end. Without this test the script's function would run once more
  // and its next piece would be parsed.
  if (reader->precompiled) return nullptr;
  luaL_checkstack(state, 2, "too many nested functions");
  lua_pushvalue(state, 1);
  lua_call(state, 0, 1);
  if (lua_isnil(state, -1)) return nullptr;
  if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
  lua_replace(state, 3);  // the reserved slot keeps the piece alive while it is parsed
  const char* piece = lua_tolstring(state, 3, size);
  // An empty piece has no first byte to judge, so it leaves the question open.
  if (!reader->started && *size > 0) {
    reader->started = true;
    if (IsPrecompiledChunk(piece, *size)) {
      reader->precompiled = true;
      *size = 0;
      return nullptr;
    }
  }
  return piece;
}

int Load(lua_State* state) {
  const char* name = luaL_optstring(state, 2, "=(load)");
  luaL_checktype(state, 1, LUA_TFUNCTION);
  lua_settop(state, 3);  // function, name, and the reader's slot
  FunctionReader reader;
  const int status = lua_load(state, ReadFromFunction, &reader, name);
  // The reader ended the chunk before its first byte, so Lua compiled an empty one with success.
  // That function is dropped and the refusal takes its place.
  if (status == 0 && reader.precompiled) {
    lua_pop(state, 1);
    ReportPrecompiledChunk(state, name);
    return LoadResult(state, LUA_ERRSYNTAX);
  }
  return LoadResult(state, status);
}

int LoadString(lua_State* state) {
  size_t size = 0;
  const char* text = luaL_checklstring(state, 1, &size);
  const char* name = luaL_optstring(state, 2, text);
  if (IsPrecompiledChunk(text, size)) {
    // A chunk without a name is named after its own text, which is binary here, so the message
    // uses a fixed name.
    ReportPrecompiledChunk(state, lua_isnoneornil(state, 2) ? "=(loadstring)" : name);
    return LoadResult(state, LUA_ERRSYNTAX);
  }
  return LoadResult(state, luaL_loadbuffer(state, text, size, name));
}

struct FileReader {
  FILE* file;
  bool extra_line;
  char buffer[LUAL_BUFFERSIZE];
};

const char* ReadFromFile(lua_State*, void* data, size_t* size) {
  auto* reader = static_cast<FileReader*>(data);
  if (reader->extra_line) {
    reader->extra_line = false;
    *size = 1;
    return "\n";
  }
  *size = 0;
  if (std::feof(reader->file)) return nullptr;
  *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
  return *size > 0 ? reader->buffer : nullptr;
}

int FileError(lua_State* state, const char* what, int name_index) {
  // Taken first, because the Lua calls below may change errno.
  const char* reason = std::strerror(errno);
  // The chunk name starts with '@' or '='; the + 1 skips that mark.
  const char* file_name = lua_tostring(state, name_index) + 1;
  lua_pushfstring(state, "cannot %s %s: %s", what, file_name, reason);
  lua_remove(state, name_index);
  return LUA_ERRFILE;
}

// luaL_loadfile's reading (a first line starting with '#' is skipped, its line end kept) with
// the refusal of precompiled code; a null name reads standard input.
int LoadFile(lua_State* state, const char* file_name) {
  const int name_index = lua_gettop(state) + 1;
  FILE* file = stdin;
  if (file_name) {
    lua_pushfstring(state, "@%s", file_name);
    file = std::fopen(file_name, "r");
    if (!file) return FileError(state, "open", name_index);
  } else {
    lua_pushliteral(state, "=stdin");
  }
  int c = std::getc(file);
  bool extra_line = false;
  // For "#!x\nprint(1)" c ends as 'p'. The reader then supplies a line end of its own first, so
  // print keeps line number 2 in error messages.
  if (c == '#') {
    extra_line = true;
    while ((c = std::getc(file)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(file);
  }
  // Tested after the '#' line is skipped, so that precompiled code behind such a line is refused
  // too.
  if (c == LUA_SIGNATURE[0]) {
    if (file_name) std::fclose(file);
    lua_settop(state, name_index - 1);
    ReportPrecompiledChunk(state, file_name ? file_name : "=stdin");
    return LUA_ERRSYNTAX;
  }
  // Gives the tested byte back for the reader. In an empty file c is EOF, ungetc does nothing, and
  // an empty chunk is loaded.
  std::ungetc(c, file);
  FileReader reader{file, extra_line, {}};
  const int status = lua_load(state, ReadFromFile, &reader, lua_tostring(state, -1));
  const bool read_failed = std::ferror(file) != 0;
  if (file_name) std::fclose(file);
  // The parser takes a failed read for the end of the file, so even a chunk that compiled may be
  // cut short; it is dropped in favour of the file error.
  if (read_failed) {
    lua_settop(state, name_index);
    return FileError(state, "read", name_index);
  }
  // Exactly one value remains above the caller's stack, the chunk or the message; DoFile counts
  // its results on that basis.
  lua_remove(state, name_index);
  return status;
}

int LoadFileFunction(lua_State* state) {
  return LoadResult(state, LoadFile(state, luaL_optstring(state, 1, nullptr)));
}

int DoFile(lua_State* state) {
  const char* file_name = luaL_optstring(state, 1, nullptr);
  const int before = lua_gettop(state);
  if (LoadFile(state, file_name) != 0) lua_error(state);
  lua_call(state, 0, LUA_MULTRET);
  // With one argument and two values returned by the chunk, `before` is 1 and the top is 3, which
  // gives 2.
  return lua_gettop(state) - before;
}

bool Readable(const char* file_name) {
  FILE* file = std::fopen(file_name, "r");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Pushes the next template of the path and returns where the rest starts; null at the end.
const char* NextTemplate(lua_State* state, const char* path) {
  while (*path == *LUA_PATHSEP) ++path;
  if (*path == '\0') return nullptr;
  const char* end = std::strchr(path, *LUA_PATHSEP);
  if (!end) end = path + std::strlen(path);
  lua_pushlstring(state, path, static_cast<size_t>(end - path));
  // The rest begins at the separator, which the next call skips; "a;;b" therefore yields a and b,
  // with no empty template.
  return end;
}

// The stock search of package.path: the file found, or null with the list of tries pushed.
const char* FindLuaFile(lua_State* state, const char* name) {
  name = luaL_gsub(state, name, ".", LUA_DIRSEP);
  // Read anew for each search, so a script's change of package.path counts from the next require
  // on.
  lua_getfield(state, lua_upvalueindex(1), "path");
  const char* path = lua_tostring(state, -1);
  if (!path) luaL_error(state, LUA_QL("package.path") " must be a string");
  // The list of tries grows above the path string, which has to stay on the stack while `path`
  // points into it.
  lua_pushliteral(state, "");
  while ((path = NextTemplate(state, path)) != nullptr) {
    // Module a.b with the template "lua/?.lua" gives "lua/a", the directory separator and "b.lua".
    const char* file_name = luaL_gsub(state, lua_tostring(state, -1), LUA_PATH_MARK, name);
    lua_remove(state, -2);
    if (Readable(file_name)) return file_name;
    lua_pushfstring(state, "\n\tno file " LUA_QS, file_name);
    lua_remove(state, -2);
    lua_concat(state, 2);
  }
  return nullptr;
}

int SearchLuaFile(lua_State* state) {
  const char* name = luaL_checkstring(state, 1);
  const char* file_name = FindLuaFile(state, name);
  // A file not found is no error: require adds the returned text to its own message and tries the
  // next loader. A file that is found but does not load raises below and ends the search.
  if (!file_name) return 1;
  if (LoadFile(state, file_name) != 0) {
    luaL_error(state, "error loading module " LUA_QS " from file " LUA_QS ":\n\t%s", lua_tostring(state, 1), file_name,
               lua_tostring(state, -1));
  }
  return 1;
}

}  // namespace

// The first byte alone decides; an empty chunk counts as source.
bool IsPrecompiledChunk(const char* bytes, size_t size) { return size > 0 && bytes[0] == LUA_SIGNATURE[0]; }

void PushPrecompiledRefusal(lua_State* state, const char* name) {
  lua_pushfstring(state, "%s: precompiled chunks are not accepted", name);
}

void ReportPrecompiledChunk(lua_State* state, const char* name) {
  PushPrecompiledRefusal(state, name);
  // Logging leaves the message on top, where the loaders pass it on as their answer.
  LogScriptError(state, LUA_ERRSYNTAX, "loading buffer");
}

void RefusePrecompiledChunks(lua_State* state) {
  lua_register(state, "load", Load);
  lua_register(state, "loadstring", LoadString);
  lua_register(state, "loadfile", LoadFileFunction);
  lua_register(state, "dofile", DoFile);
  lua_getglobal(state, "package");
  if (lua_istable(state, -1)) {
    lua_getfield(state, -1, "loaders");
    if (lua_istable(state, -1)) {
      lua_pushvalue(state, -2);
      lua_pushcclosure(state, SearchLuaFile, 1);
      lua_rawseti(state, -2, 2);
    }
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
}
