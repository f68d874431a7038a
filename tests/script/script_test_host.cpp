/*
 * Runs scenario scripts against the real script host inside temporary folders, so that a test can
 * write scripts, step the host and read back what it logged. Setup points the file layer and the
 * log at those folders and resets the global counters, but creates no Lua state: the host must be
 * initialised before a chunk or expression is run. The host, the process stack and the scenario
 * variables are globals shared by the tests, so teardown empties them.
 */
#include "tests/script/script_test_host.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/codepage/codepage.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace script_test {

namespace {

const test_support::TempFolder& LogHome() {
  static test_support::TempFolder home;
  return home;
}

}  // namespace

void ScriptHostTest::SetUp() {
  test_support::UseTemporaryHome(LogHome().path());
  InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
  SetProgramFolder(program_.path().wstring() + L"/");
  std::filesystem::create_directories(program_.path() / "script");
  loggingEnabled = 1;
  ClearLog();
  ScriptErrorCount = 0;
  ScriptInitDone = false;
}

void ReleaseScriptHost() {
  ReleaseScript();
  GlobalVars().clear();
  // Deleting a process also takes it off this stack, which is what lets the loop end.
  auto& stack = ProcessStack();
  while (!stack.empty()) delete stack.back();
  SetScriptHostLinks(script_host_links_t{});
  ScriptInitDone = false;
}

void ScriptHostTest::TearDown() { ReleaseScriptHost(); }

void ScriptHostTest::WriteScript(const std::string& name, const std::string& text) {
  program_.write("script/" + name + ".scb", text);
}

std::string ScriptHostTest::LogText() const {
  std::ifstream in(std::filesystem::path(GetLogFilePath()), std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  std::u16string units;
  // The log is UTF-16 with the low byte first, and the first two bytes, its byte order mark, are
  // skipped: 0x41 0x00 becomes 'A'. The unsigned casts keep bytes from 0x80 up from turning
  // negative. A missing file gives an empty string.
  for (size_t i = 2; i + 1 < raw.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8));
  }
  std::string narrow;
  platform::codepage::from_wide(platform::codepage::utf16_to_wide(units), platform::codepage::kAnsi, narrow);
  return narrow;
}

void ScriptHostTest::ClearLog() {
  std::filesystem::path path(GetLogFilePath());
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::remove(path);
}

lua_State* ScriptHostTest::State() const { return LuaScript ? LuaScript->state : nullptr; }

std::string ScriptHostTest::Run(const std::string& chunk) {
  lua_State* L = State();
  const int top = lua_gettop(L);
  std::string error;
  // A failed load or run leaves its message on the Lua stack, so it is copied before lua_settop
  // drops it.
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
  }
  lua_settop(L, top);
  return error;
}

std::string ScriptHostTest::Eval(const std::string& expression) {
  lua_State* L = State();
  const int top = lua_gettop(L);
  // For "1 + 1" the chunk is return tostring(1 + 1), and the result is "2".
  const std::string chunk = "return tostring(" + expression + ")";
  std::string result;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    result = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  } else {
    result = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return result;
}

}  // namespace script_test
