/*
 * Checks how the storage limits are obtained from the script function DAT_GetStorageSettings and
 * cached. The first query with a Lua state calls the script, and later queries reuse the answer
 * until a reset allows another call. An unusable answer leaves the previous limits in force. The
 * global LuaScript pointer decides whether there is a state to ask, so the tests set it to null
 * and back to control when the call happens.
 */
#include "data/items/storage_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "data/sections/game_data_reset.h"
#include "lua/lua.h"
#include "lua/script_host.h"

namespace {

namespace data = velkor::data;

// A host with a bare Lua 5.1 state, made current for the duration of a test.
class StorageSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.state = luaL_newstate();
    luaL_openlibs(host_.state);
    // The previous host is remembered before the pointer is replaced, because TearDown has to put
    // it back.
    saved_host_ = LuaScript;
    LuaScript = &host_;
    ResetWithoutScript();
  }
  void TearDown() override {
    // The answer stays cached for the process: the script answers the defaults, so that later
    // tests find the limits a fresh process has.
    const velkor::data::storage_settings_t defaults;
    const std::string answer = "function DAT_GetStorageSettings() return " + std::to_string(defaults.base) + ", " +
                               std::to_string(defaults.maximum) + ", " + std::to_string(defaults.increment) + " end";
    // Set again because a test that stops early may have left the pointer null, and then the
    // defaults below would not be asked for.
    LuaScript = &host_;
    EXPECT_EQ(luaL_dostring(host_.state, answer.c_str()), 0);
    // Without this the cached answer would be returned and the defaults just defined would not be
    // read.
    velkor::data::ask_storage_settings_again();
    (void)velkor::data::get_storage_settings();
    // The global pointer is restored before the state is closed, so the reset that follows does
    // not reach a closed state through it.
    LuaScript = saved_host_;
    lua_close(host_.state);
    ResetGameData();
  }

  // The reset's own storage list asks for the settings; without a script host it cannot, and
  // the script is still to be asked afterwards.
  void ResetWithoutScript() {
    LuaScript = nullptr;
    ResetGameData();
    LuaScript = &host_;
  }

  // Defines DAT_GetStorageSettings and a counter of its calls.
  void Define(const std::string& body) {
    // Each definition sets the counter back to 0. The count rises before the body runs, so a call
    // that then fails is counted too.
    const std::string chunk = "calls = 0\nfunction DAT_GetStorageSettings()\ncalls = calls + 1\n" + body + "\nend";
    // A failed ASSERT here returns from Define only, and the calling test goes on.
    ASSERT_EQ(luaL_dostring(host_.state, chunk.c_str()), 0);
  }
  int Calls() {
    // Reading the global pushes a value, and the pop below removes it, so stack heights compared
    // around this call stay equal.
    lua_getglobal(host_.state, "calls");
    const int calls = static_cast<int>(lua_tointeger(host_.state, -1));
    lua_pop(host_.state, 1);
    return calls;
  }

  CScriptManager host_;
  CScriptManager* saved_host_ = nullptr;
};

TEST_F(StorageSettings, ThreeNumbersBecomeBaseMaximumAndIncrement) {
  // The fourth value shows that extra results are ignored rather than making the answer unusable.
  Define("return 40, 200, 20, 'surplus'");
  const int top = lua_gettop(host_.state);
  const data::storage_settings_t settings = data::get_storage_settings();
  EXPECT_EQ(settings.base, 40);
  EXPECT_EQ(settings.maximum, 200);
  EXPECT_EQ(settings.increment, 20);
  EXPECT_TRUE(settings.valid);
  EXPECT_EQ(lua_gettop(host_.state), top) << "the results are dropped";
}

TEST_F(StorageSettings, UnusableAnswersKeepTheAnswerInForce) {
  // Lua itself converts '200' to a number readily, so refusing it takes a check of the actual
  // type.
  const char* const bodies[] = {
      "return 40, 200",            // two numbers
      "return 40, '200', 20",      // a string among the first three
      "error('no storage today')",  // an error
      "return 40, nil, 20",
  };
  for (const char* body : bodies) {
    ResetWithoutScript();
    // Read without a state: the cached answer, and the script is still to be asked.
    LuaScript = nullptr;
    const data::storage_settings_t before = data::get_storage_settings();
    LuaScript = &host_;
    Define(body);
    const int top = lua_gettop(host_.state);
    const data::storage_settings_t settings = data::get_storage_settings();
    // One call proves that the script was asked and its answer refused. Without this, the
    // unchanged limits could simply have come from the cache.
    EXPECT_EQ(Calls(), 1) << body;
    EXPECT_EQ(settings.base, before.base) << body;
    EXPECT_EQ(settings.maximum, before.maximum) << body;
    EXPECT_EQ(settings.increment, before.increment) << body;
    EXPECT_EQ(settings.valid, before.valid) << body;
    EXPECT_EQ(lua_gettop(host_.state), top) << body;
  }
}

TEST_F(StorageSettings, AFailingQueryIsLoggedOnceAndTheScenarioGoesOn) {
  // The guard row fails earlier than the others: its __index raises an error while the function is
  // being looked up. The lookup must therefore run protected as well as the call, or the error
  // would reach Lua's panic handler.
  const struct Row {
    const char* name;
    const char* chunk;
    const char* logged;
  } rows[] = {
      {"an error", "function DAT_GetStorageSettings() error('no storage today') end", "no storage today"},
      {"a missing function", "", "attempt to call"},
      {"a guard on the globals", "setmetatable(_G, {__index = function(t, k) error('undeclared ' .. k, 2) end})",
       "undeclared DAT_GetStorageSettings"},
  };
  for (const Row& row : rows) {
    ResetWithoutScript();
    // Removes the function left by the previous row, so that the missing-function and guard rows
    // really find none.
    ASSERT_EQ(luaL_dostring(host_.state, "DAT_GetStorageSettings = nil"), 0);
    ASSERT_EQ(luaL_dostring(host_.state, row.chunk), 0) << row.name;
    ScriptErrorCount = 0;
    testing::internal::CaptureStderr();
    data::get_storage_settings();
    // The second query must stay silent, since the failed call has already used up the one attempt
    // before a reset.
    data::get_storage_settings();
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "script\\LuaScript : calling function<DAT_GetStorageSettings> : SCRIPT RUNTIME ERROR : ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << row.name << "\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "once: " << row.name;
    EXPECT_NE(log.find(row.logged), std::string::npos) << row.name << "\n" << log;
    EXPECT_EQ(ScriptErrorCount, 0) << "a scenario that asked runs on: " << row.name;
    lua_pushnil(host_.state);
    // Takes the guard off the globals again, so that it does not outlast its row.
    lua_setmetatable(host_.state, LUA_GLOBALSINDEX);
  }
}

TEST_F(StorageSettings, MissingFunctionIsNoSuccessAndNoResults) {
  const int top = lua_gettop(host_.state);
  {
    // The result has its own block because the stack height is compared only after it has been
    // destroyed.
    const velkor::lua::call_result_t answer = data::call_storage_settings(host_.state);
    EXPECT_FALSE(answer.success);
  }
  EXPECT_EQ(lua_gettop(host_.state), top);

  const velkor::lua::call_result_t none = data::call_storage_settings(nullptr);
  EXPECT_FALSE(none.success);
  EXPECT_EQ(none.count, 0);
}

TEST_F(StorageSettings, AskedOncePerResetEvenWhenTheCallFails) {
  Define("error('broken')");
  data::get_storage_settings();
  data::get_storage_settings();
  EXPECT_EQ(Calls(), 1);

  // Redefining the function zeroed the counter, so 0 calls shows that the new script was not
  // consulted.
  Define("return 40, 30, 20");
  data::get_storage_settings();
  EXPECT_EQ(Calls(), 0) << "not asked again before a reset";
  ResetGameData();
  // The reset itself already asks, through its storage list, and these queries reuse that answer,
  // hence one call in all. The maximum of 30 is kept as given although the base is 40.
  EXPECT_EQ(data::get_storage_settings().maximum, 30);
  data::get_storage_settings();
  EXPECT_EQ(Calls(), 1);

  // A reset keeps the answer in force when the script no longer gives one.
  ResetWithoutScript();
  // A single number is unusable, so the base of 40 from the earlier answer stays and is still
  // marked valid.
  Define("return 1");
  const data::storage_settings_t kept = data::get_storage_settings();
  EXPECT_EQ(kept.base, 40);
  EXPECT_TRUE(kept.valid);
}

TEST_F(StorageSettings, WithoutAStateTheScriptIsAskedLater) {
  // The numbers cover the conversion to integers: 7.9 becomes 7, -2.5 becomes -2, and 0/0 is NaN
  // in Lua and becomes INT32_MIN. The answer still counts as valid.
  Define("return 7.9, -2.5, 0/0");
  LuaScript = nullptr;
  // With no host this query cannot reach the script and must not use up the attempt, so the next
  // one makes the single call.
  data::get_storage_settings();
  LuaScript = &host_;
  const data::storage_settings_t settings = data::get_storage_settings();
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(settings.base, 7) << "truncated toward zero";
  EXPECT_EQ(settings.maximum, -2);
  EXPECT_EQ(settings.increment, INT32_MIN) << "NaN";
  EXPECT_TRUE(settings.valid);
}

}  // namespace
