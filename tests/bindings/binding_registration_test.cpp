// The registered vocabulary: the ordered table, what a script sees after start-up, the
// argument checks' exact texts, the variable bindings and _include.
#include "bindings/register_script_bindings.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bindings/binding_table.h"
#include "bindings/named_bindings.h"
#include "device/text/user_icon.h"
#include "lua/script_variables.h"
#include "lua/global_utilities.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/bindings/script_function_names.h"
#include "tests/script/script_test_host.h"

namespace {

// Checks the script vocabulary from both sides: the C++ binding table is compared with a
// hand-written list, and a live Lua state is asked what it sees and how the bindings behave. Tests
// on this fixture start with the bindings registered and the script variables empty. The variables
// are kept outside the Lua state, so they are cleared again before the host is torn down.
// Registration order itself is tested further down on a fixture that leaves the start to each
// test.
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

// The registration order of the checked bindings, written out here rather than read from the
// table, so that a swap of two entries fails.
const char* const kRegistrationOrder[] = {
    "GetVar", "GetVarF", "_GetVarB1st", "_GetVarB2nd", "SetVar", "SetVarF", "_SetVarB", "HasVar", "EraseVar",
    "InitGlobalVar", "GetGlobalVar", "SetGlobalVar", "HasGlobalVar", "_AddMemoryVerName", "_RedefinitionMemoryVar",
    "_include", "_text", "_font", "_frame", "_name", "_page", "_setbgcolor", "_effect", "_l2d_layer", "_l2d_motion",
    "_l2d_motion_memo", "_l2d_express", "_l2d_speed", "_l2d_lipsync", "_layer", "_skip", "_wait", "_strict_wait",
    "_patch", "_preload_animepage", "_apply_animepage", "_setanime", "_playanime", "_sprite", "_rename",
    "_block_thumbnail", "_trans", "_l2d_stand", "_l2d_eyes", "_l2d_touch", "_l2d_free", "_stand_touch",
    "_stand_free", "_stand", "_capture", "_clear", "_priority", "_haslink", "_clearlink", "_setlink", "_startlink",
    "_face", "_playmusic", "_stopmusic", "_playsound", "_stopsound", "_fadesound", "_volume", "_getregistry",
    "_setregistry", "_random", "_frandom", "_clearlot", "_setlot", "_totallot", "_getlot", "_playvoice",
    "_stopvoice", "_getvoicetime", "_is_onceplayvoice", "_getvoicevolume", "_fadevoice", "_backvoice",
    "_stopbackvoice", "_select", "_param", "_branch", "_save", "_saved_label", "_abort_save_point", "_curtain",
    "_playmovie", "_waitmovie", "_stopmovie", "_is_exist_label", "_is_exist", "_request_snapshot_for_save",
    "_snapshot_for_save", "_ClientWidth", "_ClientHeight", "_ClientWidthBase", "_ClientHeightBase", "_VisualWidth",
    "_VisualHeight", "_GetVersion", "_IsEffectSkip", "_IsHSceneSkip", "_IsFullScreen", "_ResetSystemFlag",
    "_SetSystemFlag", "_GetSystemFlag", "_SetMemory", "_InitVar", "_QuitGame", "_FromStartScript", "_SaveMenu",
    "_LoadMenu", "_ImportMenu", "_ExportMenu", "_SetImportSource", "_ApplyImportData", "_ResetImportData",
    "_IsAvailableImport", "_IsAvailableExport", "_SaveGameFile", "_LoadGameFile", "_LoadGameData", "_OpenConfig",
    "_ChangeScreen", "_RecordLog", "_Message", "_SetEnterCursor", "_GetTextFontSizeBase", "_GetTextHeightBase",
    "_GetTextFontSize", "_GetTextHeight", "_SetTextDrawTime", "_SetTextDrawPoint", "_SetTextColumn",
    "_GetTextColumn", "_GetMsgLength", "_SetMenuPos", "_SetMenuColor", "_SetMenuDefaultFrame", "_SetCancelLabel",
    "_GetCancelLabel", "_IsCancelInput", "_DispDebugMsg", "GetTimer", "_LoadUserIcon", "_ReleaseUserIcon",
    "_GetUserIconPath", "_GetUserIconInfo", "LoadTitleScranbleData", "LoadTitleNameData", "LoadTitleBalloonData",
    "LoadTitlePageData", "LoadTitleFlagData", "ExitTitle", "InitTitle", "_ExecTitle", "CaptureTitle", "InitMouse",
    "ActiveMouse", "BeginAddTitleItem", "EndAddTitleItem", "_AddTitleItem", "CaptureVisual", "_CallVisual",
    "_MeMenu", "_MeCall", "GetSave99Flag", "SetSave99Flag", "CheckFlag", "SetFullCompFlag", "CheckFullCompFlag",
    "SetTitleMode", "SetTitlePageMax", "SetTitlePage", "BackTitlePage", "NextTitlePage", "GetTitleMode",
    "GetTitlePage", "InterruptSkip", "_SceneIsActive", "_SceneIsVisible", "_SceneSetActive", "_SceneSetVisible",
    "_SceneRelease", "_SceneExec", "_SceneSetInfo", "_SceneSetArea", "_SceneSetCamera", "_SceneSetFov",
    "_BeginStaffroll", "CheckTypeName", "IsDebug", "IsLeague", "IsStreaming", "_RequestGameServer", "_EncodeBase64",
    "_UrlEncode", "_ShowWebSite", "_QueryName", "CheckUpdate", "set_btlskipmode_id", "get_btlskipmode_id",
    "get_btlskipmode_text", "IsSkipBattle", "IsSkipTrain", "IsEntryRanking", "_IsSteam", "_GetPellarin",
    "_GetQuostin", "_GetRindavel", "_GetSothmira", "_GetMarrowen", "EFFTEST_SetEnable", "EFFTEST_Release",
    "EFFTEST_Create", "_EFFTEST_AddObject", "EFFTEST_Capture", "EFFTEST_Begin", "BTL_SalvageImported",
    "BTL_ApplyImported", "BTL_ResetCannotImportItems", "DAT_GetSigned", "DAT_GetUnsigned", "DAT_SetSigned",
    "DAT_SetUnsigned", "DAT_GetReal", "DAT_SetReal", "DAT_GetString", "DAT_SetString", "DAT_IsMazeLike",
    "DAT_GetMazeRank", "DAT_ToName", "_DAT_GetEquipName", "_BTL_ResetStatus", "BTL_ResetItem", "BTL_ResetGameData",
    "BTL_TestLatestValetLevel", "_BTL_TestStatus", "_BTL_TestStatus2", "_BTL_TestPoint", "BTL_IsExistPlayer",
    "BTL_EnterPlayer", "BTL_LeavePlayer", "BTL_GetActivePlayer", "_BTL_SetActivePlayer", "BTL_NextActivePlayer",
    "BTL_PrevActivePlayer", "BTL_IsPlayerAlive", "BTL_IsBossAlive", "BTL_GetPlayerLevel", "BTL_GetPlayerBestLevel",
    "BTL_GetPlayerExp", "BTL_SetPlayerLevel", "BTL_SetPlayerExp", "_BTL_SetBogy", "_BTL_IsValetAlive",
    "BTL_IsValetExist", "BTL_IsValetActive", "BTL_GetValetLevel", "BTL_GetValetMinLevel", "_BTL_GetValetMaxLevel",
    "BTL_GetValetExp", "BTL_GetRemainExp", "BTL_GetTenderExp", "BTL_GetValetCount", "BTL_SetValetActive",
    "BTL_SetValetLevel", "BTL_SetValetExp", "BTL_AddValetExp", "BTL_BuildUpValet", "BTL_EraseValet",
    "BTL_ResetActiveValets", "BTL_NormalizeSpoofer", "BTL_OnChangeMP", "BTL_OnInitializedFloor", "BTL_GetYoukon",
    "BTL_GetYoukonLimit", "BTL_SetYoukon", "BTL_AddYoukon", "_BTL_GetValetYoukon", "_BTL_GetValetYoukonLimit",
    "BTL_SetValetYoukon", "BTL_AddValetYoukon", "BTL_ComputeSetYoukonCost", "BTL_ComputeAddYoukonCost",
    "BTL_GetValetYourikiLimit", "BTL_GetValetYouriki", "BTL_SetValetYouriki", "BTL_AddValetYouriki",
    "_BTL_IsActiveYouriki", "BTL_CheckYouriki", "BTL_ActivateYouriki", "BTL_InactivateYouriki",
    "BTL_GetValetYourikiRank", "BTL_GetValetYourikiRankLimit", "BTL_GetValetYourikiRankSkill",
    "BTL_SetValetYourikiRank", "BTL_AddValetYourikiRank", "_BTL_SetShortcut", "BTL_IsDemoMode", "DAT_HasSelectItem",
    "DAT_UnselectItem", "DAT_GetSelectItemID", "DAT_GetSelectItemGroup", "DAT_GetSelectItemIndex",
    "_DAT_GetSelectItemShortName", "_DAT_GetSelectItemLongName", "_DAT_GetSelectItemStaticFlags",
    "DAT_GetSelectItemFlags", "DAT_GetSelectItemType", "_DAT_GetSelectItemStackInit",
    "_DAT_GetSelectItemStackLimit", "DAT_GetSelectItemStack", "DAT_GetSelectItemRot", "DAT_GetSelectItemLevel",
    "DAT_GetSelectItemOwner", "_DAT_GetSelectItemAppendsLimit", "DAT_GetSelectItemAppends",
    "DAT_SetSelectItemStack", "DAT_SetSelectItemRot", "DAT_SetSelectItemLevel", "DAT_SetSelectItemFlags",
    "DAT_SetSelectEquopmentAutoLF", "DAT_EraseItemDungeon", "DAT_LostItem", "_DAT_MakeItem", "DAT_GetItemLimit",
    "DAT_GetStorageLimit", "DAT_SetItemLimit", "DAT_SetStorageLimit", "_DAT_GetItemCount", "DAT_GetStorageCount",
    "DAT_GetDeliveryCount", "DAT_SelectItem", "DAT_SelectStorage", "DAT_SelectDelivery", "DAT_HasItem",
    "DAT_HasStorage", "DAT_HasDelivery", "DAT_FindItem", "DAT_FindStorage", "DAT_FindDelivery", "DAT_CanEraseItem",
    "DAT_EraseItem", "DAT_EraseItem2", "DAT_CanEquip", "DAT_Equip", "DAT_CanUnequip", "DAT_Unequip",
    "DAT_CanAddItem", "DAT_AddItem", "DAT_CanAddStorage", "DAT_AddStorage", "DAT_CanAllStorage", "DAT_AllStorage",
    "DAT_CanAddDelivery", "DAT_AddDelivery", "BTL_IsSacrifice", "BTL_GetReminiscence", "_BTL_CarryReminiscence",
    "_BTL_DropReminiscence", "_BTL_ClearReminiscence", "_BTL_InitFloor", "_BTL_GetStageID", "_BTL_NextFloor",
    "_BTL_GetFloorName", "_BTL_GetFloorNameEx", "BTL_GetDropInfName", "BTL_FindEntryFloorSerial",
    "BTL_FindBossFloorSerial", "_BTL_GetTerrain", "_BTL_GetFloorNo", "_BTL_GetFloorLevel", "BTL_IsAccelHungry",
    "BTL_IsSnowFloor", "BTL_IsRainFloor", "BTL_GetDeadTime", "_BTL_Initialize", "BTL_Initialized", "BTL_HasRestore",
    "BTL_RestoreData", "_BTL_LoadStratum", "_BTL_LoadRawStratum", "BTL_GetRoomSizeX", "BTL_GetRoomSizeZ",
    "_Btl_GetOppositeDir", "BTL_IsStayEnemy", "_BTL_SetPlayer", "BTL_GetPlayerX", "BTL_GetPlayerZ",
    "BTL_GetPlayerDir", "_BTL_AddAnyUnit", "_BTL_AddSelectItem", "_BTL_CarryEnemy", "_BTL_AddInitialEnemy",
    "_BTL_AddInitialRescueEnemy", "_BTL_ZakoKotodamaCanceller", "_BTL_ZakoYoukonCanceller",
    "_BTL_ZakoYourikiCanceller", "_BTL_BossGrabCanceller", "BTL_ReserveZako", "BTL_ReserveMutant",
    "BTL_AddInitialStop", "_BTL_AddInitialTrap", "BTL_AddInitialItem", "BTL_IsFinishAsSoonAsPossible",
    "BTL_FinishAsSoonAsPossible", "BTL_DisableSave", "_BTL_AddRewardItem", "_BTL_AddRescuedItem",
    "_BTL_PopupKotodama", "_BTL_PopupYoukon", "_BTL_LookPlayer", "_BTL_LookBoss", "BTL_PreLoad",
    "BTL_GetEnemyCount", "BTL_GetCurseRate", "BTL_SetCurseRate", "BTL_GetMutantRate", "BTL_SetMutantRate",
    "BTL_GetMutantLevel", "BTL_SetMutantLevel", "BTL_GetDebugCameraAtX", "BTL_GetDebugCameraAtY",
    "BTL_GetDebugCameraAtZ", "BTL_SetDebugCameraAt", "BTL_IsVisible", "BTL_SetVisible", "BTL_IsActive",
    "_BTL_SetActive", "_BTL_Run", "BTL_GetLatestResult", "BTL_GetLatestValue", "BTL_GetLatestFlags",
    "BTL_SetLatestResult", "BTL_SetLatestValue", "BTL_SetLatestFlags", "_BTL_ReserveWinEvent", "_BTL_Release",
    "BTL_IsOperationGuide", "_BTL_SetOperationGuide", "_BTL_GetInputKeyText", "BTL_AddedSummons",
    "BTL_IsStopTheWorld", "_BTL_StoreMusicNo", "BTL_RequestRescue", "BTL_GetRescueID", "BTL_RescueIDtoEnemyRace",
    "BTL_CanRescue", "BTL_SucceedRescue", "BTL_IsSucceedRescue", "BTL_CollectRescue", "RequestGameServer",
};

// The battle and camp family in its registration order.
const char* const kFamilyOrder[] = {
    "BTL_GetZakoLevel", "_DAT_Camp", "BTL_GetValets", "BTL_GetBuildUpCost", "BTL_ResetDisableZako",
    "BTL_AddInitialStopSp", "BTL_AddValet", "BTL_GetCannotImportItems", "_BTL_GetDungeonReminiscences",
    "_BTL_GetReminiscenceNumbers", "BTL_TrySetValetYourikiRank", "BTL_TryAddValetYourikiRank",
};

// Splits the table in one pass into function names and, for the remaining entries, the name of the
// entry just before them. A moved, added or missing entry of either sort therefore changes one of
// the two lists.
TEST(BindingTable, HoldsEveryNameOnceInOrderWithTheOtherEntriesAtTheirPlaces) {
  size_t count = 0;
  const script_binding_t* table = ScriptBindingTable(&count);
  std::vector<std::string> functions;
  std::vector<std::string> before_markers;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].kind == script_binding_t::FUNCTION) {
      functions.push_back(table[i].name);
    } else {
      // An entry that is no function is located by its predecessor, so it must not come first:
      // table[i - 1] would lie before the array.
      ASSERT_GT(i, 0u);
      before_markers.push_back(table[i - 1].name);
    }
  }
  EXPECT_EQ(functions, std::vector<std::string>(std::begin(kRegistrationOrder), std::end(kRegistrationOrder)));
  // Comparing the lists would not notice a name repeated in both the table and the written list.
  // The set collapses repeats, so its size falls below 453 in that case. Adding a binding means
  // raising this number as well as extending the list.
  EXPECT_EQ(std::set<std::string>(functions.begin(), functions.end()).size(), 453u) << "a name twice";
  // Three entries are not functions, and they follow these functions directly. Two of them side by
  // side would put a non-function's name in this list.
  EXPECT_EQ(before_markers, (std::vector<std::string>{"GetTimer", "_GetMarrowen", "EFFTEST_Begin"}));
  EXPECT_EQ(table[0].kind, script_binding_t::FUNCTION);
  EXPECT_EQ(table[count - 1].kind, script_binding_t::FUNCTION);
}

// The comparison works both ways: a function without a body must be listed as pending, and a
// pending one that gains its body fails here until it is taken off that list. Named bindings have
// no such exception.
TEST(BindingTable, EveryEntryAndEveryNamedBindingHasABodyButThosePending) {
  size_t count = 0;
  const script_binding_t* table = ScriptBindingTable(&count);
  for (size_t i = 0; i < count; ++i) {
    // Entries of the other kinds are skipped, as the rule about bodies concerns functions.
    if (table[i].kind != script_binding_t::FUNCTION) continue;
    const bool pending = binding_test::kPendingScriptFunctions.count(table[i].name) != 0;
    EXPECT_EQ(table[i].body == nullptr, pending) << table[i].name;
  }
  for (const named_binding_t& binding : NamedBindings()) EXPECT_NE(binding.body, nullptr) << binding.name;
}

// Samples the kinds of thing registration leaves in the global table: functions, class tables,
// numeric constants and the utilities. QuietNaN is recognised by being unequal to itself, since no
// ordinary number is.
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
  // A name that no binding supplies must still store and read back like any Lua global.
  Run("plain_global = 4");
  EXPECT_EQ(Eval("plain_global"), "4");
}

// In these texts '[no object]' stands for an absent argument. As the found type it means too few
// were given; as the expected type, too many. An explicit nil is not the same as absence:
// InitGlobalVar(nil) fails for having one argument too many, and SetVar('a', nil) reports 'nil'
// and not '[no object]'. A registered class table is reported with its class name instead of plain
// 'table'.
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

// A variable is eight bytes that can be read as one double or as two 32-bit integers. SetVarF('f',
// 0.5) stores the double 0x3FE0000000000000, so GetVar, which reads the first half, gives 0, and
// _GetVarB2nd gives 0x3FE00000, that is 1071644672. In the same way GetVar('p') gives the 3 of the
// pair 3, 4.
TEST_F(ScriptBindings, VariableBindingsReadAndWriteTheirViews) {
  // Integer setters cut toward zero, so 2.9 becomes 2 and -2.9 becomes -2, and a numeric string
  // such as '12' is taken as its number. The variable z is given 0 on purpose, to tell a stored
  // zero from a missing variable.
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
  // The nil and number rows show that the name check is looser than its error text suggests: both
  // pass as names, and the read gives 0.
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  // Asked after GetVar('never') has run, so it shows that reading a missing variable does not
  // create it.
  EXPECT_FALSE(HasScriptVar("never"));
  Run("EraseVar('z') EraseVar('absent')");
  EXPECT_EQ(Eval("HasVar('z')"), "false");
  // An erased variable reads 0, just as z did while it existed, so HasVar is what tells the two
  // apart.
  EXPECT_EQ(Eval("GetVar('z')"), "0");
}

// The same name is used in both stores, so a mix-up would show as a wrong number: 1 in the script
// variables, 7.8 cut to 7 in the global ones.
TEST_F(ScriptBindings, GlobalVariablesAreASeparateStore) {
  Run("SetVar('x', 1) SetGlobalVar('x', 7.8)");
  EXPECT_EQ(Eval("GetGlobalVar('x')"), "7");
  EXPECT_EQ(Eval("GetVar('x')"), "1");
  EXPECT_EQ(Eval("HasGlobalVar('x')"), "true");
  // Emptying the script variables leaves the globals alone; InitGlobalVar below is what empties
  // those.
  ClearScriptVars();  // a load or reset of the script variables
  EXPECT_EQ(Eval("GetGlobalVar('x')"), "7");
  Run("InitGlobalVar()");
  EXPECT_EQ(Eval("GetGlobalVar('x')"), "0");
  // Comes after the read on purpose: GetGlobalVar gave 0 for the missing name without creating it.
  EXPECT_EQ(Eval("HasGlobalVar('x')"), "false");
}

// Three calls add one name: SystemFlag is expected to be in the list already, and the second call
// with the new name changes nothing. The new name goes to the end of the list.
TEST_F(ScriptBindings, MemoryVariableNamesAreAddedOnce) {
  // The names last as long as the program: a name of this run's own, so a repeated run adds one too.
  static int runs = 0;
  const std::string extra = "Extra" + std::to_string(++runs);
  const size_t before = GlobalVarNames().size();
  Run("_AddMemoryVerName('SystemFlag') _AddMemoryVerName('" + extra + "') _AddMemoryVerName('" + extra + "')");
  EXPECT_EQ(GlobalVarNames().size(), before + 1);
  EXPECT_EQ(GlobalVarNames().back(), extra);
}

// A script that ran successfully is remembered, so a second _include answers true without running
// it again. A failed one is not remembered, which lets a corrected script run on the next call.
TEST_F(ScriptBindings, IncludeRunsAScriptOnceAndReportsFailures) {
  WriteScript("counted", "included_runs = (included_runs or 0) + 1");
  WriteScript("faulty", "error('no')");
  EXPECT_EQ(Eval("_include('counted')"), "true");
  EXPECT_EQ(Eval("_include('counted')"), "true");
  // The script adds 1 on each run, so 1 after two successful includes shows that the second did
  // not run it.
  EXPECT_EQ(Eval("included_runs"), "1");
  // Empties the log so that the message found next can only come from the include of the absent
  // script.
  ClearLog();
  EXPECT_EQ(Eval("_include('absent')"), "false");
  EXPECT_NE(LogText().find("error: LoadScript: script is not found. "), std::string::npos);
  EXPECT_EQ(Eval("_include('faulty')"), "false");
  WriteScript("faulty", "fixed = true");
  // True here means that the earlier failure was not kept as the answer for this name.
  EXPECT_EQ(Eval("_include('faulty')"), "true");
}

TEST_F(ScriptBindings, IconRecordFieldsTakeNumbersTruncated) {
  lua_State* L = State();
  // Lua takes over the new record and deletes it on collection, so the test must not delete it
  // too.
  tolua_pushusertype_and_takeownership(L, new USERICONINF(), "USERICONINF");
  lua_setglobal(L, "icon");
  // 16 is the value the record has on construction, before a script writes to it.
  EXPECT_EQ(Eval("icon.div_x"), "16");
  // Fractions are cut toward zero, as with the script variables: 3.7 gives 3 and -2.5 gives -2.
  Run("icon.div_x = 3.7 icon.size = -2.5");
  EXPECT_EQ(Eval("icon.div_x"), "3");
  EXPECT_EQ(Eval("icon.size"), "-2");
  // A wrong type raises an error with its own wording for field assignment, which names the value
  // and not an argument number.
  const std::string error = Run("icon.div_y = 'x'");
  EXPECT_NE(error.find("invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"),
            std::string::npos)
      << error;
  // Clearing the global drops the last reference from the script, and the forced collection then
  // runs the deletion inside the test.
  Run("icon = nil collectgarbage()");  // the collector deletes the record (the sanitizer checks)
}

// The start-up script records what it sees at its top level, and every global set by field
// assignment from then on, in order.
constexpr const char* kRecordingGlobalScript =
    "top_argc = type(_argc)\n"
    "top_getvar = type(GetVar)\n"
    "assigned = {}\n"
    "setmetatable(_G, {__newindex = function(t, k, v) assigned[#assigned + 1] = k rawset(t, k, v) end})\n";

// Has no set-up of its own, because its tests choose the start-up script and so must start the
// bindings themselves.
class ScriptRegistration : public binding_test::BindingTest<script_test::ScriptHostTest> {};

// The script notes both types while its top level runs. GetVar is there already, since the table
// is registered before it; _argc is still nil, since the utilities come after it. A start-up
// script can therefore call table bindings at its top level, but not the utilities.
TEST_F(ScriptRegistration, TheStartUpScriptRunsBeforeTheUtilitiesAndAfterTheTable) {
  StartWithBindings(kRecordingGlobalScript);
  EXPECT_EQ(Eval("top_argc"), "nil");
  EXPECT_EQ(Eval("top_getvar"), "function");
}

// Asks the live Lua state instead of the table, so it also covers functions that reach the globals
// by another way. A pending name must be absent altogether, not present as an empty function.
TEST_F(ScriptRegistration, EveryScriptFunctionHasItsBodyButThosePending) {
  StartWithBindings();
  for (const char* name : binding_test::kScriptFunctionNames) {
    const bool pending = binding_test::kPendingScriptFunctions.count(name) != 0;
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), pending ? "nil" : "function") << name;
  }
}

// The recording script hooks __newindex on the global table, which Lua calls for keys not yet
// present. The table's functions are set before the hook exists and so do not appear; what is
// recorded is the utilities, then one extra key, then the battle family.
TEST_F(ScriptRegistration, TheUtilitiesComeEveryStartAndTheBattleFamilyOncePerStateInItsOrder) {
  StartWithBindings(kRecordingGlobalScript);
  std::string expected;
  for (const char* utility : {"_find_file", "_find_dir", "_input_text", "_inputed_text", "_argc", "_argv", "_reduce",
                              "_nil_coalescing", "_remove_no_print_char", "IsFinite", "IsInfinite", "IsNaN"}) {
    expected += std::string(utility) + ",";
  }
  // The colons keep a script from writing this key as a plain global name. Its place in the order,
  // between the utilities and the family, is part of what is checked.
  expected += "_velkor::bind_to_global_for_lua,";
  for (const char* name : kFamilyOrder) expected += std::string(name) + ",";
  // table.concat puts commas between items but none at the end, so one is added to match the
  // expected text, where a comma follows each name.
  EXPECT_EQ(Eval("table.concat(assigned, ',') .. ','"), expected);

  // A second start on the same state sets the utilities again and leaves the family alone.
  Run("assigned = {} rawset(_G, '_argc', nil) rawset(_G, 'BTL_AddValet', nil) "
      "BTL_AddValet = 'replaced' _argc = 'replaced' assigned = {}");
  // Both names hold the string 'replaced' at this point, so the second start shows its effect on
  // each: _argc becomes a function again, while BTL_AddValet keeps the script's value. A script's
  // replacement of a family function thus survives a further start on the same state, and a
  // replaced utility does not.
  ASSERT_TRUE(bind_to_global_for_lua());
  EXPECT_EQ(Eval("type(_argc)"), "function");
  EXPECT_EQ(Eval("BTL_AddValet"), "replaced");
}

}  // namespace
