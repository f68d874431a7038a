// The title family seen from a script: every name of the table walked (the missing ones are
// printed), the seen-flags through _SetMemory, the data-file loaders, the pages, the icon sheet
// and the argument checks.
#include "bindings/title_bindings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bindings/binding_table.h"
#include "lua/script_variables.h"
#include "script/script_stack.h"
#include "vlib/files/resource_names.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Drives the title bindings from Lua and checks their answers against the title's global state:
// flag names and bytes, the mode, the page tables and the item list. Tests either fill those
// globals directly or load them from files written into the test's program folder. Since the
// globals outlive a test, SetUp and TearDown both reset them, and TearDown also drops the item
// list that InitTitle creates.
class TitleBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
    ResetTitleFlags();
    TitleMode = -1;
    TitlePages.clear();
    TitlePageMax.clear();
  }
  void TearDown() override {
    ResetTitleFlags();
    TitleItemsState.reset();
    TitleMode = -1;
    TitlePages.clear();
    TitlePageMax.clear();
    ScriptHostTest::TearDown();
  }
};

TEST_F(TitleBindings, EveryBuiltNameIsAFunctionAndTheRestArePrinted) {
  size_t count = 0;
  const script_binding_t* table = ScriptBindingTable(&count);
  std::string missing;
  size_t functions = 0;
  size_t registered = 0;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].kind != script_binding_t::FUNCTION) continue;
    ++functions;
    const std::string type = Eval(std::string("type(") + table[i].name + ")");
    // A row without a body is a name known but not built. It must be nil in Lua, so that a script
    // cannot find something callable under it.
    if (table[i].body) {
      ++registered;
      EXPECT_EQ(type, "function") << table[i].name;
    } else {
      EXPECT_EQ(type, "nil") << table[i].name;
      missing += missing.empty() ? "" : ", ";
      missing += table[i].name;
    }
  }
  // The count covers function rows with and without a body, so giving a row its body leaves it
  // unchanged, while adding or removing a function row means updating it.
  EXPECT_EQ(functions, 453u);
  std::printf("registered %zu of %zu names; not yet registered: %s\n", registered, functions, missing.c_str());
  for (const char* name : {"InitTitle", "_AddTitleItem", "CheckFlag", "_MeMenu", "_CallVisual", "_SetMemory",
                           "_BeginStaffroll", "_LoadUserIcon", "_GetUserIconInfo", "LoadTitlePageData"}) {
    EXPECT_EQ(missing.find(std::string(name) + ","), std::string::npos) << name;
  }
}

TEST_F(TitleBindings, SetMemoryMarksAndTheFlagQueriesRead) {
  // One entry can hold several names joined by '+', each with its own bit: A is 1 and B is 2.
  // Marking B alone therefore makes GetSave99Flag(0) answer 2.
  TitleFlagNames = {"A+B", "C"};
  TitleScrambleKey = 3;
  ASSERT_EQ(Eval("LoadTitleFlagData(950)"), "true");
  Run("_SetMemory('B')");
  // The name was marked as 'B' and is found as 'b', so letter case does not matter.
  EXPECT_EQ(Eval("CheckFlag('b')"), "true");
  EXPECT_EQ(Eval("GetSave99Flag(0)"), "2");
  EXPECT_EQ(Eval("CheckFullCompFlag()"), "false");
  // Completion needs every name of every entry, so A is still required although B has already
  // marked the first entry.
  Run("_SetMemory('a') _SetMemory('C')");
  EXPECT_EQ(Eval("CheckFullCompFlag()"), "true");
  Run("SetSave99Flag(1, 0)");
  EXPECT_EQ(Eval("CheckFlag('C')"), "false");
  // Passing false does not clear anything here: C, cleared just above, reads as seen again
  // afterwards.
  EXPECT_EQ(Eval("SetFullCompFlag(false)"), "true");
  EXPECT_EQ(Eval("CheckFlag('C')"), "true");
  EXPECT_EQ(Eval("LoadTitleFlagData(0)"), "true");
}

TEST_F(TitleBindings, SetMemoryWithAnEmptyNameMarksTheRunningScript) {
  TitleFlagNames = {"scene01"};
  // The loader is bypassed, so the byte belonging to the single name has to be supplied by hand.
  TitleFlagBytes = {0};
  WriteScript("scene01",
              "function _scene01_exist_(l) return l == 'top' end\n"
              "function _scene01_jump_(l) _SetMemory('') end\n"
              "function _scene01_loop_(l) return nil end\n");
  Run("_SetMemory('')");
  EXPECT_EQ(TitleFlagBytes[0], 0) << "no script running";
  // The script's jump function makes the same call as above, but now a script is running, so the
  // empty name resolves to scene01 and its byte becomes 1.
  ASSERT_TRUE(ExecScript(GetResourcePathA(6, "scene01"), "top"));
  EXPECT_EQ(TitleFlagBytes[0], 1);
}

TEST_F(TitleBindings, PagesModesAndTheirFile) {
  // Two little-endian 32-bit page limits, one per mode: 3 for mode 0 and -1 for mode 1. The length
  // of 8 is passed explicitly because the text would otherwise end at the first zero byte.
  program_.write("data/pages.dat", std::string("\3\0\0\0\xff\xff\xff\xff", 8));
  EXPECT_EQ(Eval("LoadTitlePageData('pages')"), "true");
  EXPECT_EQ(Eval("GetTitleMode()"), "-1");
  EXPECT_EQ(Eval("GetTitlePage()"), "-1");
  Run("SetTitleMode(0) NextTitlePage()");
  EXPECT_EQ(Eval("GetTitlePage()"), "3");
  // Pages run from 1 to the limit and wrap both ways: forward from 3 gives 1, and back from 1
  // gives 3.
  Run("NextTitlePage()");
  EXPECT_EQ(Eval("GetTitlePage()"), "1");
  Run("BackTitlePage()");
  EXPECT_EQ(Eval("GetTitlePage()"), "3");
  Run("SetTitleMode(1) SetTitlePage(2) NextTitlePage()");
  EXPECT_EQ(Eval("GetTitlePage()"), "2") << "mode 1 does not page";
  Run("SetTitleMode(2000000000)");
  EXPECT_EQ(Eval("GetTitleMode()"), "1") << "a mode no table can hold is refused";
  // The limit is set for the current mode, which is still 1. With 4 in place of -1, paging works
  // and 2 becomes 3.
  Run("SetTitlePageMax(4) NextTitlePage()");
  EXPECT_EQ(Eval("GetTitlePage()"), "3");
  ClearLog();
  EXPECT_EQ(Eval("LoadTitlePageData('absent')"), "false");
  EXPECT_NE(LogText().find("Title: LoadPage error.\r\n"), std::string::npos);
}

TEST_F(TitleBindings, AddTitleItemFormatsItsNamesWithTheNumber) {
  EXPECT_EQ(Eval("_AddTitleItem('items%02d', 7, 'anim%d')"), "false") << "no list before InitTitle";
  Run("InitTitle()");
  ClearLog();
  // The answer is false again but for another reason: the list now exists and the data file does
  // not. The log tells the two cases apart.
  EXPECT_EQ(Eval("_AddTitleItem('items%02d', 7, 'anim%d')"), "false");
  EXPECT_NE(LogText().find("data\\items07.dat"), std::string::npos);
  EXPECT_NE(LogText().find("Title: AddItem error.\r\n"), std::string::npos);
  ClearLog();
  // A negative number switches formatting off, so the pattern itself becomes the file name, where
  // 7 gave items07.
  EXPECT_EQ(Eval("_AddTitleItem('items%02d', -1, '')"), "false");
  EXPECT_NE(LogText().find("data\\items%02d.dat"), std::string::npos);
}

TEST_F(TitleBindings, TheIconSheetRecordAndItsErrors) {
  Run("_ReleaseUserIcon()");
  EXPECT_EQ(Eval("_GetUserIconPath()"), "");
  EXPECT_EQ(Eval("_GetUserIconInfo().div_x .. ',' .. _GetUserIconInfo().div_y .. ',' .. _GetUserIconInfo().size"),
            "16,16,16");
  // The field holds whole numbers, so 3.7 is stored as 3. The write touches just the script's own
  // copy, as the fresh query below shows.
  Run("icon = _GetUserIconInfo() icon.div_x = 3.7");
  EXPECT_EQ(Eval("icon.div_x"), "3");
  EXPECT_EQ(Eval("_GetUserIconInfo().div_x"), "16") << "a copy";
  const std::string error = Run("icon.size = 'big'");
  EXPECT_NE(error.find("invalid type in variable assignment."), std::string::npos) << error;
  // Any userdata counts as true in a Lua condition, whatever value it holds, so only its type is
  // checked here.
  EXPECT_EQ(Eval("type(_LoadUserIcon('', 4, 4, 32))"), "userdata") << "a BOOL";
  EXPECT_EQ(Eval("QuietNaN ~= QuietNaN"), "true");
  // Drops the script's copy and forces a collection, so the record is destroyed while the test is
  // still running.
  Run("icon = nil collectgarbage()");
}

TEST_F(TitleBindings, ArgumentErrorsNameTheBinding) {
  // Surplus, missing and mistyped arguments are all reported by position, starting from 1, with
  // the name the script used.
  ExpectArgumentErrors({
      {"CheckFlag()", "error in function 'CheckFlag'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_AddTitleItem('a', 'b', 'c')",
       "error in function '_AddTitleItem'.\n     argument #2 is 'string'; 'number' expected.\n"},
      {"SetFullCompFlag(1)", "error in function 'SetFullCompFlag'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"InitTitle(1)", "error in function 'InitTitle'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_MeMenu(0, 'a')", "error in function '_MeMenu'.\n     argument #3 is '[no object]'; 'string' expected.\n"},
      {"_BeginStaffroll('x')",
       "error in function '_BeginStaffroll'.\n     argument #2 is '[no object]'; 'boolean' expected.\n"},
  });
}

}  // namespace
