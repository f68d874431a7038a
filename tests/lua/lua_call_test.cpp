// The glue for engine calls into scripts: stack discipline of call_t and its result, the
// missing-function rule, userdata with one metatable per class and its collector, run_once and
// the kept-string ring.
#include "lua/lua_call.h"

#include <gtest/gtest.h>

#include "lua/full_userdata.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "tests/script/script_test_host.h"

namespace {

using velkor::lua::call_result_t;
using velkor::lua::call_t;

// Checks how engine code calls into Lua and gives the stack back. The fixture leaves one value,
// 99, on the stack, so a top of 1 means that a call returned exactly what it took. The tests build
// a call_t, push the function and then its arguments, and get a call_result_t that holds the
// returned values until it is destroyed. Other tests cover shared ownership through userdata, the
// run-once mark kept in the state, index conversion and the reuse of kept strings.
class LuaCall : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    InitScript();
    Run("function add(a, b) return a + b, 'sum' end function fail() error('broken') end");
    L = State();
    lua_settop(L, 0);
    lua_pushinteger(L, 99);  // something below the call's base
  }
  lua_State* L = nullptr;
};

TEST_F(LuaCall, ResultsLiveUntilTheResultGoes) {
  {
    // Declared outside the inner block so that it outlives the call_t, whose destructor must then
    // leave the returned values alone.
    call_result_t result;
    {
      call_t call(L);
      lua_getglobal(L, "add");
      lua_pushnumber(L, 2);
      lua_pushnumber(L, 3);
      result = call.call();
    }
    ASSERT_TRUE(result.success);
    ASSERT_EQ(result.count, 2);
    EXPECT_EQ(lua_tonumber(L, result.index(1)), 5);
    EXPECT_STREQ(lua_tostring(L, result.index(2)), "sum");
    // The 99 plus two returned values make 3; the function and its arguments are gone.
    EXPECT_EQ(lua_gettop(L), 3);
  }
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaCall, ACallNeverMadeRestoresTheBase) {
  {
    call_t call(L);
    lua_getglobal(L, "add");
    lua_pushnumber(L, 1);
  }
  // The function and one argument had raised the top to 3, and the destructor alone brought it
  // back to 1.
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaCall, FailureCarriesTheErrorTextAsItsOnlyValue) {
  call_t call(L);
  lua_getglobal(L, "fail");
  call_result_t result = call.call();
  EXPECT_FALSE(result.success);
  ASSERT_EQ(result.count, 1);
  const std::string text = lua_tostring(L, result.index(1));
  // A search, not a comparison, because error() puts the chunk position in front of the message
  // and the stack listing follows it.
  EXPECT_NE(text.find("broken\r\n-- Lua call stack\r\n"), std::string::npos) << text;
}

TEST_F(LuaCall, MissingFunctionIsSkippedOnlyWhenAsked) {
  {
    call_t call(L);
    lua_getglobal(L, "absent");
    lua_pushnumber(L, 1);
    call_result_t result = call.check_result(true);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.count, 0);
    // The argument is dropped together with the nil, and at once: both objects are still alive
    // here.
    EXPECT_EQ(lua_gettop(L), 1);
  }
  {
    call_t call(L);
    lua_getglobal(L, "absent");
    call_result_t result = call.check_result(false);
    EXPECT_FALSE(result.success);
  }
  {
    call_t call(L);  // nothing pushed: a call of nil
    call_result_t result = call.call();
    EXPECT_FALSE(result.success);
  }
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaCall, MovedResultLeavesAnEmptySource) {
  call_t call(L);
  lua_getglobal(L, "add");
  lua_pushnumber(L, 1);
  lua_pushnumber(L, 1);
  call_result_t first = call.call();
  call_result_t second(std::move(first));
  // The emptied source has no state and no base to restore, so its destructor cannot pop the two
  // values that second now holds.
  EXPECT_EQ(first.state, nullptr);
  EXPECT_EQ(first.base, -1);
  EXPECT_FALSE(first.success);
  EXPECT_TRUE(second.success);
  EXPECT_EQ(lua_gettop(L), 3);
}

struct Counted : velkor::lua::full_userdata_t {
  static int fills;
  static int alive;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
  void fill_methods(lua_State* state, int methods, int, int) override {
    ++fills;
    // lua_setfield pops the function again, so the stack leaves here as high as it came.
    lua_pushcfunction(state, [](lua_State* s) {
      lua_pushstring(s, "hello");
      return 1;
    });
    lua_setfield(state, methods, "greet");
  }
};
int Counted::fills = 0;
int Counted::alive = 0;

TEST_F(LuaCall, UserdataHasOneMetatablePerClassAndIsCollected) {
  Counted::fills = 0;
  {
    auto a = std::make_shared<Counted>();
    auto b = std::make_shared<Counted>();
    a->push(L);
    lua_setglobal(L, "a");
    b->push(L);
    lua_setglobal(L, "b");
  }
  EXPECT_EQ(Counted::fills, 1);
  // Both shared pointers have gone out of scope; only the userdata keep the objects alive.
  EXPECT_EQ(Counted::alive, 2);
  EXPECT_EQ(Eval("a:greet()"), "hello");
  EXPECT_EQ(Eval("getmetatable(a) == getmetatable(b)"), "true");
  // The first run gives up the reference and the second finds nothing left to release, so alive
  // drops from 2 to 1 and not to 0. The later real collection must not count a down again either.
  Run("getmetatable(a).__gc(a) getmetatable(a).__gc(a)");  // a script may run the collector itself
  EXPECT_EQ(Counted::alive, 1);
  Run("a = nil b = nil collectgarbage()");
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(LuaCall, UserdataNotOwnedBySharedPointerThrows) {
  Counted stray;
  // push needs a shared_ptr that already owns the object, and one on the C++ stack has none.
  EXPECT_THROW(stray.push(L), std::bad_weak_ptr);
}

TEST_F(LuaCall, RunOnceRunsOncePerState) {
  int runs = 0;
  auto count = [&runs](lua_State*) { ++runs; };
  velkor::lua::run_once(L, "_test_once", count);
  velkor::lua::run_once(L, "_test_once", count);
  EXPECT_EQ(runs, 1);
  Run("_test_once = 5");  // another value under the key runs it again
  velkor::lua::run_once(L, "_test_once", count);
  EXPECT_EQ(runs, 2);
  // A null state is ignored, while an empty function on a fresh key throws and still leaves the
  // stack balanced.
  velkor::lua::run_once(nullptr, "_test_once", count);
  EXPECT_EQ(runs, 2);
  EXPECT_THROW(velkor::lua::run_once(L, "_other", std::function<void(lua_State*)>()), std::bad_function_call);
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaCall, StackIndexMakesRelativeIndicesAbsolute) {
  lua_pushnil(L);
  lua_pushnil(L);
  // With three values on the stack, -2 means slot 3 - 2 + 1 = 2. A pseudo-index such as
  // LUA_GLOBALSINDEX is no stack position and must stay as it is.
  velkor::lua::stack_index_t below(L, -2);
  EXPECT_EQ(below.index, 2);
  EXPECT_EQ(velkor::lua::stack_index_t(L, LUA_GLOBALSINDEX).index, LUA_GLOBALSINDEX);
  below.restore_top();
  EXPECT_EQ(lua_gettop(L), 2);
}

TEST(KeptStrings, TheThirtyThirdReusesTheFirstSlot) {
  std::string empty;
  EXPECT_STREQ(KeepTemporaryString(empty), "");
  std::vector<const char*> kept;
  for (int i = 0; i < 33; ++i) {
    std::string text = "kept " + std::to_string(i);
    kept.push_back(KeepTemporaryString(text));
    EXPECT_TRUE(text.empty());
  }
  EXPECT_STREQ(kept[1], "kept 1");
  EXPECT_STREQ(kept[31], "kept 31");
  // kept[0] and kept[32] share a slot, so the old pointer now shows the newer text. A returned
  // pointer is good for 31 further calls.
  EXPECT_STREQ(kept[0], "kept 32");
}

}  // namespace
