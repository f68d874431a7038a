// The save, load, restart and quit flows: when they ask, what a No costs, the notices after a
// save or a failed load, the quit question's single instance and its farewell, and the input
// gate over the stack.
#include "save/menus/save_load_flows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/lua.h"
#include "lua/script_host.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "save/menus/message_box.h"
#include "save/save_engine.h"
#include "save/slot_cache.h"
#include "tests/save/menus/toplevel_fixture.h"
#include "tests/save/save_folder.h"

namespace {

namespace save = velkor::save;
using platform::win::IDNO;
using platform::win::IDYES;

// Runs the flows against slot files in a folder of the test's own. The engine, the slot info table
// and the toplevel stack are shared by the whole process, so each test has to start from a reset
// engine and a table read afresh from that folder.
class SaveLoadFlows : public toplevel_test::ToplevelTestOn<save_test::SaveFolderTest> {
 protected:
  void SetUp() override {
    ToplevelTestOn::SetUp();
    save::ResetSaveEngine();
    // Emptied before the refresh, so no entry of an earlier test survives; the base SetUp has to
    // come first because the refresh reads the folder.
    save::save_slot_info_table() = save::SaveSlotInfoTable{};
    save::RefreshSlotInfoCache(true);
  }
  void TearDown() override {
    ToplevelTestOn::TearDown();
    save::ResetSaveEngine();
  }
  // Index 0 is the bottom of the stack. The result is null past the end and also when the entry is
  // some other kind of menu, so tests check it before going on.
  static save::messagebox_t* Box(size_t i = 0) {
    return i < save::toplevel_stack().size() ? dynamic_cast<save::messagebox_t*>(save::toplevel_stack()[i].get())
                                             : nullptr;
  }
  // Joins the lines that carry no payload, each followed by a slash, so a question of two lines
  // reads "a/b/". The Yes and No rows carry a payload and are left out.
  static std::string Text(save::messagebox_t& box) {
    std::string text;
    for (int i = 0; i < box.widget->GetCurrentLineSize(); ++i) {
      if (box.widget->LineItem(i)->payload.is_nil()) text += box.widget->LineItem(i)->text + "/";
    }
    return text;
  }
  // A WM_COMMAND is reported as its command number and other messages as their message number, so
  // one list can be compared with either. Reading takes the messages off the queue.
  static std::vector<uint32_t> Posted() {
    std::vector<uint32_t> messages;
    for (const auto& m : DrainThreadMessages()) messages.push_back(m.message == platform::win::WM_COMMAND ? static_cast<uint32_t>(m.wParam) : m.message);
    return messages;
  }
  std::vector<int> completions;
  save::saveload_completion_fn Record() {
    // The callback holds this fixture's pointer and must not outlive the test. Results are
    // appended, so a completion that ran twice would show as two entries.
    return [this](int r) { completions.push_back(r); };
  }
};

// Slot 3 is shown as 004 because the displayed numbers start at one. The No has to reach the
// completion as -1, and the body file is compared byte for byte to prove that nothing was written
// before the answer.
TEST_F(SaveLoadFlows, SavingOverAnOccupiedSlotAsksAndNoLeavesItUntouched) {
  WriteSlot(3, "old game");
  save::RefreshSlotInfoCache(true);
  const std::string before = ReadBytes(BodyFile(3));
  save::SaveAndNotify(3, 0, false, 0, 0, true, Record());
  ASSERT_NE(Box(), nullptr);
  EXPECT_NE(Text(*Box()).find("004『old game』に"), std::string::npos) << Text(*Box());
  Box()->finish(IDNO);
  EXPECT_EQ(completions, std::vector<int>({-1}));
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001", "se002"}));
  EXPECT_TRUE(save::toplevel_stack().empty());
  EXPECT_EQ(ReadBytes(BodyFile(3)), before);
}

TEST_F(SaveLoadFlows, WindowMenuSaveWithoutQuestionOrNoticeSavesAtOnce) {
  WriteSlot(3, "old game");
  save::RefreshSlotInfoCache(true);
  // The slot travels inside the command number: the first save command plus 3 means slot 3, the
  // one occupied above. The result is false although the command is known, since a save is not a
  // load.
  EXPECT_FALSE(save::HandleSaveLoadHotkey(save::kFirstSaveCommand + 3, -1, -1));
  // Whatever the engine answered, nothing asked; a failure shows its warning.
  for (const auto& menu : save::toplevel_stack()) {
    auto* box = dynamic_cast<save::messagebox_t*>(menu.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(*box).find("上書き保存"), std::string::npos);
  }
}

// With nothing to overwrite, the completion has to run once before the call returns. The engine
// may or may not manage to save here, so both outcomes are accepted and the notice has to agree
// with the result that was reported.
TEST_F(SaveLoadFlows, SavingIntoAnEmptySlotDoesNotAsk) {
  save::SaveAndNotify(5, 0, false, 0, 0, true, Record());
  ASSERT_EQ(completions.size(), 1u);
  ASSERT_NE(Box(), nullptr);
  const std::string notice = Text(*Box());
  if (completions[0] == 0) {
    EXPECT_EQ(notice, "ゲームデータを保存しました。/");
  } else {
    EXPECT_EQ(shell.sounds.back(), "se003");
    // A match found at position 0 means the text starts with this line; further lines may follow
    // it.
    EXPECT_EQ(notice.rfind("ゲームデータの保存に失敗しました。/", 0), 0u);
  }
}

// The completion gets the failure while the notice is still open, but the command that returns to
// the title is posted when the notice is closed.
TEST_F(SaveLoadFlows, AFailedLoadWarnsAndReturnsToTheTitleOnceTheNoticeCloses) {
  save::LoadAndNotify(7, 0, false, -1, 0, true, Record(), false);
  EXPECT_EQ(completions, std::vector<int>({save::SAVELOAD_LOAD_FAILED}));
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "ゲームデータのロードに失敗しました。/");
  // Empties the queue, so the next reading holds just what closing the box posted.
  Posted();
  Box()->finish(platform::win::IDOK);
  EXPECT_EQ(Posted(), std::vector<uint32_t>({save::kReturnToTitleCommand}));
}

TEST_F(SaveLoadFlows, LoadingAsksEvenForAnEmptySlotWithAnEmptyCaption) {
  // The fourth and fifth arguments are 1 and -1 here, and the question comes up. The failed load
  // above passes -1 and 0 and runs at once.
  save::LoadAndNotify(2, 0, false, 1, -1, true, Record(), false);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "『』を/ロードします。よろしいですか？/");
  // Rows 0 and 1 are the two lines of text, row 2 is Yes and row 3 is No.
  EXPECT_EQ(Box()->widget->GetCursor().index, 3) << "the cursor starts on No";
}

TEST_F(SaveLoadFlows, UnknownCommandSoundsAndIsNoLoad) {
  // False alone would not tell an unknown command from a save, which gives false as well; the
  // se003 sound does.
  EXPECT_FALSE(save::HandleSaveLoadHotkey(12345, 0, 0));
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
}

class QuitFlow : public toplevel_test::ToplevelTest {
 protected:
  // The global script pointer is put back just when ScriptVoices replaced it. It has to be,
  // because host_ is destroyed together with the fixture.
  void TearDown() override {
    toplevel_test::ToplevelTest::TearDown();
    if (LuaScript == &host_) {
      lua_close(host_.state);
      LuaScript = saved_;
    }
  }
  // Has to run before ConfirmQuit, which looks for the voices. The pointer is switched last, so a
  // chunk that fails to run leaves the global as it was.
  void ScriptVoices(const char* chunk) {
    saved_ = LuaScript;
    host_.state = luaL_newstate();
    ASSERT_EQ(luaL_dostring(host_.state, chunk), 0);
    LuaScript = &host_;
  }
  // Keeps the two messages of the closing sequence in their order and drops whatever else was
  // queued.
  static std::vector<platform::win::MSG> Messages() {
    std::vector<platform::win::MSG> kept;
    for (const auto& m : DrainThreadMessages()) {
      if (m.message == save::kWaitBeforeCloseMessage || m.message == save::kCloseNowMessage) kept.push_back(m);
    }
    return kept;
  }
  CScriptManager host_;
  CScriptManager* saved_ = nullptr;
};

TEST_F(QuitFlow, TwoCloseRequestsShowOneQuestion) {
  save::ConfirmQuit();
  save::ConfirmQuit();
  EXPECT_EQ(save::toplevel_stack().size(), 1u);
  EXPECT_TRUE(save::IsQuitQuestionOpen());
  EXPECT_EQ(save::FindMessageBox(), save::toplevel_stack().begin());
}

TEST_F(QuitFlow, YesWithoutAFarewellClosesAtOnce) {
  save::ConfirmQuit();
  dynamic_cast<save::messagebox_t&>(*save::toplevel_stack().front()).finish(IDYES);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, save::kCloseNowMessage);
  // One se001 more than with the scripted farewell below: without a voice the Yes makes its own
  // sound.
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001", "se001"}));
  EXPECT_EQ(shell.hidden, 0);
}

// A post_quit that returns true counts as a farewell. The window is hidden at once, and the wait
// has to be queued ahead of the close, or the game would end before the voice was heard.
TEST_F(QuitFlow, ScriptedFarewellHidesTheWindowAndWaitsBeforeClosing) {
  ScriptVoices("system_voice = { post_quit = function() return true end }");
  save::ConfirmQuit();
  dynamic_cast<save::messagebox_t&>(*save::toplevel_stack().front()).finish(IDYES);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, save::kWaitBeforeCloseMessage);
  EXPECT_EQ(messages[0].wParam, 0u);
  EXPECT_EQ(messages[0].lParam, 1);
  EXPECT_EQ(messages[1].message, save::kCloseNowMessage);
  EXPECT_EQ(shell.hidden, 1);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001"}));
}

TEST_F(QuitFlow, NoKeepsTheGameAndAFailingVoiceFallsBack) {
  ScriptVoices("system_voice = { pre_quit = function() error('x') end }");
  save::ConfirmQuit();
  // The error message raised by pre_quit has to be popped again; the se001 below shows that the
  // ordinary sound took the voice's place.
  EXPECT_EQ(lua_gettop(host_.state), 0);
  dynamic_cast<save::messagebox_t&>(*save::toplevel_stack().front()).finish(IDNO);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001", "se002"}));
}

// Stand-ins for the system menu and a save menu.
struct test_menu_t : save::toplevel_menu_t {
  test_menu_t(bool from_system, int kind) : toplevel_menu_t(from_system), kind(kind) {}
  void on_decide(menu2::CMenu2&, bool, const menu2::CMenu2::Cell*, bool) override {}
  int kind;  // 1 system menu, 2 save menu
};

TEST_F(QuitFlow, InputIsFreeOnlyWithNothingButTheSystemMenuOpen) {
  save::toplevel_kinds_t kinds;
  auto kind_is = [](int k) {
    return [k](const save::toplevel_menu_t& m) {
      // The pointer form of the cast gives null for a message box, so a box matches neither kind.
      auto* t = dynamic_cast<const test_menu_t*>(&m);
      return t != nullptr && t->kind == k;
    };
  };
  kinds.is_system_menu = kind_is(1);
  kinds.is_save_load_menu = kind_is(2);
  // The same test as for the save and load menus together, so every menu of kind 2 here counts as
  // a save menu.
  kinds.is_save_menu = kind_is(2);
  save::SetToplevelKinds(kinds);

  EXPECT_TRUE(save::IsToplevelInputFree());
  shell.closing = true;
  EXPECT_FALSE(save::IsToplevelInputFree());
  shell.closing = false;

  save::PushToplevelMenu(std::make_shared<test_menu_t>(true, 1));
  EXPECT_TRUE(save::IsToplevelInputFree()) << "only the system menu";
  save::PushMessageBox(true, "q", nullptr, platform::win::MB_YESNO, nullptr);
  EXPECT_FALSE(save::IsToplevelInputFree()) << "a box opened from the system menu";
  // The box is closed first, so that the next refusal can come from the save menu alone.
  save::toplevel_stack().back()->close(false);
  save::PushToplevelMenu(std::make_shared<test_menu_t>(true, 2));
  EXPECT_FALSE(save::IsToplevelInputFree()) << "a save menu";
  EXPECT_TRUE(save::IsSaveLoadMenuOpen());
  EXPECT_FALSE(save::IsScriptSaveLoadMenuOpen());
  EXPECT_EQ(save::FindScriptSaveMenu(), nullptr);
  // Not opened from the system menu, so this one belongs to the script; the search has to pass
  // over the save menu of kind 2 below it.
  save::PushToplevelMenu(std::make_shared<test_menu_t>(false, 2));
  EXPECT_TRUE(save::IsScriptSaveLoadMenuOpen());
  EXPECT_EQ(save::FindScriptSaveMenu(), save::toplevel_stack().back());
}

}  // namespace
