/*
 * Supplies small global functions to scripts and binds them to the host's Lua state. Many of them
 * read their arguments, compute in C++ and clear the stack before pushing results, so pointers
 * into Lua strings must be used up before that clearing. Directory listing and message cleaning
 * are plain C++ functions that the script versions wrap. Binding runs under a protected call and
 * ends with the host's own named bindings.
 */
#include "lua/global_utilities.h"

#include <cmath>
#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/fs/find_files.h"
#include "lua/lua.h"
#include "lua/lua_call.h"
#include "lua/script_host.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace cp = platform::codepage;

namespace {

// Two dots in a row count as climbing out even inside a name such as "a..b", and so does a drive
// letter without a slash.
bool ClimbsOut(const std::string& pattern) {
  if (pattern.empty()) return false;
  if (pattern[0] == '\\' || pattern[0] == '/' || (pattern.size() > 1 && pattern[1] == ':')) return true;
  return pattern.find("..") != std::string::npos;
}

// An argument read as an integer; a non-number is 0, values beyond int are clamped.
int IntegerArgument(lua_State* L, int index) {
  const double n = lua_tonumber(L, index);
  // NaN has to go first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return 2147483647;
  if (n <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(n);
}

void PushNames(lua_State* L, const std::vector<std::string>& names) {
  lua_newtable(L);
  int key = 1;
  for (const std::string& name : names) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, key++);
  }
}

int FindEntries(lua_State* L, bool directories) {
  const char* pattern = "*";
  // The pattern is the last argument, not the first; a bad type raises here, before any C++ object
  // with a destructor exists.
  if (lua_gettop(L) >= 1) pattern = luaL_checkstring(L, -1);
  const std::vector<std::string> names = ListDirectoryEntries(pattern, directories);
  lua_settop(L, 0);
  PushNames(L, names);
  return 1;
}

int find_file(lua_State* L) { return FindEntries(L, false); }
int find_dir(lua_State* L) { return FindEntries(L, true); }

int input_text(lua_State* L) {
  const char* prompt = lua_tostring(L, 1);
  const char* text = lua_tostring(L, 2);
  // The strings stay alive on the stack until the request has copied them.
  if (auto request = ScriptHostLinks().request_text_input) request(prompt ? prompt : "", text ? text : "");
  lua_settop(L, 0);
  return 0;
}

// Returns the single number -2 when no link is set or the link returns false, otherwise 1 or 0 for
// accepted and then the text.
int inputed_text(lua_State* L) {
  lua_settop(L, 0);
  bool accepted = false;
  std::string text;
  auto take = ScriptHostLinks().take_text_input;
  if (!take || !take(&accepted, &text)) {
    lua_pushnumber(L, -2);
    return 1;
  }
  lua_pushnumber(L, accepted ? 1 : 0);
  lua_pushlstring(L, text.data(), text.size());
  return 2;
}

int argc(lua_State* L) {
  const int count = lua_gettop(L);
  lua_settop(L, 0);
  lua_pushinteger(L, count);
  return 1;
}

// The index counts the values after it, negative from the end: for (-1, "a", "b", "c") k is 3, the
// index becomes -1 + 4 = 3, and slot 4 holds "c". Zero or out of range gives nil.
int argv(lua_State* L) {
  const int k = lua_gettop(L) > 0 ? lua_gettop(L) - 1 : 0;
  int64_t index = IntegerArgument(L, 1);
  if (index < 0) index += k + 1;
  if (index <= 0 || index > k) {
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
  }
  lua_pushvalue(L, static_cast<int>(index) + 1);
  lua_replace(L, 1);
  lua_settop(L, 1);
  return 1;
}

// A positive count drops values from the front, a negative one from the back. With (1, "a", "b",
// "c") k is 3 and returning 2 hands Lua the top two, "b" and "c"; with -1 instead the stack is cut
// to "a" and "b".
int reduce(lua_State* L) {
  if (lua_gettop(L) == 0) return luaL_error(L, "There is nothing in the arguments.");
  const int64_t count = IntegerArgument(L, 1);
  lua_remove(L, 1);
  const int64_t k = lua_gettop(L);
  if (count < 0) {
    const int64_t keep = k + count > 0 ? k + count : 0;
    lua_settop(L, static_cast<int>(keep));
    return static_cast<int>(keep);
  }
  if (count >= k) {
    lua_settop(L, 0);
    return 0;
  }
  return static_cast<int>(k - count);
}

int nil_coalescing(lua_State* L) {
  const int top = lua_gettop(L);
  for (int i = 1; i <= top; ++i) {
    if (!lua_isnil(L, i)) {
      lua_pushvalue(L, i);
      lua_replace(L, 1);
      lua_settop(L, 1);
      return 1;
    }
  }
  lua_settop(L, 0);
  return luaL_error(L, "There is no non-nil arguments.");
}

int remove_no_print_char(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  const bool strip = lua_toboolean(L, 2) != 0;
  {
    const std::string result = RemoveNoPrintChar(text ? text : "", strip);
    lua_settop(L, 0);
    lua_pushlstring(L, result.data(), result.size());
  }
  return 1;
}

// Argument 1 as a number; false when it is neither a number nor a numeric string.
bool NumberArgument(lua_State* L, double* value) {
  if (lua_gettop(L) < 1 || !lua_isnumber(L, 1)) return false;
  *value = lua_tonumber(L, 1);
  return true;
}

int is_finite(lua_State* L) {
  double v = 0;
  // A non-number gives false in this test and the two below, so false here does not mean infinite
  // or NaN.
  const bool result = NumberArgument(L, &v) && std::isfinite(v);
  lua_settop(L, 0);
  lua_pushboolean(L, result);
  return 1;
}

int is_infinite(lua_State* L) {
  double v = 0;
  const bool result = NumberArgument(L, &v) && std::isinf(v);
  lua_settop(L, 0);
  lua_pushboolean(L, result);
  return 1;
}

int is_nan(lua_State* L) {
  double v = 0;
  const bool result = NumberArgument(L, &v) && std::isnan(v);
  lua_settop(L, 0);
  lua_pushboolean(L, result);
  return 1;
}

// There is no closing null entry: the binder walks the array by its size, so it must not go to
// luaL_register.
const luaL_Reg kUtilities[] = {
    {"_find_file", find_file},
    {"_find_dir", find_dir},
    {"_input_text", input_text},
    {"_inputed_text", inputed_text},
    {"_argc", argc},
    {"_argv", argv},
    {"_reduce", reduce},
    {"_nil_coalescing", nil_coalescing},
    {"_remove_no_print_char", remove_no_print_char},
    {"IsFinite", is_finite},
    {"IsInfinite", is_infinite},
    {"IsNaN", is_nan},
};

}  // namespace

std::vector<std::string> ListDirectoryEntries(const char* pattern, bool directories) {
  std::vector<std::string> names;
  const std::string text = pattern ? pattern : "";
  if (ClimbsOut(text)) {
    LogPrintf("%s : %s : a pattern outside the game folder is not listed. %s", kScriptSourcePath,
              directories ? "_find_dir" : "_find_file", text.c_str());
    return names;
  }
  std::wstring wide;
  // The resource path is in the ANSI code page while the finder is given UTF-8, hence the way
  // through wide text; a failed conversion lists nothing.
  if (!cp::to_wide(GetResourcePathA(0, text.c_str()), cp::kAnsi, wide)) return names;
  const std::string native = cp::wide_to_utf8(wide);
  platform::fs::FileFinder finder;
  platform::fs::FoundFile found;
  uint32_t error = 0;
  for (bool more = finder.first(native, found, error); more; more = finder.next(found, error)) {
    // Skips "." and ".." along with other names that begin with a dot.
    if (found.name.empty() || found.name[0] == '.') continue;
    if (found.is_directory != directories) continue;
    std::wstring name_wide = cp::utf8_to_wide(found.name);
    std::string name;
    if (!cp::from_wide(name_wide, cp::kAnsi, name)) continue;  // no code page 932 spelling
    names.push_back(std::move(name));
  }
  return names;
}

namespace {

// The two patterns of the function, scanned by hand: a regular-expression matcher recurses per
// character and overflows the stack on a long run. The leading run is ^([*@+!]|&[+-]?.)+ ,
// where '.' is any character but a line end; a tag is [alnum*] or {alnum*}.
bool IsLineEnd(wchar_t c) { return c == L'\n' || c == L'\r'; }
bool IsTagLetter(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// For "*&+a&bHi" the steps are 1, 3 and 2 characters, then H stops the scan, so the prefix is 6
// long.
size_t ControlPrefixLength(const std::wstring& text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const wchar_t c = text[i];
    if (c == L'*' || c == L'@' || c == L'+' || c == L'!') {
      ++i;
    } else if (c == L'&' && i + 1 < n && (text[i + 1] == L'+' || text[i + 1] == L'-')) {
      // "&+x" takes three; before a line end or the end the sign itself is the '.'.
      i += (i + 2 < n && !IsLineEnd(text[i + 2])) ? 3 : 2;
    } else if (c == L'&' && i + 1 < n && !IsLineEnd(text[i + 1])) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// "a[b1]{c}[d e]" gives "a[d e]": the space is no tag letter, so the last bracket stays. An empty
// "[]" is dropped too.
std::wstring WithoutTags(const std::wstring& text, size_t from) {
  std::wstring kept;
  kept.reserve(text.size() - from);
  size_t i = from;
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (c == L'[' || c == L'{') {
      const wchar_t close = c == L'[' ? L']' : L'}';
      size_t j = i + 1;
      while (j < text.size() && IsTagLetter(text[j])) ++j;
      if (j < text.size() && text[j] == close) {
        i = j + 1;
        continue;
      }
    }
    // Just the bracket itself is kept and the scan goes on right after it, so "[[a]" still loses
    // its inner tag and gives "[".
    kept += c;
    ++i;
  }
  return kept;
}

}  // namespace

// Works on wide characters because in code page 932 the second byte of a character can equal '['
// or '{'. Text that fails either conversion comes back unchanged.
std::string RemoveNoPrintChar(const std::string& text, bool strip_prefix) {
  std::wstring wide;
  if (!cp::to_wide(text, cp::kAnsi, wide)) return text;
  wide = WithoutTags(wide, strip_prefix ? ControlPrefixLength(wide) : 0);
  std::string result;
  if (!cp::from_wide(wide, cp::kAnsi, result)) return text;
  return result;
}

namespace {

// Runs under lua_cpcall: only memory can fail here, and then as an error result.
int BindUtilities(lua_State* state) {
  for (const luaL_Reg& entry : kUtilities) {
    lua_pushcfunction(state, entry.func);
    lua_setfield(state, LUA_GLOBALSINDEX, entry.name);
  }
  if (auto named = ScriptHostLinks().register_named_bindings) {
    velkor::lua::run_once(state, "_velkor::bind_to_global_for_lua", named);
  }
  return 0;
}

}  // namespace

// True also when there is no state yet or when binding failed; the failure is just reported.
bool bind_to_global_for_lua() {
  if (!LuaScript) return false;
  lua_State* state = LuaScript->state;
  if (!state) return true;
  if (const int status = lua_cpcall(state, BindUtilities, nullptr); status != 0) {
    ReportScriptError(state, status, "binding globals");
    lua_pop(state, 1);
  }
  return true;
}
