// The effect test's bindings as scripts call them: their argument checks, the answers without an
// effect test, the process they make, show, start and release, and names that would leave the
// program folder.
#include <gtest/gtest.h>

#include "effect/effect_list.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/object.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

class EffTestBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings("loaded = true");
  }
  // The release goes through a script, so it must run before the host is torn down. The object
  // list and the effects are global and would otherwise carry over into the next test.
  void TearDown() override {
    Run("EFFTEST_Release()");
    brannit::ObjectList().clear();
    efEffect::ClearEffects();
    ScriptHostTest::TearDown();
  }
  // Looks the process up anew on each call and gives null when there is none. A pointer from an
  // earlier call should not be used after a Create or Release, since both can end that process.
  static CProcess* EffTestProcess() { return FindProcessByName("EffTest"); }
};

// _EFFTEST_AddObject takes one string and nine numbers. In its second row the first argument is
// the number 1, which passes as a string, so the error names the surplus argument #11 instead.
TEST_F(EffTestBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"EFFTEST_Create('SMP01')",
       "error in function 'EFFTEST_Create'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
      {"EFFTEST_Create('SMP01', {})", "error in function 'EFFTEST_Create'.\n     argument #2 is 'table'; 'string' expected.\n"},
      {"_EFFTEST_AddObject('post', 1, 2, 3, 1, 1, 1, 0, 0)",
       "error in function '_EFFTEST_AddObject'.\n     argument #10 is '[no object]'; 'number' expected.\n"},
      {"_EFFTEST_AddObject(1, 1, 2, 3, 1, 1, 1, 0, 0, 0, 0)",
       "error in function '_EFFTEST_AddObject'.\n     argument #11 is 'number'; '[no object]' expected.\n"},
      {"EFFTEST_SetEnable(1)", "error in function 'EFFTEST_SetEnable'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"EFFTEST_Begin(true)", "error in function 'EFFTEST_Begin'.\n     argument #1 is 'boolean'; '[no object]' expected.\n"},
      {"EFFTEST_Capture(1)", "error in function 'EFFTEST_Capture'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"EFFTEST_Release('x')", "error in function 'EFFTEST_Release'.\n     argument #1 is 'string'; '[no object]' expected.\n"},
  });
}

TEST_F(EffTestBindings, WithoutAnEffectTestTheQueriesAnswerFalseAndTheRestDoNothing) {
  EXPECT_EQ(Eval("tostring(EFFTEST_Begin()) .. tostring(_EFFTEST_AddObject('post', 0, 0, 0, 1, 1, 1, 0, 0, 0))"),
            "falsefalse");
  EXPECT_EQ(Run("EFFTEST_SetEnable(true) EFFTEST_Capture() EFFTEST_Release()"), "");
  // Enabling, capturing and releasing must not bring a process into being; Create alone does that.
  EXPECT_EQ(EffTestProcess(), nullptr);
}

TEST_F(EffTestBindings, CreateMakesTheProcessBeginPutsItOnTopAndReleaseEndsIt) {
  testing::internal::CaptureStderr();
  // A false answer does not mean that nothing was made: when neither name loads, Create still
  // leaves its process on the stack, and the script has to release it.
  EXPECT_EQ(Eval("tostring(EFFTEST_Create('NOFIELD', 'NOBODY'))"), "false") << "neither field nor figure";
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("error: is not 3d-data. "), std::string::npos) << log;
  CProcess* process = EffTestProcess();
  ASSERT_NE(process, nullptr) << "the process stays until the script releases it";

  // Switching the process off first makes the later checks count: both flags are 0 before Begin,
  // so the 1s after it are Begin's doing.
  EXPECT_EQ(Run("EFFTEST_SetEnable(false)"), "");
  EXPECT_EQ(process->active, 0);
  EXPECT_EQ(process->visible, 0);
  EXPECT_EQ(Eval("tostring(EFFTEST_Begin())"), "true");
  EXPECT_EQ(process->active, 1);
  EXPECT_EQ(process->visible, 1);
  EXPECT_EQ(GetTopProcess(), process);

  // A second Create replaces the first process.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Eval("tostring(EFFTEST_Create('NOFIELD', 'NOBODY'))"), "false");
  // The text is not needed, but the call ends the capture, and GoogleTest allows one stderr
  // capture at a time.
  testing::internal::GetCapturedStderr();
  // A lookup by name would find one process even if two were listed, so the whole stack is
  // counted. The pointer from the first Create is not used from here on.
  int listed = 0;
  for (CProcess* p : ProcessStack()) listed += p->is_named("EffTest") ? 1 : 0;
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(Run("EFFTEST_Release()"), "");
  EXPECT_EQ(EffTestProcess(), nullptr);
  EXPECT_TRUE(brannit::ObjectList().empty()) << "the scene's end empties the object list";
}

TEST_F(EffTestBindings, NamesThatLeaveTheProgramFolderAreRefused) {
  testing::internal::CaptureStderr();
  // The backslashes are halved twice, by C++ and then by Lua, so the binding receives
  // ..\..\outside. This call has the bad name in the first argument and the next one has it in the
  // second, so both are covered.
  EXPECT_EQ(Eval("tostring(EFFTEST_Create('..\\\\..\\\\outside', 'ENEMY\\\\UNIT21000140'))"), "false");
  EXPECT_EQ(Eval("tostring(EFFTEST_Create('SMP01', 'C:\\\\figure'))"), "false");
  EXPECT_EQ(EffTestProcess(), nullptr) << "nothing is made for a refused name";
  // Names inside the folder that do not load still make the process. The next call needs it,
  // because without an effect test _EFFTEST_AddObject answers false whatever the name is.
  EXPECT_EQ(Eval("tostring(EFFTEST_Create('NOFIELD', 'NOBODY'))"), "false");
  EXPECT_EQ(Eval("tostring(_EFFTEST_AddObject('\\\\etc\\\\part', 0, 0, 0, 1, 1, 1, 0, 0, 0))"), "false");
  EXPECT_EQ(Eval("tostring(EFFTEST_Create(string.rep('a', 100000), string.rep('b', 100000)))"), "false")
      << "names longer than any path make nothing load";
  // One capture spans all the calls above, so the messages of both bindings are looked for in the
  // same text.
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("EFFTEST_Create: the name \"..\\..\\outside\" leaves the program folder."), std::string::npos)
      << log;
  EXPECT_NE(log.find("_EFFTEST_AddObject: the name \"\\etc\\part\" leaves the program folder."), std::string::npos);
}

}  // namespace
