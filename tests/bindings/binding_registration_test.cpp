// The registered vocabulary: the ordered table, what a script sees after start-up, the
// argument checks' exact texts, the variable bindings and _include.
#include "bindings/register_script_bindings.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <set>
#include <string>

#include "bindings/binding_table.h"
#include "bindings/named_bindings.h"
#include "device/text/user_icon.h"
#include "lua/script_variables.h"
#include "lua/global_utilities.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/bindings/script_function_names.h"
#include "tests/script/script_test_host.h"

namespace {

class ScriptBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
    ClearScriptVars();
  }
  void TearDown() override {
    ClearScriptVars();
    ScriptHostTest::TearDown();
  }
};

TEST(BindingTable, HoldsEveryNameOnceInOrderWithTheOtherEntriesAtTheirPlaces) {
  size_t count = 0;
  const script_binding_t* table = ScriptBindingTable(&count);
  std::set<std::string> names;
  size_t functions = 0;
  std::vector<std::string> before_markers;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].kind == script_binding_t::FUNCTION) {
      ++functions;
      EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name;
    } else {
      ASSERT_GT(i, 0u);
      before_markers.push_back(table[i - 1].name);
    }
  }
  EXPECT_EQ(functions, 453u);
  EXPECT_EQ(before_markers, (std::vector<std::string>{"GetTimer", "_GetMarrowen", "EFFTEST_Begin"}));
  EXPECT_STREQ(table[0].name, "GetVar");
  EXPECT_STREQ(table[count - 1].name, "RequestGameServer");
}

TEST(BindingTable, EveryEntryAndEveryNamedBindingHasABodyButThosePending) {
  size_t count = 0;
  const script_binding_t* table = ScriptBindingTable(&count);
  for (size_t i = 0; i < count; ++i) {
    if (table[i].kind != script_binding_t::FUNCTION) continue;
    const bool pending = binding_test::kPendingScriptFunctions.count(table[i].name) != 0;
    EXPECT_EQ(table[i].body == nullptr, pending) << table[i].name;
  }
  for (const named_binding_t& binding : NamedBindings()) EXPECT_NE(binding.body, nullptr) << binding.name;
}

TEST_F(ScriptBindings, AScriptSeesTheRegisteredVocabulary) {
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"type(GetVar)", "function"},
      {"type(_include)", "function"},
      {"type(_RedefinitionMemoryVar)", "function"},
      {"type(DAT_ToName)", "function"},
      {"type(_text)", "function"},
      {"type(USERICONINF)", "table"},
      {"type(tolua)", "table"},
      {"EFFRSL_DEBUG", "99"},
      {"EFFTEST_H", "1"},
      {"TAG_Camera", "-20"},
      {"TAG_Player", "-10"},
      {"QuietNaN ~= QuietNaN", "true"},
      {"type(_argc)", "function"},
      {"type(coroutine_resume)", "function"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  Run("plain_global = 4");
  EXPECT_EQ(Eval("plain_global"), "4");
}

TEST_F(ScriptBindings, ArgumentErrorsNameTheBindingTheArgumentAndBothTypes) {
  ExpectArgumentErrors({
      {"GetVar()", "error in function 'GetVar'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"GetVar('a', 1)", "error in function 'GetVar'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"GetVar({})", "error in function 'GetVar'.\n     argument #1 is 'table'; 'string' expected.\n"},
      {"SetVar('a')", "error in function 'SetVar'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"SetVar('a', nil)", "error in function 'SetVar'.\n     argument #2 is 'nil'; 'number' expected.\n"},
      {"InitGlobalVar(nil)", "error in function 'InitGlobalVar'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
      {"_SetVarB('a', 1, true)", "error in function '_SetVarB'.\n     argument #3 is 'boolean'; 'number' expected.\n"},
      {"HasVar(print)", "error in function 'HasVar'.\n     argument #1 is 'function'; 'string' expected.\n"},
      {"_include(USERICONINF)", "error in function '_include'.\n     argument #1 is 'class USERICONINF'; 'string' expected.\n"},
  });
}

TEST_F(ScriptBindings, VariableBindingsReadAndWriteTheirViews) {
  Run("SetVar('i', 2.9) SetVar('n', -2.9) SetVar('s', '12') SetVarF('f', 0.5) _SetVarB('p', 3, 4)"
      " SetVar('z', 0)");
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"GetVar('i')", "2"},       {"GetVar('n')", "-2"},          {"GetVar('s')", "12"},
      {"GetVarF('f')", "0.5"},    {"GetVar('f')", "0"},           {"_GetVarB2nd('f')", "1071644672"},
      {"_GetVarB1st('p')", "3"},  {"_GetVarB2nd('p')", "4"},      {"GetVar('p')", "3"},
      {"HasVar('z')", "true"},    {"HasVar('never')", "false"},   {"GetVar('never')", "0"},
      {"GetVar(nil)", "0"},       {"GetVar(12)", "0"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_FALSE(HasScriptVar("never"));
  Run("EraseVar('z') EraseVar('absent')");
  EXPECT_EQ(Eval("HasVar('z')"), "false");
  EXPECT_EQ(Eval("GetVar('z')"), "0");
}

TEST_F(ScriptBindings, GlobalVariablesAreASeparateStore) {
  Run("SetVar('x', 1) SetGlobalVar('x', 7.8)");
  EXPECT_EQ(Eval("GetGlobalVar('x')"), "7");
  EXPECT_EQ(Eval("GetVar('x')"), "1");
  EXPECT_EQ(Eval("HasGlobalVar('x')"), "true");
  ClearScriptVars();  // a load or reset of the script variables
  EXPECT_EQ(Eval("GetGlobalVar('x')"), "7");
  Run("InitGlobalVar()");
  EXPECT_EQ(Eval("GetGlobalVar('x')"), "0");
  EXPECT_EQ(Eval("HasGlobalVar('x')"), "false");
}

TEST_F(ScriptBindings, MemoryVariableNamesAreAddedOnce) {
  const size_t before = GlobalVarNames().size();
  Run("_AddMemoryVerName('SystemFlag') _AddMemoryVerName('Extra') _AddMemoryVerName('Extra')");
  EXPECT_EQ(GlobalVarNames().size(), before + 1);
  EXPECT_EQ(GlobalVarNames().back(), "Extra");
}

TEST_F(ScriptBindings, IncludeRunsAScriptOnceAndReportsFailures) {
  WriteScript("counted", "included_runs = (included_runs or 0) + 1");
  WriteScript("faulty", "error('no')");
  EXPECT_EQ(Eval("_include('counted')"), "true");
  EXPECT_EQ(Eval("_include('counted')"), "true");
  EXPECT_EQ(Eval("included_runs"), "1");
  ClearLog();
  EXPECT_EQ(Eval("_include('absent')"), "false");
  EXPECT_NE(LogText().find("error: LoadScript: script is not found. "), std::string::npos);
  EXPECT_EQ(Eval("_include('faulty')"), "false");
  WriteScript("faulty", "fixed = true");
  EXPECT_EQ(Eval("_include('faulty')"), "true");
}

TEST_F(ScriptBindings, IconRecordFieldsTakeNumbersTruncated) {
  lua_State* L = State();
  tolua_pushusertype_and_takeownership(L, new USERICONINF(), "USERICONINF");
  lua_setglobal(L, "icon");
  EXPECT_EQ(Eval("icon.div_x"), "16");
  Run("icon.div_x = 3.7 icon.size = -2.5");
  EXPECT_EQ(Eval("icon.div_x"), "3");
  EXPECT_EQ(Eval("icon.size"), "-2");
  const std::string error = Run("icon.div_y = 'x'");
  EXPECT_NE(error.find("invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"),
            std::string::npos)
      << error;
  Run("icon = nil collectgarbage()");  // the collector deletes the record (the sanitizer checks)
}

// The start-up script records what it sees at its top level, and every global set by field
// assignment from then on, in order.
constexpr const char* kRecordingGlobalScript =
    "top_argc = type(_argc)\n"
    "top_getvar = type(GetVar)\n"
    "assigned = {}\n"
    "setmetatable(_G, {__newindex = function(t, k, v) assigned[#assigned + 1] = k rawset(t, k, v) end})\n";

class ScriptRegistration : public binding_test::BindingTest<script_test::ScriptHostTest> {};

TEST_F(ScriptRegistration, TheStartUpScriptRunsBeforeTheUtilitiesAndAfterTheTable) {
  StartWithBindings(kRecordingGlobalScript);
  EXPECT_EQ(Eval("top_argc"), "nil");
  EXPECT_EQ(Eval("top_getvar"), "function");
}

TEST_F(ScriptRegistration, EveryScriptFunctionHasItsBodyButThosePending) {
  StartWithBindings();
  for (const char* name : binding_test::kScriptFunctionNames) {
    const bool pending = binding_test::kPendingScriptFunctions.count(name) != 0;
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), pending ? "nil" : "function") << name;
  }
}

TEST_F(ScriptRegistration, TheUtilitiesComeEveryStartAndTheBattleFamilyOncePerStateInItsOrder) {
  StartWithBindings(kRecordingGlobalScript);
  std::string expected;
  for (const char* utility : {"_find_file", "_find_dir", "_input_text", "_inputed_text", "_argc", "_argv", "_reduce",
                              "_nil_coalescing", "_remove_no_print_char", "IsFinite", "IsInfinite", "IsNaN"}) {
    expected += std::string(utility) + ",";
  }
  expected += "_velkor::bind_to_global_for_lua,";
  for (const named_binding_t& binding : NamedBindings()) {
    if (binding.body != nullptr) expected += std::string(binding.name) + ",";
  }
  EXPECT_EQ(Eval("table.concat(assigned, ',') .. ','"), expected);

  // A second start on the same state sets the utilities again and leaves the family alone.
  Run("assigned = {} rawset(_G, '_argc', nil) rawset(_G, 'BTL_AddValet', nil) "
      "BTL_AddValet = 'replaced' _argc = 'replaced' assigned = {}");
  ASSERT_TRUE(bind_to_global_for_lua());
  EXPECT_EQ(Eval("type(_argc)"), "function");
  EXPECT_EQ(Eval("BTL_AddValet"), "replaced");
}

}  // namespace
