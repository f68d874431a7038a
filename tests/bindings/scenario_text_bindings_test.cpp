// The scenario's voice bindings, _RecordLog and _InitVar as scripts call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/script_variables.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "script/voice/back_voice_channel.h"
#include "script/voice/speaker_voice_state.h"
#include "script/voice/voice_player.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Each test runs short Lua calls against the voice, log and variable bindings, then checks the
// text the call returns and the C++ state it leaves. The start script's `initialized` hook stores
// its argument as text in `inits`, so a test can later read back how often the hook ran and with
// what. The log, the flags, the speaker states and the scenario modes outlive a single test, so
// they are put back around each one.
class ScenarioTextBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // `tostring` keeps a nil argument visible, since appending nil would leave the list as it was,
    // and `table.concat` raises an error on plain booleans.
    StartWithBindings("inits = {}\nfunction initialized(full) inits[#inits + 1] = tostring(full) end");
    ResetMessageLog();
    ResetSystemFlagsToStart();
    ResetSpeakerVoiceStatesForTest();
  }
  void TearDown() override {
    g_ScenarioModes = {};
    BackVoiceChannels().clear();
    ResetMessageLog();
    ResetSystemFlagsToStart();
    ResetSpeakerVoiceStatesForTest();
    ClearScriptVars();
    ScriptHostTest::TearDown();
  }
};

TEST_F(ScenarioTextBindings, ArgumentChecks) {
  // An explicit nil counts as an argument: `_stopvoice(nil)` is refused, while `_stopvoice()` with
  // none is accepted in VoiceQueries.
  ExpectArgumentErrors({
      {"_playvoice('Vt0001')", "error in function '_playvoice'.\n     argument #2 is '[no object]'; 'boolean' expected.\n"},
      {"_playvoice('Vt0001', 1)", "error in function '_playvoice'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
      {"_stopvoice(nil)", "error in function '_stopvoice'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
      {"_getvoicetime()", "error in function '_getvoicetime'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_RecordLog('a', 'b', 'c')", "error in function '_RecordLog'.\n     argument #4 is '[no object]'; 'string' expected.\n"},
      {"_InitVar(1)", "error in function '_InitVar'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"_InitVar(true, 1)", "error in function '_InitVar'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(ScenarioTextBindings, InitVarWithNilResetsWithFalse) {
  Run("SetVar('x', 3)");
  EXPECT_EQ(Run("_InitVar(false)"), "");
  EXPECT_EQ(Eval("HasVar('x')"), "false");
  EXPECT_EQ(Run("_InitVar(nil)"), "");
  // Both calls reached the hook, and the nil of the second arrived there as false; a nil passed on
  // would read "false,nil".
  EXPECT_EQ(Eval("table.concat(inits, ',')"), "false,false");
}

TEST_F(ScenarioTextBindings, VoiceQueries) {
  EXPECT_EQ(Eval("_getvoicevolume('_x')"), "100");
  EXPECT_EQ(Eval("_getvoicevolume('*Vt0001')"), "0");
  EXPECT_EQ(Eval("_getvoicetime('*')"), "0");  // nothing plays
  EXPECT_EQ(Eval("_getvoicetime('Vt9999')"), "0");
  EXPECT_EQ(Run("_stopvoice()"), "");
}

TEST_F(ScenarioTextBindings, PlayVoiceRecordsTheNameAndDoesNothingElseWhileRestoring) {
  // Channel 3 serves as a witness: its timer stays 0.0 while the voice call leaves the back voices
  // alone and turns to -1.0 once a call outside restoring touches them.
  BackVoiceChannels()[3] = std::make_unique<BackVoiceChannel>(1, 2, 3, 4);
  g_ScenarioModes.restoring = true;
  EXPECT_EQ(Eval("_playvoice('Vt0001', false)"), "true");
  EXPECT_EQ(GetMessageWindow().current.voices, std::vector<std::string>{"Vt0001"});
  EXPECT_EQ(BackVoiceChannels()[3]->timer, 0.0);
  EXPECT_TRUE(PlayingVoices().empty());

  g_ScenarioModes.restoring = false;
  // With recording disabled the second name is not added, so the list still holds the one voice
  // from the restoring call.
  g_SystemFlags[kDisableRecord] = 1;
  EXPECT_EQ(Eval("_playvoice('Vt9999', false)"), "false");  // no such file, no sound engine
  EXPECT_EQ(GetMessageWindow().current.voices.size(), 1u);
  EXPECT_EQ(BackVoiceChannels()[3]->timer, -1.0);
}

TEST_F(ScenarioTextBindings, RecordLogPutsAMessageInTheLog) {
  // Only "Hello" of the text reaches the logged line: the leading "&a" and the closing "!" are
  // gone. The nil third argument is accepted and the entry still gets one voice, an empty string.
  EXPECT_EQ(Run("_RecordLog('&aHello!', 'Ann', nil, 'face1')"), "");
  ASSERT_EQ(GetMessageWindow().log.size(), 1u);
  const CMessageEntry& entry = GetMessageWindow().log.back();
  EXPECT_EQ(entry.lines, std::vector<std::string>{"Hello"});
  EXPECT_EQ(entry.name, "Ann");
  EXPECT_EQ(entry.face, "face1");
  EXPECT_EQ(entry.voices, std::vector<std::string>{""});
}

}  // namespace
