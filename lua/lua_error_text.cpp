/*
 * Builds the text for a Lua error: the message, then the call levels with source, line, upvalues
 * and locals. LuaTraceback has the form of a message handler, which Lua runs while the failed
 * frames still stand; it calls BuildLuaErrorText, which lets DumpLuaCallStack write into a
 * size-limited stream. One DumpPath is shared by all levels, so a table expanded at one level
 * shows as an address at the next.
 */
#include "lua/lua_error_text.h"

#include <algorithm>
#include <iomanip>
#include <streambuf>
#include <unordered_set>

#include "platform/codepage/codepage.h"
#include "lua/fpu_precision.h"
#include "lua/lua.h"
#include "vlib/files/resource_names.h"

namespace {

void WritePointer(std::ostream& out, const void* pointer) {
  // setw holds for one output, but hex, uppercase and the fill would stay and turn later numbers,
  // such as line numbers, into hex.
  const auto flags = out.flags();
  const char fill = out.fill();
  out << std::uppercase << std::hex << std::setw(16) << std::setfill('0')
      << reinterpret_cast<uintptr_t>(pointer);
  out.flags(flags);
  out.fill(fill);
}

bool IsRelativePath(const std::string& path) {
  if (path.empty()) return true;
  if (path[0] == '\\' || path[0] == '/') return false;
  return !(path.size() > 1 && path[1] == ':');
}

// Names the dump leaves out: compiler temporaries and the host's own variables.
bool IsDumpedName(const char* name) { return name && name[0] != '\0' && name[0] != '(' && name[0] != '_'; }

// One dump's walk: each table is written out once, the way down is bounded, and the walk
// stops once the stream has failed (a budgeted stream fails at its cut).
struct DumpPath {
  std::unordered_set<const void*> visited;
  int depth = 0;
};

// Keeps the first `limit` bytes written and fails the stream on the next one, so that a dump
// of shared or huge tables stops where the log would cut it anyway.
class BudgetBuffer : public std::streambuf {
 public:
  explicit BudgetBuffer(size_t limit) : limit_(limit) {}
  std::string& text() { return text_; }

 protected:
  // Without a put area each single character lands here; returning eof makes the stream fail.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (text_.size() >= limit_) return traits_type::eof();
    text_ += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    // With 8 of 10 bytes used, a write of 5 stores 2 and returns 2; the short count makes the
    // stream fail.
    const size_t room = limit_ - text_.size();
    const size_t taken = std::min(room, static_cast<size_t>(count));
    text_.append(bytes, taken);
    return static_cast<std::streamsize>(taken);
  }

 private:
  size_t limit_;
  std::string text_;
};

void DumpValue(std::ostream& out, lua_State* L, int index, bool deep_self, bool deep_children, DumpPath& path);

void DumpTable(std::ostream& out, lua_State* L, int index, bool deep_children, DumpPath& path) {
  const void* self = lua_topointer(L, index);
  // A table seen before, too deep, or without stack room is written as its address. This way out
  // comes before the depth is raised, so the count stays balanced.
  if (path.visited.count(self) || path.depth >= kMaxDumpDepth || !lua_checkstack(L, 4)) {
    out << "{";
    WritePointer(out, self);
    out << "}";
    return;
  }
  path.visited.insert(self);
  ++path.depth;
  out << "{";
  const int length = static_cast<int>(lua_objlen(L, index));
  for (int i = 1; i <= length && out; ++i) {
    if (i > 1) out << ",";
    lua_rawgeti(L, index, i);
    DumpValue(out, L, lua_gettop(L), deep_children, deep_children, path);
    lua_pop(L, 1);
  }
  // Written even when no other key follows, so {1, 2} comes out as {1,2, }.
  if (length > 0) out << ", ";
  bool first = true;
  lua_pushnil(L);
  while (out && lua_next(L, index) != 0) {
    const int key = lua_gettop(L) - 1;
    bool in_array = false;
    if (lua_type(L, key) == LUA_TNUMBER) {
      const lua_Number n = lua_tonumber(L, key);
      // The range tests go first to keep the cast within int. With length 3, key 2 was written
      // above and is skipped, while 2.5 and 4 are written here.
      in_array = n >= 1 && n <= length && n == static_cast<lua_Number>(static_cast<int>(n));
    }
    if (!in_array) {
      if (!first) out << ",";
      first = false;
      // A number key must not go through lua_tolstring, which would change it in place and confuse
      // lua_next; the number case reads it with lua_tonumber.
      DumpValue(out, L, key, deep_children, deep_children, path);
      out << "=";
      DumpValue(out, L, key + 1, deep_children, deep_children, path);
    }
    lua_pop(L, 1);
  }
  if (!out) lua_pop(L, 1);  // the key of the walk cut short
  out << "}";
  --path.depth;
}

void DumpUserdata(std::ostream& out, lua_State* L, int index, bool deep_self, DumpPath& path) {
  out << "<";
  WritePointer(out, lua_touserdata(L, index));
  out << "," << lua_objlen(L, index);
  // This runs script code. A __tostring that raises adds nothing, and a result that is not a
  // string is dumped as a value.
  if (deep_self && lua_checkstack(L, 4) && luaL_getmetafield(L, index, "__tostring")) {
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, index);
      if (lua_pcall(L, 1, 1, 0) == 0) {
        out << ",";
        if (lua_type(L, -1) == LUA_TSTRING) {
          out << lua_tostring(L, -1);
        } else {
          DumpValue(out, L, lua_gettop(L), true, true, path);
        }
      }
    }
    // One pop fits each way here: a metafield that is no function, the call's result, or its error
    // message.
    lua_pop(L, 1);
  }
  out << ">";
}

// deep_self expands this value and deep_children those inside it; with just the first set, nested
// tables appear as addresses.
void DumpValue(std::ostream& out, lua_State* L, int index, bool deep_self, bool deep_children, DumpPath& path) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
      out << "none";
      break;
    case LUA_TNIL:
      out << "nil";
      break;
    case LUA_TBOOLEAN:
      out << (lua_toboolean(L, index) ? "true" : "false");
      break;
    case LUA_TLIGHTUSERDATA:
      out << "<";
      WritePointer(out, lua_touserdata(L, index));
      out << ">";
      break;
    case LUA_TNUMBER:
      out << lua_tonumber(L, index);
      break;
    case LUA_TSTRING: {
      const char* text = lua_tostring(L, index);
      if (text) {
        out << "\"" << text << "\"";
      } else {
        out << "(NULL)";
      }
      break;
    }
    case LUA_TTABLE:
      if (deep_self) {
        DumpTable(out, L, index, deep_children, path);
      } else {
        out << "{";
        WritePointer(out, lua_topointer(L, index));
        out << "}";
      }
      break;
    case LUA_TFUNCTION:
      out << "fun(";
      WritePointer(out, lua_topointer(L, index));
      out << ")";
      break;
    case LUA_TUSERDATA:
      DumpUserdata(out, L, index, deep_self, path);
      break;
    case LUA_TTHREAD:
      out << "co(";
      WritePointer(out, lua_topointer(L, index));
      out << ")";
      break;
    default:
      out << "unknown";
      break;
  }
}

void WriteLevelSource(std::ostream& out, const lua_Debug& ar) {
  if (ar.source && ar.source[0] == '@') {
    std::string source = NormalizeScriptPath(ar.short_src);
    if (IsRelativePath(source)) source = GetResourcePathA(6, source.c_str());
    out << source;
  } else {
    out << "\"" << ar.short_src << "\"";
  }
}

}  // namespace

// A slash becomes a backslash and takes up one backslash after it, so "a/b" and "a/\b" both give
// "a\b", while "a//b" gives two backslashes. Text that fails a conversion is returned as it came.
std::string NormalizeScriptPath(const std::string& text) {
  namespace cp = platform::codepage;
  std::wstring wide;
  if (!cp::to_wide(text, cp::kAnsi, wide)) return text;
  std::wstring replaced;
  replaced.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'/') {
      replaced += L'\\';
      if (i + 1 < wide.size() && wide[i + 1] == L'\\') ++i;
    } else {
      replaced += wide[i];
    }
  }
  std::string narrow;
  if (!cp::from_wide(replaced, cp::kAnsi, narrow)) return text;
  return narrow;
}

namespace {

void DumpValueOnce(std::ostream& out, lua_State* state, int index, DumpPath& path) {
  FpuPrecision53 precision;
  // Made absolute first, since the dump pushes values and a relative index would then point
  // elsewhere. Pseudo-indices stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
  DumpValue(out, state, index, true, true, path);
}

// The length of the longest start of `text` within `limit` bytes that ends on a whole character.
size_t WholeCharactersWithin(const char* text, size_t size, size_t limit) {
  if (size <= limit) return size;
  size_t end = 0;
  while (end < limit) {
    const auto byte = static_cast<unsigned char>(text[end]);
    const size_t width = ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return end;
}

}  // namespace

void DumpLuaValue(std::ostream& out, lua_State* state, int index, bool deep_self, bool deep_children) {
  FpuPrecision53 precision;
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
  DumpPath path;
  DumpValue(out, state, index, deep_self, deep_children, path);
}

void DumpLuaCallStack(std::ostream& out, lua_State* state) {
  lua_Debug ar;
  bool wrote_lua_level = false;
  bool first_line = true;
  DumpPath path;
  for (int level = 0; out && lua_getstack(state, level, &ar); ++level) {
    const int top = lua_gettop(state);
    // The f option pushes the level's function, which the upvalue walk needs; the settop at the
    // end of the round removes it.
    if (!lua_checkstack(state, 8) || !lua_getinfo(state, "Slunf", &ar)) {
      lua_settop(state, top);
      continue;
    }
    const std::string what = ar.what ? ar.what : "";
    // Leaves out tail-call levels, which have no function to inspect, and the C functions on top,
    // such as a running message handler; C levels under a Lua one are kept.
    const bool skip = what == "tail" || (what == "C" && !wrote_lua_level);
    if (!skip) {
      if (what != "C") wrote_lua_level = true;
      if (!first_line) out << "\r\n";
      first_line = false;
      WriteLevelSource(out, ar);
      if (ar.currentline != -1) out << "(" << ar.currentline << ")";
      out << ":";
      if (ar.name) out << " " << ar.name << "()";
      const int function = lua_gettop(state);
      for (int i = 1; ar.nups > 0; ++i) {
        const char* name = lua_getupvalue(state, function, i);
        // Null means nothing was pushed, so leaving the loop needs no pop; the walk over the
        // locals relies on the same.
        if (!name) break;
        if (IsDumpedName(name)) {
          out << " " << name << "=";
          DumpValueOnce(out, state, -1, path);
        }
        lua_pop(state, 1);
      }
      for (int i = 1;; ++i) {
        const char* name = lua_getlocal(state, &ar, i);
        if (!name) break;
        if (IsDumpedName(name)) {
          out << " " << name << "=";
          DumpValueOnce(out, state, -1, path);
        }
        lua_pop(state, 1);
      }
    }
    lua_settop(state, top);
  }
}

std::string BuildLuaErrorText(lua_State* state, lua_State* other) {
  BudgetBuffer budget(kErrorTextBudget);
  std::ostream out(&budget);
  const int type = lua_type(state, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    size_t size = 0;
    const char* message = lua_tolstring(state, -1, &size);
    // Cut before the conversion, so that a huge message costs no more than the budget and no
    // character is split.
    out << NormalizeScriptPath(std::string(message, WholeCharactersWithin(message, size, kErrorTextBudget))) << "\r\n";
  } else {
    out << "unknown error\r\n";
  }
  out << "-- Lua call stack\r\n";
  // With other set, the message comes from one state and the call stack from another, such as a
  // coroutine.
  DumpLuaCallStack(out, other ? other : state);
  out << "--\r\n";
  // After a cut the closing line is missing, since a failed stream writes nothing more.
  return std::move(budget.text());
}

int LuaTraceback(lua_State* state) {
  {
    const std::string text = BuildLuaErrorText(state, nullptr);
    // Leaves the text as the one value in this frame; the inner block ends the C++ string before
    // control goes back to Lua.
    lua_settop(state, 0);
    lua_pushlstring(state, text.data(), text.size());
  }
  return 1;
}
