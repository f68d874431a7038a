// Save points and loads as scripts make them, on a real script host: _save's rules, a load that
// replays pages and a choice up to the saved page, the interrupt save consumed, the 1.0 s rule
// of the automatic ring, the snapshot at a reached save point, and the memory variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/sections/game_in_progress.h"
#include "menu2/callback_menu.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "platform/codepage/file_names.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_menu_kinds.h"
#include "save/menus/toplevel_links.h"
#include "save/save_engine.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "script/choices/choice_replay.h"
#include "script/choices/select_menu.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "save/format/save_body.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/message_window_fixture.h"
#include "tests/support/heap_in_use.h"
#include "vlib/files/resource_names.h"

namespace {

namespace save = velkor::save;
namespace clock = platform::clock;

// Steps run one per loop call; the scene saves, shows two pages, asks, and shows a third.
constexpr const char* kSavedScene = R"(
local step = 0
local steps = {
  function() _save("*夕暮れの部屋", "", true) end,
  function() _text("one") _page(1, 0, true) end,
  function() _text("two") _page(2, 0, true) end,
  function()
    _param("A", 10, "") _param("B", 20, "")
    _select(0, false, 0, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "")
  end,
  function() _text("three") _page(3, 0, true) end,
  function() reached_end = true end,
}
function _saved_exist_(label) return label == "top" end
function _saved_jump_(label) step = 0 end
function _saved_loop_(label)
  step = step + 1
  if steps[step] then steps[step]() end
  return nil
end
function load_init() loaded_at = step end
)";

// The fixture runs the save engine behind a real script host and a hand-driven clock, checking
// each call by its files, return codes and globals. A test usually calls StartScene to enter
// "saved" at "top", lets RunSteps play the scene one loop call at a time, then saves and loads by
// slot number. Save engine, page counter, choice record and flags are process-wide, so ResetState
// runs both before and after each test. Loads asked for by a script wait until
// RunDeferredScenarioWork, while direct LoadGameData calls finish before they return.
class SaveBindings : public binding_test::BindingTest<message_window_test::MessageWindowTest> {
 protected:
  // Save files left by an earlier run are removed before ResetState refreshes the slot cache, and
  // the clock is restarted so that elapsed time begins at zero for every test.
  void SetUp() override {
    MessageWindowTest::SetUp();
    RemoveSaves();
    WriteScript("saved", kSavedScene);
    StartWithBindings("loaded = true");
    clock::ProcessClock().restart();
    ResetState();
    // The start-up's save members of the scenario reset.
    scenario_reset_links_t links;
    // A scenario reset reaches the save engine through these links. The memory variable test
    // depends on the first one: it is how _InitVar brings stored values back.
    links.load_memory_vars = [] { return save::MergeGlobalScriptVars(); };
    links.save_slot_snapshot = [](int slot) { save::WriteSlotSnapshotNow(slot); };
    SetScenarioResetLinks(links);
  }
  void TearDown() override {
    // The menus are copied out first, so a menu that leaves CMenu::List() while being deleted
    // cannot upset the loop.
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    for (CMenu* menu : menus) delete menu;
    ResetChoiceMenus();
    ResetState();
    ResetSystemFlagsToStart();
    g_SavePoint = SavePointState{};
    g_PageWait = PageWaitState{};
    // Emptying the links matters beyond tidiness: the snapshot test installs a lambda that refers
    // to one of its own local variables, which is gone by now.
    SetScenarioResetLinks({});
    clock::ProcessClock().restart();
    RemoveSaves();
    MessageWindowTest::TearDown();
  }
  static void ResetState() {
    save::ResetSaveEngine();
    save::save_slot_info_table() = save::SaveSlotInfoTable{};
    save::RefreshSlotInfoCache(true);
    velkor::data::set_game_in_progress(false);
    ChoiceRecord.clear();
    ChoiceReplayIndex = 0;
    g_FastForward = FastForwardState{};
    g_SaveSnapshot = SaveSnapshotState{};
    g_ScenarioModes = ScenarioModes{};
    ClearScriptVars();
  }
  // GetSaveFilePath answers with backslashes. They become slashes so that std::filesystem sees
  // folders on every platform, which RemoveSaves needs for parent_path() to name the save folder.
  static std::filesystem::path File(int number, const wchar_t* extension = nullptr) {
    std::string native = platform::codepage::wide_to_file_name(save::GetSaveFilePath(1, number, extension));
    for (char& c : native) c = c == '\\' ? '/' : c;
    return native;
  }
  // Removes the whole folder that holds save 0, and with it the other numbered saves beside it.
  static void RemoveSaves() { std::filesystem::remove_all(File(0).parent_path()); }
  // Runs the scene's loop until its step `steps` has run, answering a choice with `answer`.
  void RunSteps(int steps, int answer) {
    // The choice takes a step of its own: its menu is answered straight after the loop call that
    // opened it, so the next call can go on. The cast leaves other kinds of menu unanswered. An
    // ASSERT that fails here ends this helper, not the calling test.
    for (int i = 0; i < steps; ++i) {
      ASSERT_TRUE(RunScript());
      if (CMenu* menu = CMenu::Current(); menu && dynamic_cast<CSelectMenu*>(menu)) menu->Notify(1, answer);
    }
  }
  void StartScene() {
    // A script's _save writes files when both of these hold: saving is enabled and a game is in
    // progress. SaveMarksTheSavePointAndSavesOnlyInAGame takes them away one at a time.
    SystemFlagWord(kSaveEnable) = 1;
    velkor::data::set_game_in_progress(true);
    ASSERT_TRUE(ExecScript(GetResourcePathA(6, "saved"), "top"));
  }

  // Declared before scoped_, which keeps its address. Members are destroyed in reverse order, so
  // the scoped source is gone before the clock it points to.
  clock::ManualSource clock_;
  clock::ScopedSource scoped_{&clock_};
};

// The first argument that does not fit is the one reported. A missing argument reads as '[no
// object]' found, and a surplus one as '[no object]' expected.
TEST_F(SaveBindings, ArgumentChecks) {
  ExpectArgumentErrors({
      {"_save('a', 'b')", "error in function '_save'.\n     argument #3 is '[no object]'; 'boolean' expected.\n"},
      {"_LoadGameData('x')", "error in function '_LoadGameData'.\n     argument #1 is 'string'; 'number' expected.\n"},
      {"_RedefinitionMemoryVar()", "error in function '_RedefinitionMemoryVar'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_abort_save_point(1)", "error in function '_abort_save_point'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
}

TEST_F(SaveBindings, SaveAndLoadMenusOpenApartFromTheSystemMenuOneAtATime) {
  save::RegisterSaveLoadMenuKinds();
  EXPECT_EQ(Eval("_SaveMenu(true)"), "true");
  ASSERT_EQ(save::toplevel_stack().size(), 1u);
  auto* menu = dynamic_cast<save::save_menu_t*>(save::toplevel_stack().back().get());
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->from_system_menu);
  EXPECT_EQ(menu->kept_flags, (std::array<bool, 2>{true, true}));
  // The menu opened above is still on the stack, so a request for either kind answers false and
  // the stack stays at one entry. Once it is closed, a load menu opens.
  EXPECT_EQ(Eval("_LoadMenu()"), "false");
  EXPECT_EQ(Eval("_SaveMenu(false)"), "false");
  EXPECT_EQ(save::toplevel_stack().size(), 1u);
  save::CloseAllToplevelMenus();
  EXPECT_EQ(Eval("_LoadMenu()"), "true");
  EXPECT_NE(save::FindScriptLoadMenu(), nullptr);
  EXPECT_NE(Run("_LoadMenu(1)"), "");
  save::CloseAllToplevelMenus();
  save::SetToplevelKinds({});
}

TEST_F(SaveBindings, SaveMarksTheSavePointAndSavesOnlyInAGame) {
  // The counter and the choice record start non-empty so that the clearing shows. A save point
  // clears both even where no file is written, because a later replay counts its pages and answers
  // from here.
  g_PageWait.page_counter = 4;
  ChoiceRecord.push_back({1, 2});
  EXPECT_EQ(Run("_save('*夕暮れ', '', true)"), "");
  EXPECT_EQ(g_PageWait.page_counter, 0u);
  EXPECT_TRUE(ChoiceRecord.empty());
  EXPECT_TRUE(g_FastForward.save_point_has_no_label);
  EXPECT_FALSE(std::filesystem::exists(File(100))) << "no game in progress";

  velkor::data::set_game_in_progress(true);
  SystemFlagWord(kSaveEnable) = 0;
  EXPECT_EQ(Run("_save('a', 'here', true)"), "");
  EXPECT_FALSE(g_FastForward.save_point_has_no_label);
  EXPECT_FALSE(std::filesystem::exists(File(100))) << "saving not enabled";

  SystemFlagWord(kSaveEnable) = 1;
  // With both conditions met, one _save writes file 100 and file 980, and the leading "*" is left
  // out of the stored caption.
  EXPECT_EQ(Run("_save('*夕暮れ', 'here', true)"), "");
  ASSERT_TRUE(std::filesystem::exists(File(100)));
  EXPECT_TRUE(std::filesystem::exists(File(980)));
  EXPECT_STREQ(save::OrdinarySaveBody().header.caption, "夕暮れ");
  EXPECT_STREQ(save::OrdinarySaveBody().header.label, "here");
  EXPECT_EQ(Run("_save('*', '', false)"), "");
  EXPECT_STREQ(save::OrdinarySaveBody().header.caption, "夕暮れ") << "\"*\" keeps the caption";
  EXPECT_EQ(save::AutoSaveCursor(), 100);

  // During a replay the abort moves page_counter from 2 straight to target_pages, 5, so the replay
  // has no pages left to wait for. The ring cursor stays at 100.
  g_ScenarioModes.restoring = true;
  g_PageWait.page_counter = 2;
  g_FastForward.target_pages = 5;
  EXPECT_EQ(Run("_save('x', '', true) _abort_save_point()"), "");
  EXPECT_EQ(g_PageWait.page_counter, 5u) << "the restore ends at the abort";
  EXPECT_EQ(save::AutoSaveCursor(), 100);
  g_ScenarioModes.restoring = false;
  EXPECT_EQ(Run("_abort_save_point()"), "");
  EXPECT_EQ(g_PageWait.page_counter, 5u);
  EXPECT_EQ(Eval("type(_saved_label())"), "userdata");
}

// A caption keeps at most 63 bytes, and a two-byte character that would straddle the limit is
// dropped whole. After 62 letters "夕" would fill bytes 63 and 64, so 62 bytes remain; after 61
// letters it ends at byte 63 and stays, while the "x" behind it goes.
TEST_F(SaveBindings, ACaptionIsCutTo63BytesWithoutSplittingACharacter) {
  velkor::data::set_game_in_progress(true);
  SystemFlagWord(kSaveEnable) = 1;
  const std::string a62(62, 'a');
  const struct {
    std::string given;
    std::string kept;
  } cases[] = {
      {std::string(63, 'a'), std::string(63, 'a')},
      {std::string(64, 'a'), std::string(63, 'a')},
      {a62 + "夕", a62},                    // its second byte would be the 64th
      {"*" + a62 + "夕", a62},              // the "*" goes before the cut
      {a62.substr(1) + "夕x", a62.substr(1) + "夕"},
      {a62 + "ｱb", a62 + "ｱ"},              // a half-width kana is one byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(Run("_save('" + c.given + "', '', true)"), "");
    EXPECT_EQ(std::string(save::OrdinarySaveBody().header.caption), c.kept);
  }
}

TEST_F(SaveBindings, LoadReplaysPagesAndTheAnswerUpToTheSavedPage) {
  StartScene();
  RunSteps(5, 1);  // save, two pages, the choice answered with "B", the third page
  ASSERT_EQ(g_PageWait.page_counter, 3u);
  ASSERT_EQ(GetScriptVar("Result"), 1);
  ASSERT_EQ(ChoiceRecord.size(), 1u);
  // Code is taken from the run itself, so the check after the load compares with what the choice
  // really produced.
  const int code = GetScriptVar("Code");
  ASSERT_EQ(save::SaveGameData(save::kFirstSaveCommand + 0, false), 0);

  // Both variables are spoiled first, so the right values can come only from the load.
  SetScriptVar("Result", -5);
  SetScriptVar("Code", -5);
  // Commands are a base plus the slot number, here slot 0. The load jumps to "top", which sets
  // step back to 0, then runs the scene again: the save point, pages 1 and 2, the choice answered
  // from the record, and page 3. There the counter matches the saved 3 and the replay ends, so
  // step 6 never sets reached_end.
  ASSERT_EQ(save::LoadGameData(false, save::kFirstLoadCommand + 0, false), 0);
  EXPECT_EQ(g_PageWait.page_counter, 3u);
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(GetScriptVar("Code"), code);
  EXPECT_EQ(Eval("loaded_at"), "0") << "load_init runs right after the jump";
  EXPECT_EQ(Eval("reached_end"), "nil") << "the replay stops at the saved page";
  EXPECT_FALSE(g_ScenarioModes.restoring);
  EXPECT_TRUE(velkor::data::game_in_progress());
  EXPECT_STREQ(GetScriptStackFile(0), "saved");
  EXPECT_TRUE(std::filesystem::exists(File(0)));
}

TEST_F(SaveBindings, LoadingTheSameSaveAgainAndAgainKeepsNoMemory) {
  StartScene();
  RunSteps(3, 1);
  ASSERT_EQ(save::SaveGameData(save::kFirstSaveCommand + 0, false), 0);
  const auto load = [](int times) {
    for (int i = 0; i < times; ++i) ASSERT_EQ(save::LoadGameData(false, save::kFirstLoadCommand + 0, false), 0);
  };
  load(20);  // whatever the first loads make once
  const std::size_t before = test_support::HeapBytesInUse();
  load(300);
  const std::size_t after = test_support::HeapBytesInUse();
  // The allowance of 65,536 bytes over 300 loads tolerates about 218 bytes a load; 219 would add
  // up to 65,700 and fail. The message tests which figure is larger because the subtraction is
  // unsigned and would wrap if the heap had shrunk.
  EXPECT_LT(after, before + 64 * 1024) << "300 loads kept " << (after > before ? after - before : 0) << " bytes";
  EXPECT_STREQ(GetScriptStackFile(0), "saved");
}

TEST_F(SaveBindings, ASaveInACalledScriptIsRefusedWithTheCallersPlace) {
  WriteScript("caller", R"(
function _caller_exist_(label) return true end
function _caller_jump_(label) end
function _caller_loop_(label) return "c", "saved", "top" end
)");
  SystemFlagWord(kSaveEnable) = 1;
  velkor::data::set_game_in_progress(true);
  ASSERT_TRUE(ExecScript(GetResourcePathA(6, "caller"), "start"));
  // An accepted save point would set this counter to 0, so finding 2 at the end shows that the
  // refused one changed nothing.
  g_PageWait.page_counter = 2;
  ClearLog();
  // One loop call is enough: the caller's loop returns a call to "saved", and that script's first
  // step runs _save at once. Entry 0 of the stack is then "saved" and entry 1 "caller", which is
  // the depth of 2 in the warning.
  ASSERT_TRUE(RunScript());  // calls "saved", whose first step is the save point
  ASSERT_STREQ(GetScriptStackFile(1), "caller");
  const std::string log = LogText();
  EXPECT_NE(log.find("Save: warning. save nest(2) \"saved\" [top]\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("                     caller \"caller\" [start]\r\n"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(File(100)));
  EXPECT_EQ(g_PageWait.page_counter, 2u) << "not a save point at all";
}

TEST_F(SaveBindings, ASavedScriptNameLeavingTheScriptFolderRunsNothing) {
  StartScene();
  RunSteps(1, 0);
  const struct {
    const char* filename;
    const char* label;
  } cases[] = {{"..\\..\\evil", "top"}, {"C:evil", "top"}, {"\\evil", "top"}, {"saved", "..\\x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    // The header of the ordinary save is overwritten and stored in slot 5, giving a well-formed
    // save with an unusable script or label. Loading it still returns 0; the refusal shows in the
    // empty script stack and the log line. In the last case the file name is good and the label
    // alone is refused.
    save::SaveBody& body = save::OrdinarySaveBody();
    save::CopyTextField(body.header.filename, sizeof body.header.filename, c.filename);
    save::CopyTextField(body.header.label, sizeof body.header.label, c.label);
    ASSERT_EQ(save::SaveGameData(save::kFirstSaveCommand + 5, true), 0);
    ClearLog();
    EXPECT_EQ(save::LoadGameData(false, save::kFirstLoadCommand + 5, false), 0);
    EXPECT_EQ(GetScriptStackFile(0), nullptr);
    EXPECT_NE(LogText().find("is not a script of the game"), std::string::npos);
  }
}

TEST_F(SaveBindings, InterruptSaveIsConsumedByItsLoad) {
  StartScene();
  ASSERT_EQ(save::SaveGame("中断", "", true, true, 1), 0);
  ASSERT_TRUE(std::filesystem::exists(File(110)));
  // The script's call just leaves a request, since a load replaces the very script that is
  // running. The deferred work carries it out, after which 110 is gone, its slot entry is cleared
  // and 311 exists.
  EXPECT_EQ(Run("_LoadGameData(110)"), "");
  EXPECT_TRUE(std::filesystem::exists(File(110))) << "not inside the script's call";
  EXPECT_TRUE(RunDeferredScenarioWork());
  EXPECT_FALSE(std::filesystem::exists(File(110)));
  EXPECT_TRUE(std::filesystem::exists(File(311)));
  EXPECT_FALSE(save::save_slot_info_table()[110].exists);
  // With the file consumed, a direct load of 110 returns 1. Asking for 200 raises no script error
  // but leaves no request, so the deferred work has nothing to do.
  EXPECT_EQ(save::LoadGameData(false, save::kFirstLoadCommand + 110, false), 1);
  EXPECT_EQ(Run("_LoadGameData(200)"), "");
  EXPECT_FALSE(RunDeferredScenarioWork());
}

TEST_F(SaveBindings, AnAutomaticSaveWithinASecondOfLoadingTheRingSlotOverwritesIt) {
  StartScene();
  clock_.advance(5.0);
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  ASSERT_EQ(save::AutoSaveCursor(), 100);
  EXPECT_EQ(Run("_LoadGameData(-1)"), "");
  ASSERT_TRUE(RunDeferredScenarioWork());
  // Half a second after the load the save reuses slot 100. Below, exactly 1.0 s has passed since
  // the second load, which no longer counts as within the second, so the cursor moves on to 101.
  clock_.advance(0.5);
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  EXPECT_EQ(save::AutoSaveCursor(), 100);
  ASSERT_EQ(save::LoadGameData(false, save::kFirstLoadCommand + 100, false), 0);
  clock_.advance(1.0);
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  EXPECT_EQ(save::AutoSaveCursor(), 101);
}

TEST_F(SaveBindings, AReachedSavePointTakesTheRequestedSnapshotAndWritesTheRingPictures) {
  std::vector<int> written;
  scenario_reset_links_t links;
  links.save_slot_snapshot = [&](int slot) { written.push_back(slot); };
  SetScenarioResetLinks(links);
  g_SavePoint.label = "夕暮れの部屋";
  g_SaveSnapshot.queued_slots = {100, 101};
  EXPECT_EQ(Run("_request_snapshot_for_save(true)"), "");
  EXPECT_TRUE(g_SavePoint.snapshot_requested);
  // The order matters: the update must mark the save point as reached before TakePendingSnapshot
  // acts on the request. Taking it clears the request, copies the save point's label and writes
  // the queued slots from last to first, 101 before 100.
  g_SaveSnapshot.suppress = 0;
  UpdateSavePointState();
  ASSERT_TRUE(g_SaveSnapshot.save_point_reached);
  TakePendingSnapshot();
  EXPECT_FALSE(g_SavePoint.snapshot_requested);
  EXPECT_TRUE(g_SaveSnapshot.taken);
  EXPECT_EQ(g_SaveSnapshot.label, "夕暮れの部屋");
  EXPECT_EQ(written, (std::vector<int>{101, 100}));

  // Suppressed snapshots: only _snapshot_for_save(true) takes one.
  SystemFlagWord(kDisableSavePoint) = 1;
  g_SavePoint.allowed_at_last_mark = false;
  EXPECT_EQ(Run("_request_snapshot_for_save(false)"), "");
  EXPECT_FALSE(g_SavePoint.snapshot_requested);
  // Cleared by hand so that the direct call below has to set it again. That call leaves the
  // disabling flag at 1.
  g_SaveSnapshot.taken = false;
  EXPECT_EQ(Run("_snapshot_for_save(true)"), "");
  EXPECT_TRUE(g_SaveSnapshot.taken);
  EXPECT_EQ(SystemFlagWord(kDisableSavePoint), 1);
}

TEST_F(SaveBindings, MemoryVariablesGoToTheSharedSaveByName) {
  EXPECT_EQ(Run("_AddMemoryVerName('ClearCount') SetVar('ClearCount', 1)"), "");
  StartScene();
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  // Redefinition stores the current 4 in the shared save. The script variable is then set to 0, so
  // the 4 read after the reset must come from the store.
  EXPECT_EQ(Run("SetVar('ClearCount', 4) _RedefinitionMemoryVar('') _RedefinitionMemoryVar('ClearCount')"), "");
  EXPECT_EQ(Run("SetVar('ClearCount', 0) _InitVar(false)"), "");
  EXPECT_EQ(Eval("GetVar('ClearCount')"), "4") << "a reset merges the memory variables back";
  // "*" stands in for the name and stores 7 for the registered variable. _InitVar(true) merges it
  // back just as _InitVar(false) did, and neither reset ends the game in progress.
  EXPECT_EQ(Run("SetVar('ClearCount', 7) _RedefinitionMemoryVar('*') SetVar('ClearCount', 0) _InitVar(true)"), "");
  EXPECT_EQ(Eval("GetVar('ClearCount')"), "7");
  EXPECT_TRUE(velkor::data::game_in_progress());
}

}  // namespace
