// The sample's title screen played through its own scripts and data: the start script builds
// the title, the gallery stays locked until the scene has shown its pictures (and the seen
// names reach the flag file), a seen picture opens from the pop-up, and the staff roll runs to
// its end and gives the title back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "bindings/named_bindings.h"
#include "bindings/register_script_bindings.h"
#include "data/items/item_list.h"
#include "data/items/storage_settings.h"
#include "data/sections/game_data_block.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_in_progress.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "device/graphics/resources/d3d_texture.h"
#include "menu2/callback_menu.h"
#include "platform/win/cursor.h"
#include "platform/win/messages.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/folders.h"
#include "save/format/save_body.h"
#include "save/import_buffer.h"
#include "save/import_source.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_menu_kinds.h"
#include "save/save_engine.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "script/choices/links.h"
#include "script/choices/select_menu.h"
#include "script/message_window/page_wait_state.h"
#include "script/process/scenario_wait_state.h"
#include "script/script_process.h"
#include "script/script_stack.h"
#include "script/title/staff_roll.h"
#include "script/title/title_cursor.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "save/menus/import_menu.h"
#include "script/title/title_popup.h"
#include "script/title/title_process.h"
#include "tests/bindings/camp_closer.h"
#include "tests/script/script_test_host.h"
#include "tests/support/fld_file.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/files/resource_names.h"

namespace {

namespace win = platform::win;

D3DTexture* FakeImage(const std::string&) {
  auto* texture = new D3DTexture();
  texture->imageWidth = texture->texWidth = 1280;
  texture->imageHeight = texture->texHeight = 720;
  return texture;
}

class TitleSample : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    for (const char* name : {"start", "title", "scene01", "battle01", "room01", "room02"}) {
      std::ifstream in(std::string(MARROWEN_SAMPLE_DIR "/script/") + name + ".scb", std::ios::binary);
      WriteScript(name, std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    // The sample's _global answers the variable reset of a new game, as here.
    WriteScript("_global", "function initialized(reset_game_data) end\nfunction init() _AddMemoryVerName('ClearCount') end");
    std::filesystem::create_directories(program_.path() / "data");
    for (const char* name : {"title_key", "title_names", "title_balloon", "title_items", "title_anim", "staffroll"}) {
      std::filesystem::copy_file(std::string(MARROWEN_SAMPLE_TABLES "/") + name + ".dat",
                                 program_.path() / "data" / (std::string(name) + ".dat"));
    }
    std::filesystem::remove_all(SaveFile(0).parent_path());
    velkor::save::ResetSaveEngine();
    velkor::save::RefreshSlotInfoCache(true);
    SetTitleImageLoader(FakeImage);
    ResetTitleFlags();
    TitleInputLock = 0;
    script_host_links_t links;
    links.register_bindings = [](lua_State* state) { RegisterScriptBindings(state); };
    links.register_named_bindings = RegisterNamedBindings;
    links.event_callback = OnScriptEvent;
    SetScriptHostLinks(links);
    InitScript();
  }
  void TearDown() override {
    std::filesystem::remove_all(SaveFile(0).parent_path());
    velkor::save::ResetSaveEngine();
    PutTheImportBack();
    CloseTitlePopup();
    velkor::save::CloseAllToplevelMenus();
    ReleaseScript();
    auto& stack = ProcessStack();
    while (!stack.empty()) stack.back()->Release();
    SetTitleImageLoader(nullptr);
    ResetTitleFlags();
    ScriptHostTest::TearDown();
    velkor::battle::battle_process().run_started = saved_run_started_;
  }

  // One frame as the frame driver runs it: the top process is updated (again with no time
  // while the top changes), then drawn.
  void Frame(double dt = 1.0 / 60.0) {
    for (int again = 0; again < 8; ++again) {
      CProcess* top = GetTopProcess();
      if (!top) return;
      if (top->active) top->update(again == 0 ? dt : 0.0);
      if (GetTopProcess() == top) break;
    }
    if (CProcess* top = GetTopProcess(); top && top->visible) top->draw();
    TitleInputLock = 0;  // no button is held in these tests
  }
  void Frames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) Frame(dt);
  }

  void Click(int32_t x, int32_t y) {
    win::SetCursorPos(x, y);
    ASSERT_NE(TitleProcess, nullptr);
    TitleProcess->hook(nullptr, win::WM_LBUTTONDOWN, 0, 0);
    TitleProcess->hook(nullptr, win::WM_LBUTTONUP, 0, 0);
  }

  // The reader of the scene: every page ended, the choice and the link take their first
  // answer, the message box, the camp and the shop close; until the title is back on top.
  void PlaySceneThrough() {
    for (int frame = 0; frame < 4000 && !TitleOnTopAndAwake(); ++frame) {
      Frame();
      if (binding_test::CancelCamp()) continue;
      if (CMenu* menu = CMenu::Current(); menu && CMenu::IsListed(menu)) {
        menu->Notify(dynamic_cast<CSelectMenu*>(menu) ? 1 : 10, dynamic_cast<CSelectMenu*>(menu) ? 0 : 1);
      } else if (g_Links.mode != 0) {
        DecideLink(0);
      } else if (g_PageWait.PageWait != 0) {
        EndWaitingPage();
      }
    }
  }

  static std::filesystem::path SaveFile(int slot) {
    std::string native = platform::codepage::wide_to_file_name(velkor::save::GetSaveFilePath(1, slot, nullptr));
    for (char& c : native) c = c == '\\' ? '/' : c;
    return native;
  }

  // What an import leaves behind: the earlier title's folder, the found folders, the queue and
  // buffer, the import root, the item records and the storage settings of the test, and the
  // earlier game loaded over this one.
  void PutTheImportBack() {
    std::filesystem::remove_all(EarlierTitleFolder());
    velkor::save::ForgetFoundSaveFolders();
    velkor::save::ResetImportQueue();
    velkor::save::CurrentImportSource() = {};
    velkor::save::ImportBuffer() = {};
    SetUserSubfolder2(L"");
    velkor::data::forget_storage_settings();
    velkor::fld_table<velkor::info::unitinf_t>().unload();
    ResetGameData();
    velkor::data::set_game_in_progress(saved_in_progress_);
    g_SavePoint.keep_screen = saved_keep_screen_;
  }
  // The title's "引き継ぎ" button; the import menu it opens.
  std::shared_ptr<velkor::save::direct_import_menu_t> PressImport() {
    Click(600, 674);
    Frames(3);
    if (velkor::save::toplevel_stack().empty()) return nullptr;
    return std::dynamic_pointer_cast<velkor::save::direct_import_menu_t>(velkor::save::toplevel_stack().back());
  }
  static std::filesystem::path EarlierTitleFolder() {
    return std::filesystem::path(platform::fs::documents_folder()) / "Ostrelan" / "pellarin_1";
  }

  // The scene's sample battle marks the program's battles as started.
  const std::uint8_t saved_run_started_ = velkor::battle::battle_process().run_started;
  const bool saved_in_progress_ = velkor::data::game_in_progress();
  const bool saved_keep_screen_ = g_SavePoint.keep_screen;

  bool TitleOnTopAndAwake() const {
    return TitleProcess && GetTopProcess() == TitleProcess && TitleProcess->active && TitleProcess->visible;
  }
};

TEST_F(TitleSample, TheStartScriptOpensTheTitleAndItsEntriesLeadOnAndBack) {
  ASSERT_TRUE(ExecScript(GetResourcePathA(6, "start"), "top"));
  Frames(2);
  ASSERT_TRUE(TitleOnTopAndAwake());
  ASSERT_NE(TitleItemsState, nullptr);
  EXPECT_EQ(TitleItemsState->items.size(), 6u);
  EXPECT_EQ(TitleItemsState->cursor.cells.size(), 5u);
  EXPECT_EQ(TitleBalloonTexts.size(), 4u);
  EXPECT_EQ(TitleFlagBytes, (std::vector<uint8_t>{1, 1, 1, 0}));

  // The gallery before the scene: both pictures are grey.
  Click(600, 500);
  EXPECT_EQ(GetScriptVar("Result"), 1);
  Frames(2);
  ASSERT_TRUE(IsTitlePopupOpen());
  EXPECT_EQ(GetTitlePopup().menu->GetItem(0)->colour, 0xFF808080u);
  EXPECT_EQ(TitlePopupCallback(GetTitlePopup().menu, 2, 0, 0), 1);  // cancel
  EXPECT_TRUE(TitleOnTopAndAwake());

  // "はじめから": the scene waits for its reader, shows both pictures and comes back to the title.
  Click(600, 402);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  Frames(5);
  EXPECT_FALSE(TitleOnTopAndAwake());
  PlaySceneThrough();
  ASSERT_TRUE(TitleOnTopAndAwake());
  // The scene's bindings tour wrote its answers through the debug output.
  EXPECT_NE(LogText().find("tour: _EncodeBase64 = bWFycm93ZW4="), std::string::npos);
  EXPECT_NE(LogText().find("tour: _GetSystemFlag(22) = "), std::string::npos);
  EXPECT_EQ(TitleFlagBytes[3], 3);
  EXPECT_TRUE(Title::FindFlag("room02"));

  // The seen names are in the flag file: a new run finds them again.
  TitleFlagBytes.assign(4, 0);
  ASSERT_TRUE(LoadTitleFlagData(950));
  EXPECT_EQ(TitleFlagBytes[3], 3);

  // The gallery now opens; the second picture plays its script and the title comes back.
  Click(600, 500);
  Frames(2);
  ASSERT_TRUE(IsTitlePopupOpen());
  EXPECT_EQ(GetTitlePopup().menu->GetItem(1)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(TitlePopupCallback(GetTitlePopup().menu, 1, 1, 0), 1);
  Frames(3);
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_STREQ(GetScriptStackFile(0), "room02");
  Frames(100);
  EXPECT_TRUE(TitleOnTopAndAwake());

  // The staff roll: with no music it follows real time and ends after its 22 seconds.
  Click(600, 538);
  Frames(3);
  ASSERT_NE(StaffProcess, nullptr);
  EXPECT_EQ(GetTopProcess(), StaffProcess);
  ASSERT_EQ(StaffRolls.size(), 1u);
  EXPECT_DOUBLE_EQ(StaffRolls.front()->end_time, 22000.0);
  Frames(60, 0.5);
  EXPECT_EQ(StaffProcess, nullptr);
  EXPECT_TRUE(TitleOnTopAndAwake());
  EXPECT_EQ(GetScriptVar("ClearCount"), 1);

  // "引き継ぎ": without the earlier title's saves the import menu says so; cancelled, "Result" is -1.
  std::shared_ptr<velkor::save::direct_import_menu_t> import_menu = PressImport();
  ASSERT_NE(import_menu, nullptr);
  EXPECT_EQ(import_menu->prompt, "『ペラリン』のセーブデータが見つかりません。");
  import_menu->on_slot_chosen(-1);
  import_menu.reset();
  Frames(3);
  EXPECT_EQ(GetScriptVar("Result"), -1);
  EXPECT_TRUE(TitleOnTopAndAwake());

  // The scene saved at its start and after the choice: "つづきから" opens the load menu, whose
  // newest automatic save resumes the scene there.
  EXPECT_TRUE(std::filesystem::exists(SaveFile(100)));
  ASSERT_TRUE(std::filesystem::exists(SaveFile(101)));
  Click(600, 606);
  Frames(3);
  auto menu = velkor::save::toplevel_stack().empty()
                  ? nullptr
                  : std::dynamic_pointer_cast<velkor::save::load_menu_t>(velkor::save::toplevel_stack().back());
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->from_system_menu);
  menu->show_page(10);
  EXPECT_EQ(menu->newest_auto_slot, 101);
  menu->on_slot_chosen(101);
  menu.reset();
  // The start-up's scenario reset closes the script's load menu; here the test does.
  velkor::save::CloseAllToplevelMenus();
  Frames(3);
  EXPECT_STREQ(GetScriptStackFile(0), "scene01");
  EXPECT_STREQ(GetScriptStackLabel(0), "after_choice");
  EXPECT_EQ(GetScriptVar("ClearCount"), 1) << "memory variables survive the load";
  PlaySceneThrough();
  EXPECT_TRUE(TitleOnTopAndAwake());
}

// The earlier title's first game as the import reads it: a potion and a relic that its record
// refuses in the bag, a waiting companion row, and the storage flags in variable 16.
constexpr std::int32_t kPotion = 600;
constexpr std::int32_t kRelic = 601;

velkor::info::unitinf_t ItemRecord(std::int32_t id, std::uint32_t flags1) {
  velkor::info::unitinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  record.kind = 6;
  record.flags1 = flags1;
  record.stack_limit = 5;
  return record;
}

velkor::data::item_t Pieces(std::int32_t id, std::int32_t count) {
  velkor::data::item_t item;
  item.id = id;
  item.flags = velkor::data::item_t::kIdentified;
  item.stack_count = count;
  return item;
}

void WriteEarlierSave(const std::filesystem::path& title_folder, int slot) {
  namespace data = velkor::data;
  ResetGameData();
  data::bag_section().modify() = {Pieces(kPotion, 3), Pieces(kRelic, 1)};
  data::imported_valet_t waiting;
  waiting.youriki = 5;
  data::record_table_section().modify() = {{3, waiting}};
  data::set_ivalue(16, 0x3000);
  velkor::save::SaveBody body;
  body.header.filled = 1;
  velkor::save::CopyTextField(body.header.caption, 64, "earlier");
  AppendScriptVarChunk({}, body.data);
  EncodeGameDataBlock(body.data);
  ResetGameData();
  const std::filesystem::path folder = title_folder / "save";
  std::filesystem::create_directories(folder);
  char name[32];
  std::snprintf(name, sizeof name, "save%03d.dat", slot + 1);
  ASSERT_TRUE(velkor::save::WriteSaveBody((folder / name).wstring().c_str(), body, true));
}

TEST_F(TitleSample, TheImportButtonCarriesTheChosenEarlierSaveOver) {
  program_.write("data/btUnit.dat",
                 test_support::FldFile(std::vector{ItemRecord(kPotion, 0x01), ItemRecord(kRelic, 0x03)}));
  velkor::fld_table<velkor::info::unitinf_t>().unload();
  WriteEarlierSave(EarlierTitleFolder(), 0);
  velkor::save::ForgetFoundSaveFolders();
  ASSERT_TRUE(ExecScript(GetResourcePathA(6, "start"), "top"));
  Frames(2);
  ASSERT_TRUE(TitleOnTopAndAwake());
  ASSERT_EQ(Run("function DAT_GetStorageSettings() return 40, 200, 20 end"), "");
  velkor::data::forget_storage_settings();

  std::shared_ptr<velkor::save::direct_import_menu_t> import_menu = PressImport();
  ASSERT_NE(import_menu, nullptr);
  EXPECT_EQ(import_menu->prompt, "『ペラリン』から引き継ぐデータを選んでください");
  ASSERT_NE(import_menu->item(0), nullptr);
  EXPECT_TRUE(import_menu->item(0)->selectable);
  import_menu->on_slot_chosen(0);
  import_menu.reset();
  Frames(3);
  EXPECT_TRUE(TitleOnTopAndAwake());

  const std::string log = LogText();
  for (const char* line : {"title: Result -> 0\r\n", "title: _ApplyImportData() -> true\r\n",
                           "title: BTL_ApplyImported() -> true\r\n",
                           "title: BTL_GetCannotImportItems() -> {601}\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  const std::vector<velkor::data::item_t>& delivered = velkor::data::delivery_section().records();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].id, kPotion);
  EXPECT_EQ(delivered[0].stack_count, 3);
  ASSERT_EQ(velkor::data::record_table().count(3), 1u);
  EXPECT_EQ(velkor::data::record_table().at(3).youriki, 5);
  EXPECT_EQ(velkor::data::get_signed(17), 0x3000);
  EXPECT_EQ(velkor::data::storage().limit(), 80);
}

}  // namespace
