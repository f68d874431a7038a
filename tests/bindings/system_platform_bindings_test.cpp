// The system family's window, version, flag-default and shell bindings and the platform family,
// over a recording shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/shell_links.h"
#include "bindings/system_shell_bindings.h"
#include "script/message_window/page_wait_state.h"
#include "script/system_flags.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

// Calls the system and platform bindings from Lua while a set of replaced shell links answers
// their questions and records their requests. Screen sizes, names and addresses come from the
// lambdas in SetUp, and each request that reaches the shell is appended to calls, whose contents
// and order the tests compare. System flags and the page wait state are global, so they are put
// back around the tests. The links capture the fixture, which is why they must be replaced by the
// defaults before it is destroyed.
class SystemPlatformBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
    ResetSystemFlagsToStart();
    shell_links_t links;
    links.client_width = [] { return 1600; };
    links.client_height = [] { return 900; };
    // The corners lie off the origin on purpose: 1290 - 10 gives the width 1280 and 740 - 20 the
    // height 720, so a binding that returned right and bottom directly would fail ScreenAnswers.
    links.visual_rect = [] { return platform::win::RECT{10, 20, 1290, 740}; };
    links.windowed = [this] { return windowed; };
    links.base_font_height = [] { return 25; };
    links.quit_game = [this](bool immediate) { calls.push_back(immediate ? "quit now" : "close"); };
    links.open_settings_dialog = [this](int command) { calls.push_back("settings " + std::to_string(command)); };
    links.change_display_mode = [this](int mode) { calls.push_back("mode " + std::to_string(mode)); };
    links.program_name = [](int which) { return which == 2 ? std::string("marrowen") : std::string(); };
    // Page 9 yields an address that is not a web address, so WebPagesOpenOnlyWebAddresses can show
    // that addresses supplied by the link are checked like those supplied by a script.
    links.web_page = [](int page) {
      if (page == 5 || page == 6) return std::string("https://store.example.com/maker");
      if (page == 9) return std::string("file:///etc/passwd");
      return std::string();
    };
    links.open_address = [this](const std::string& address) {
      calls.push_back("open " + address);
      return true;
    };
    links.request_info_server = [this](const char* path, const char*) {
      calls.push_back(std::string("ask ") + (path ? path : "(none)"));
      // Longer than the binding hands back, so the cut to 4095 characters can be seen.
      return std::string(5000, 'a');
    };
    set_shell_links(std::move(links));
  }
  void TearDown() override {
    restore_default_shell_links();
    ResetSystemFlagsToStart();
    g_PageWait = {};
    ScriptHostTest::TearDown();
  }
  bool windowed = true;
  std::vector<std::string> calls;
};

TEST_F(SystemPlatformBindings, ArgumentChecks) {
  // An explicit nil counts as an argument: GetTimer(nil) is refused as 'nil' where '[no object]'
  // is expected. Types are not converted either, so the number 1 does not pass for a boolean.
  ExpectArgumentErrors({
      {"_ClientWidth(1)", "error in function '_ClientWidth'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
      {"_ResetSystemFlag()", "error in function '_ResetSystemFlag'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
      {"_QuitGame(1)", "error in function '_QuitGame'.\n     argument #1 is 'number'; 'boolean' expected.\n"},
      {"GetTimer(nil)", "error in function 'GetTimer'.\n     argument #1 is 'nil'; '[no object]' expected.\n"},
      {"_GetTextHeight({})", "error in function '_GetTextHeight'.\n     argument #1 is 'table'; '[no object]' expected.\n"},
      {"CheckTypeName()", "error in function 'CheckTypeName'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_ShowWebSite(1)", "error in function '_ShowWebSite'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
      {"_EncodeBase64('a', 1)", "error in function '_EncodeBase64'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
      {"RequestGameServer('a')", "error in function 'RequestGameServer'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
      {"get_btlskipmode_text()", "error in function 'get_btlskipmode_text'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
  });
}

TEST_F(SystemPlatformBindings, ScreenAnswers) {
  EXPECT_EQ(Eval("table.concat({_ClientWidth(), _ClientHeight(), _ClientWidthBase(), _ClientHeightBase(), "
                 "_VisualWidth(), _VisualHeight()}, ',')"),
            "1600,900,1280,720,1280,720");
  EXPECT_EQ(Eval("_IsFullScreen()"), "false");
  // The link reads this member at each call, so changing it takes effect without installing new
  // links.
  windowed = false;
  EXPECT_EQ(Eval("_IsFullScreen()"), "true");
}

TEST_F(SystemPlatformBindings, VersionNumbers) {
  using V = std::array<uint16_t, 4>;
  // The first part is the high byte; the low byte is the second part times ten plus the third. So
  // 2, 3, 4 gives 512 + 30 + 4 = 546, and 1, 0, 1 gives 256 + 0 + 1 = 257.
  EXPECT_EQ(ScriptVersionNumber(V{1, 0, 1, 0}), 257);
  EXPECT_EQ(ScriptVersionNumber(V{2, 3, 4, 0}), 546);
  // Each byte stops at 255 instead of spilling over: 30 times ten is 300, held to 255, and 256 +
  // 255 = 511. Below, a first part of 300 is held to 255 in the same way.
  EXPECT_EQ(ScriptVersionNumber(V{1, 30, 0, 0}), 511);
  EXPECT_EQ(ScriptVersionNumber(V{300, 0, 0, 0}), 255 * 256);
  // With no version to read, the answer is that of version 1.0.0.
  EXPECT_EQ(ScriptVersionNumber(std::nullopt), 256);
}

TEST_F(SystemPlatformBindings, EffectSkipFollowsSkipModeAndTheEffectSetting) {
  struct Case {
    int32_t skip;
    int32_t effects;
    // Effects are skipped when the skip flag is nonzero or the effect setting is off, so the first
    // row alone answers false. The last row shows that a skip value of 2 counts as well as 1.
    const char* expected;
  } cases[] = {{0, 1, "false"}, {1, 1, "true"}, {0, 0, "true"}, {2, 1, "true"}};
  for (const Case& c : cases) {
    SystemFlagWord(kMsgSkipFlag) = c.skip;
    SystemFlagWord(kAdvEffectEnableFlag) = c.effects;
    EXPECT_EQ(Eval("_IsEffectSkip()"), c.expected) << c.skip << " " << c.effects;
  }
}

TEST_F(SystemPlatformBindings, ResetSystemFlagPutsEachFlagBackToItsDefault) {
  // Each flag starts at the opposite of its default, so a reset that did nothing would be noticed:
  // 0, 2 and 26 must return to true, 5 and 3 to false.
  for (int id : {0, 2, 26, 5, 3}) SystemFlagWord(id) = id == 5 || id == 3 ? 1 : 0;
  SystemFlagWord(kAdvEffectEnableFlag) = 0;
  g_PageWait.StrictWaitId = -1;
  Run("for _, n in ipairs({0, 2, 26, 5, 3, 9, 22, 27, -1}) do _ResetSystemFlag(n) end");
  EXPECT_EQ(Eval("table.concat({tostring(_GetSystemFlag(0)), tostring(_GetSystemFlag(2)), "
                 "tostring(_GetSystemFlag(26)), tostring(_GetSystemFlag(5)), tostring(_GetSystemFlag(3)), "
                 "tostring(_GetSystemFlag(22))}, ',')"),
            "true,true,true,false,false,false");
  // Resetting the listed numbers must leave the effect setting as the test stored it.
  EXPECT_EQ(SystemFlagWord(kAdvEffectEnableFlag), 0);
}

TEST_F(SystemPlatformBindings, ShellRequestsReachTheShell) {
  // _ChangeScreen asks for the mode that is not in use: mode 1 while windowed, mode 0 once
  // windowed is false.
  Run("_QuitGame(false) _QuitGame(true) _OpenConfig() _ChangeScreen()");
  windowed = false;
  Run("_ChangeScreen()");
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "quit now", "settings 41012", "mode 1", "mode 0"}));
  const double before = std::stod(Eval("GetTimer()"));
  // Two readings may fall on the same tick, so equality is allowed.
  EXPECT_GE(std::stod(Eval("GetTimer()")), before);
}

TEST_F(SystemPlatformBindings, TextMetricsFromTheBaseSize) {
  EXPECT_EQ(Eval("table.concat({_GetTextFontSizeBase(), _GetTextHeightBase(), _GetTextFontSize(), "
                 "_GetTextHeight()}, ',')"),
            "27,39,27,39");
  // Doubling the base height from 25 to 50 does not exactly double the answers: 27 becomes 55 and
  // 39 becomes 79. New expected values therefore cannot be scaled from the old ones.
  shell_links_t larger;
  larger.base_font_height = [] { return 50; };
  set_shell_links(std::move(larger));
  EXPECT_EQ(Eval("table.concat({_GetTextFontSizeBase(), _GetTextHeightBase(), _GetTextHeight()}, ',')"), "55,79,79");
}

TEST_F(SystemPlatformBindings, EditionAnswers) {
  // CheckTypeName(nil) answers false, whereas calling it with no argument is an error in
  // ArgumentChecks. The tostring calls are needed because table.concat refuses booleans.
  EXPECT_EQ(Eval("table.concat({tostring(CheckTypeName('Release')), tostring(CheckTypeName('debug')), "
                 "tostring(CheckTypeName(nil)), tostring(IsDebug()), tostring(IsLeague()), tostring(IsStreaming()), "
                 "tostring(IsSkipBattle()), tostring(IsSkipTrain()), tostring(IsEntryRanking()), tostring(_IsSteam())}, ',')"),
            "true,false,false,false,false,false,false,false,false,false");
  EXPECT_EQ(Eval("table.concat({_GetPellarin(), _GetQuostin(), _GetRindavel(), _GetSothmira(), _GetMarrowen(), "
                 "get_btlskipmode_id()}, ',')"),
            "0,0,0,0,1,0");
  EXPECT_EQ(Eval("'[' .. get_btlskipmode_text(3) .. ']'"), "[]");
  // select('#', ...) counts the values returned, so 0 means that the setter returns nothing at
  // all, not even nil.
  EXPECT_EQ(Eval("select('#', set_btlskipmode_id(4))"), "0");
}

TEST_F(SystemPlatformBindings, QueryNameAnswersTheVersionNames) {
  // The fixture's link has a name for number 2 alone. Number 3 still answers Ostrelan, while 0 and
  // 4 stay empty; the brackets make those empty answers visible.
  EXPECT_EQ(Eval("table.concat({'[' .. _QueryName(0) .. ']', _QueryName(2), _QueryName(3), "
                 "'[' .. _QueryName(4) .. ']'}, ',')"),
            "[],marrowen,Ostrelan,[]");
}

TEST_F(SystemPlatformBindings, WebPagesOpenOnlyWebAddresses) {
  // Three of the nine calls open something. Pages 5 and 6 take the link's address and ignore the
  // script's text, while page 0 uses the script's text, refusing a file address and one containing
  // a space. Pages 10, -1 and 1 open nothing, and neither does page 9.
  Run("_ShowWebSite(5, '') _ShowWebSite(6, 'ignored') _ShowWebSite(10, 'https://x.example/') "
      "_ShowWebSite(-1, '') _ShowWebSite(0, 'https://news.example.com/a?b=1') _ShowWebSite(0, 'file:///etc') "
      "_ShowWebSite(0, 'https://a.example.com/ --x') _ShowWebSite(9, '') _ShowWebSite(1, '')");
  EXPECT_EQ(calls, (std::vector<std::string>{"open https://store.example.com/maker", "open https://store.example.com/maker",
                                             "open https://news.example.com/a?b=1"}));
}

TEST_F(SystemPlatformBindings, ServerRequestsRefuseEscapingPathsAndFitTheirBuffer) {
  EXPECT_EQ(Eval("#_RequestGameServer('news.php', 'page=2')"), "4095");
  // After both levels of escaping, the last path is a, one backslash, b. A refused path answers an
  // empty string.
  for (const char* path : {"'../admin'", "'a?b'", "'a#b'", "'user@host'", "'a\\\\b'"}) {
    EXPECT_EQ(Eval(std::string("_RequestGameServer(") + path + ", '')"), "") << path;
  }
  EXPECT_EQ(Eval("RequestGameServer('news.php', '')"), "");
  // One entry proves that the refused paths, and RequestGameServer without the underscore, never
  // reached the link.
  EXPECT_EQ(calls, (std::vector<std::string>{"ask news.php"}));
}

TEST_F(SystemPlatformBindings, WebEncodings) {
  // Bytes 251 and 255 are chosen because they encode to both '+' and '/'. The second argument
  // turns those two into percent escapes but leaves the '=' padding alone.
  EXPECT_EQ(Eval("_EncodeBase64('\\251\\255', false)"), "+/8=");
  EXPECT_EQ(Eval("_EncodeBase64('\\251\\255', true)"), "%2b%2f8=");
  EXPECT_EQ(Eval("_EncodeBase64(string.rep('A', 75), false):find('\\r') == nil"), "true");
  // 75 bytes make 25 groups of three, each four characters long, so exactly 100 leaves no room for
  // line breaks.
  EXPECT_EQ(Eval("#_EncodeBase64(string.rep('A', 75), false)"), "100");
  // 4000 bytes would need 5336 characters; the answer is then empty rather than cut short.
  EXPECT_EQ(Eval("_EncodeBase64(string.rep('A', 4000), false)"), "");
  EXPECT_EQ(Eval("_UrlEncode('a b&c1')"), "a%20b%26c1");
  // Unlike the Base64 answer, this one is cut: 3000 spaces would become 9000 characters.
  EXPECT_EQ(Eval("#_UrlEncode(string.rep(' ', 3000))"), "4094");
}

}  // namespace
