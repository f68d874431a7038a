// The sample scene "scene01" played through the "Script" process from its first frame to its
// return, with the reader's input scripted: pages advanced by Enter, a click and the wheel,
// the choice and the link decided, the message box closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "battle/core/system.h"
#include "bindings/named_bindings.h"
#include "bindings/register_script_bindings.h"
#include "data/sections/game_data_reset.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/win/window_object.h"
#include "device/sprite/scene_layers.h"
#include "device/sprite/sprite.h"
#include "effect/effect_list.h"
#include "effect/scene/scene_mgr.h"
#include "interface/hud/operation_guide.h"
#include "menu2/callback_menu.h"
#include "scene/process/process_stack.h"
#include "script/choices/choice_replay.h"
#include "script/choices/links.h"
#include "script/choices/scenario_hold_state.h"
#include "script/choices/select_menu.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "script/message/message_log.h"
#include "script/message/text_runs.h"
#include "script/message_window/page_wait_state.h"
#include "script/save_thumbnail.h"
#include "script/script_stack.h"
#include "tests/bindings/camp_closer.h"
#include "tests/bindings/sample_battle.h"
#include "tests/script/script_process_fixture.h"
#include "vlib/files/resource_names.h"

namespace {

class Scene01Sample : public script_test::ScriptProcessTest {
 protected:
  void SetUp() override {
    ScriptProcessTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateDevice());
    std::ifstream in(MARROWEN_SAMPLE_DIR "/script/scene01.scb", std::ios::binary);
    WriteScript("scene01", std::string((std::istreambuf_iterator<char>(in)), {}));
    std::filesystem::copy(MARROWEN_SAMPLE_ART_DIR, program_.path(), std::filesystem::copy_options::recursive);
    // The scene ends with the sample battle, which reads the sample's tables.
    std::ifstream battle(MARROWEN_SAMPLE_DIR "/script/battle01.scb", std::ios::binary);
    WriteScript("battle01", std::string((std::istreambuf_iterator<char>(battle)), {}));
    std::filesystem::copy(MARROWEN_SAMPLE_TABLES, program_.path() / "data", std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ResetGameData();  // tables an earlier test read from its own folder are read again from this one
    script_host_links_t links;
    links.register_bindings = [](lua_State* state) { RegisterScriptBindings(state); };
    links.register_named_bindings = RegisterNamedBindings;
    links.event_callback = OnScriptEvent;
    SetScriptHostLinks(links);
    InitScript();
    sample_battle::Install();
  }
  void TearDown() override {
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    for (CMenu* menu : menus) delete menu;
    ResetChoiceMenus();
    ResetLinks();
    ChoiceRecord.clear();
    SceneLayerList().clear();
    ClearScriptVars();
    ScriptProcessTest::TearDown();
    sample_battle::Uninstall();
    velkor::battle::battle_process().run_started = saved_run_started_;
    ResetGameData();  // the sample's tables were read
    ReleaseSaveThumbnail();  // its render target goes with the device
    efEffect::ClearEffects();  // the fireflies' texture goes with the device
    if (g_D3DApplication) {
      DestroyD3DApplication(g_D3DApplication);
      g_D3DApplication = nullptr;
    }
    if (sdl_) SDL_DestroyWindow(sdl_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A hidden window with a windowed device at the game's size, so that sprites, pictures and
  // the message windows' text textures exist.
  void CreateDevice() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    sdl_ = SDL_CreateWindow("scene01", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    window_.sdl = sdl_;
    ASSERT_TRUE(CreateDirect3D(false));
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 1280;
    params.BackBufferHeight = 720;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, &window_), D3D_OK);
  }

  SDL_Window* sdl_ = nullptr;
  platform::win::Window window_;
  // The sample battle's first run marks the program's battles as started.
  const std::uint8_t saved_run_started_ = velkor::battle::battle_process().run_started;

  static bool ScriptProcessLeft() {
    for (CProcess* p : ProcessStack()) {
      if (p->is_named("Script")) return true;
    }
    return false;
  }

  // The frame driver's order: sprites advance, the top process updates and draws.
  void PlayFrame() {
    AdvanceAllSprites(1.0 / 60);
    IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
    device->BeginScene();
    Frame();
    if (CProcess* top = GetTopProcess()) top->draw();
    device->EndScene();
  }
};

TEST_F(Scene01Sample, PlaysPageByPageWaitingForTheReaderToItsEnd) {
  ASSERT_TRUE(ExecScript(GetResourcePathA(6, "scene01"), "top"));
  int inputs = 0, reveals = 0, choices = 0, links = 0, boxes = 0, camp_frames = 0;
  sample_battle::player_t battle_player;
  bool night_room = false;
  size_t fireflies = 0;
  bool fireflies_at_choice = false;
  bool guide_over_its_page = false, guide_in_battle = false;
  for (int frame = 0; frame < 4000 && ScriptProcessLeft(); ++frame) {
    PlayFrame();
    if (battle_player.Step()) {
      guide_in_battle = guide_in_battle || velkor::Interface::is_operation_guide_shown();
      continue;
    }
    if (binding_test::CancelCamp()) {
      ++camp_frames;
      continue;
    }
    if (CMenu* menu = CMenu::Current(); menu && CMenu::IsListed(menu)) {
      if (dynamic_cast<CSelectMenu*>(menu)) {
        ++choices;
        fireflies_at_choice = efEffect::CSceneMgr::Existing() != nullptr;
        menu->Notify(1, 0);  // the first answer
      } else {
        ++boxes;
        menu->Notify(10, 1);  // the box's close
      }
      continue;
    }
    if (g_Links.mode != 0 && HoldCount == 1) {
      ++links;
      DecideLink(1);  // the window
      continue;
    }
    if (g_PageWait.PageWait == 0) continue;
    // The maid's second page lies over the table of the battle's controls; advancing it hides the table.
    if (g_PageWait.page_counter == 3) guide_over_its_page = velkor::Interface::is_operation_guide_shown();
    // The save point after the choice starts the count again: the night page is its second.
    if (g_PageWait.page_counter == 2) night_room = FindLayerPlane("BG") != nullptr;
    // The second page before the choice shows the fireflies; the choice releases them.
    if (choices == 0 && g_PageWait.page_counter == 2 && efEffect::IsSceneVisible()) {
      fireflies = efEffect::CSceneMgr::Existing()->AliveParticles();
    }
    // The page waits for the reader: another frame does not end it.
    const uint32_t page = g_PageWait.page_counter;
    PlayFrame();
    ASSERT_EQ(g_PageWait.PageWait, 1) << "page " << page;
    ASSERT_EQ(g_PageWait.page_counter, page);
    const bool revealing = !AreTextRunsShown();
    switch (inputs++ % 3) {
      case 0: Tap(0x0D); break;
      case 1: Click(0); break;
      default:
        Wheel(-120);
        PlayFrame();
        PlayFrame();  // a wheel advance on a revealing page ends it on the next frame
        break;
    }
    if (revealing && g_PageWait.page_counter == page && g_PageWait.PageWait == 1) ++reveals;
  }
  EXPECT_FALSE(ScriptProcessLeft());
  EXPECT_EQ(GetScriptStackFile(0), nullptr);
  EXPECT_EQ(g_PageWait.page_counter, 4u);
  EXPECT_GE(inputs, 4);
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(links, 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_GT(camp_frames, 0);
  EXPECT_TRUE(night_room);
  EXPECT_GT(fireflies, 0u);
  EXPECT_FALSE(fireflies_at_choice);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  EXPECT_EQ(GetScriptVar("Code"), 2);
  EXPECT_EQ(HoldCount, 0);
  EXPECT_GE(reveals, 1);  // an input on a revealing page showed it whole first
  EXPECT_TRUE(guide_over_its_page);
  EXPECT_FALSE(guide_in_battle) << "the table of controls no longer covers the battle";
  // The backlog holds the five pages by their speakers (the maid's second over the table of the
  // battle's controls), the choice and the box; the delivery box's
  // notice after them is the scene's last text and stays the window's current entry.
  std::string names;
  for (const CMessageEntry& entry : GetMessageWindow().log) names += entry.name + "|";
  EXPECT_EQ(names, "ヴェルタ|ヴェルタ|選択|ヴェルタ||侍女|侍女|");
  EXPECT_EQ(GetMessageWindow().current.name, "侍女");
  // After the last page the sample battle was set up on the sample's first floor with the player
  // and two companions (the enemies' serials follow theirs), the exit and the snare; three units
  // of the deeper floors and the two showcase casters stand somewhere on the floor (placed, not
  // refused: serial 0x2000....). It waited for
  // the player's command; a youkon point gathered there ran the script's "youkon" label; the
  // player walked onto the exit, which ended the battle with result 4 and the exit's value. The
  // script built the next floor, released the battle and the scene went on.
  EXPECT_EQ(battle_player.exits, 1);
  const std::string log = LogText();
  for (const char* line :
       {"battle01: BTL_AddValet(21) -> 21, false", "battle01: BTL_SetValetActive(21) -> true",
        "battle01: _BTL_InitFloor(1001) -> 0x25000001",
        "battle01: _BTL_GetFloorNameEx(1001) -> Sample Cave 1F",
        "battle01: BTL_GetDropInfName -> droppedinf_nml_dungeon_t+droppedinf_normal_t",
        "battle01: _BTL_LoadStratum -> true",
        "battle01: _BTL_SetPlayer -> true", "battle01: _BTL_AddAnyUnit(Cave Bat) -> 0x20000006",
        // The two casters stand on their own cells beside the player's start.
        "battle01: _BTL_AddAnyUnit(Alchemist Imp) -> 0x2000000", "battle01: _BTL_AddAnyUnit(Frost Sage) -> 0x2000000",
        "battle01: _BTL_Run -> true", "battle01: youkon BtlArg0 = 0, BtlArg1 = 1",
        // As the battle starts the script asks about the floor, the enemies and the player.
        "battle01: _BTL_GetFloorNo(1001) -> 1", "battle01: _BTL_GetFloorLevel(1001) -> 1",
        "battle01: BTL_FindBossFloorSerial(1001) -> 0", "battle01: BTL_GetEnemyCount -> 15",
        "battle01: _BTL_AddAnyUnit(Stone Boar) -> 0x2000", "battle01: _BTL_AddAnyUnit(Watchful Bat) -> 0x2000",
        "battle01: _BTL_AddAnyUnit(Warden of the Deep) -> 0x2000",
        "battle01: _BTL_AddAnyUnit(Storm Witch) -> 0x2000", "battle01: _BTL_AddAnyUnit(Magma Heart) -> 0x2000",
        // The sentry rat takes its post beyond the start room's west doorway.
        "battle01: _BTL_AddAnyUnit(Sentry Rat) -> 0x2000",
        // The player wears the bag's sword, and a second snare lies on the way south, placed
        // after the sentry.
        "battle01: DAT_CanEquip(10) -> 0", "battle01: DAT_Equip(10) -> true",
        "battle01: _BTL_AddAnyUnit(Spike Snare) -> 0x2000003b",
        "battle01: BTL_GetPlayerX, Z, Dir -> 47, 15, 2",
        "no message box can be opened yet for \"Go on to the next floor?\" \"The way leads deeper.\"",
        "battle01: BTL_GetLatestResult -> 4", "battle01: BTL_GetLatestValue -> 0x80000001",
        "battle01: _BTL_NextFloor -> true", "battle01: _BTL_Release -> done",
        "scene01: _DAT_Camp(7) -> true",
        "scene01: _DAT_Camp(1) Result = 0", "scene01: _DAT_Camp(2) Result = 0",
        // Twelve things go into the bag for the battle, which is then full.
        "scene01: battle bag: 12 added, 12 of 12",
        // The camp page after the battle: a companion built up for one level keeps its level,
        // a made item lands in the bag, and the storage opens.
        "scene01: camp page: BTL_GetValets() -> {20, 21}", "scene01: camp page: BTL_BuildUpValet(20, 1) -> 1",
        "scene01: camp page: BTL_GetValetLevel(20) -> 5",
        "scene01: camp page: BTL_TrySetValetYourikiRank(20, 1) -> 0, 1, 10, 100",
        "scene01: camp page: DAT_AddItem() -> true, group 1, stack 2", "scene01: camp page: _DAT_Camp(4) -> true",
        // Then the tools, food and a sword to appraise go into the bag, a potion and a shield into
        // the storage, a ring and potions into the delivery box; the refinery, the point shop
        // and the delivery box open and close.
        "scene01: stock: bag true true true true true, storage true true, delivery true true",
        "scene01: _DAT_Camp(3) Result = 0", "scene01: _DAT_Camp(6) Result = 0", "scene01: _DAT_Camp(5) -> true",
        "scene01: 戦闘から戻りました。"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(log.find("battle01: _BTL_Run -> false"), log.rfind("battle01: _BTL_Run -> false")) << "released once";
  // The floor was filled from the sample's tables before the run: the enemies, stops, traps
  // and items the floor counts, a boss's reward with its youkon, and the weighted stops; the
  // save inside the called battle is refused as every nested save is.
  for (const char* line : {"battle01: _BTL_AddInitialEnemy -> true", "battle01: BTL_AddInitialStop -> true",
                           "battle01: _BTL_AddInitialTrap -> true", "battle01: BTL_AddInitialItem -> true",
                           "battle01: _BTL_AddRewardItem -> -3", "battle01: BTL_AddInitialStopSp -> done",
                           "Save: warning. save nest(2) \"battle01\" [top]"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
