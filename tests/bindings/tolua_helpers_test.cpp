// The tolua++ helpers a script can reach (the class table's events, the tolua table) called
// directly with wrong arguments: a script error, never a crash inside the library.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>

#include "device/text/user_icon.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Calls the tolua++ class events and the tolua table's functions from Lua with missing or wrong
// arguments, then checks that the same interpreter still works. The fixture starts the bindings
// after the base set up, so the class table exists before the test body runs. The test ends by
// writing, reading and releasing a real object, which shows that the failed calls left the class
// usable.
class ToluaHelpers : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
  }
};

TEST_F(ToluaHelpers, WrongArgumentsGiveAScriptErrorAndTheClassStillWorks) {
  const char* calls[] = {
      "USERICONINF.__gc()",
      "USERICONINF.__gc({})",
      "USERICONINF.__gc(1)",
      "USERICONINF.__index({})",
      "USERICONINF.__index({}, 'x')",
      "USERICONINF.__index()",
      "USERICONINF.__newindex({})",
      "USERICONINF.__newindex({}, 'x', 1)",
      "USERICONINF.__newindex()",
      "USERICONINF.__call()",
      "USERICONINF.__add({}, {})",
      "USERICONINF.__eq()",
      "USERICONINF.__lt()",
      "USERICONINF.__le()",
      "tolua.inherit()",
      "tolua.inherit({})",
      "tolua.inherit({}, {})",
      "tolua.cast()",
      "tolua.cast({}, 'USERICONINF')",
      "tolua.type()",
      "tolua.takeownership()",
      "tolua.releaseownership()",
      "tolua.getpeer()",
      "tolua.setpeer()",
      "tolua.setpeer({}, {})",
      "getmetatable(USERICONINF).__index({})",
      "getmetatable(USERICONINF).__newindex({})",
      "getmetatable(USERICONINF).__call()",
      "getmetatable(_G).__index({}, 'x')",
      "getmetatable(_G).__newindex({}, 'x', 1)",
      "USERICONINF['.collector']({})",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    // The pcall keeps a script error inside Lua, so the result of Run is not looked at. What
    // counts is that the next Eval still answers.
    Run(std::string("pcall(function() ") + call + " end)");
    EXPECT_EQ(Eval("1 + 1"), "2");
  }
  lua_State* L = State();
  // Lua owns the new object from here on, so the test must not delete it.
  tolua_pushusertype_and_takeownership(L, new USERICONINF(), "USERICONINF");
  lua_setglobal(L, "icon");
  Run("icon.div_x = 5");
  EXPECT_EQ(Eval("icon.div_x"), "5");
  EXPECT_EQ(Eval("tolua.type(icon)"), "USERICONINF");
  // Its collector deletes it only when the collector takes it.
  EXPECT_NE(Run("USERICONINF['.collector'](icon)"), "");
  // io.stdout is a real userdata of another type, so a check that only asks for some userdata
  // would let it through.
  EXPECT_NE(Run("tolua.cast(io.stdout, 'USERICONINF')"), "");
  EXPECT_EQ(Eval("icon.div_x"), "5");
  // The global was the last reference, so the object is collected here, while the state is still
  // open.
  Run("icon = nil collectgarbage()");
}

}  // namespace
