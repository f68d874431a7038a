// The import menu with real keys: the earlier title's slots, those that can be imported enabled,
// the choice or -1 left in "Result" once the menus are gone, and the prompt that says when the
// earlier title has no saves.
#include "save/menus/import_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lua/script_variables.h"
#include "platform/fs/folders.h"
#include "save/format/save_body.h"
#include "save/import_source.h"
#include "tests/save/menus/save_load_menu_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace save_menu_test {
namespace {

// Runs the real menu frame by frame against saves written to the documents folder. What the script
// would see is the variable "Result", which the menu fills only after it has closed.
class ImportMenuTest : public SaveLoadMenuTest {
 protected:
  void SetUp() override {
    SaveLoadMenuTest::SetUp();
    save::ForgetFoundSaveFolders();
    // 99 is neither the -1 of a cancelled menu nor a slot used here, so a test can see whether the
    // menu has written anything yet.
    SetScriptVar("Result", 99);
  }
  void TearDown() override {
    // The menus go first, while the import source and the script variables they work with are
    // still in place.
    save::CloseAllToplevelMenus();
    save::ForgetFoundSaveFolders();
    save::CurrentImportSource() = {};
    save::ResetImportQueue();
    ClearScriptVars();
    SaveLoadMenuTest::TearDown();
  }
  // A slot of the earlier title "pellarin_1", its game data an empty tree or one with a battle.
  static void EarlierSlot(int slot, bool in_battle = false) {
    save::SaveBody body;
    body.header.filled = 1;
    save::CopyTextField(body.header.caption, 64, "earlier");
    AppendScriptVarChunk({}, body.data);
    // An empty tree is enough for a slot to count as importable; adding the "battle" entry is all
    // it takes to have it refused.
    velkor::tree_object_writer_t game;
    if (in_battle) {
      const uint8_t state[] = {1};
      game.put_string("battle");
      game.put_binary(state, state + 1);
    }
    const std::vector<uint8_t> tree = game.finish();
    body.data.insert(body.data.end(), tree.begin(), tree.end());
    const std::filesystem::path folder =
        std::filesystem::path(platform::fs::documents_folder()) / "Ostrelan" / "pellarin_1" / "save";
    std::filesystem::create_directories(folder);
    char name[32];
    std::snprintf(name, sizeof name, "save%03d.dat", slot + 1);
    ASSERT_TRUE(save::WriteSaveBody((folder / name).wstring().c_str(), body, true));
  }
  // Frames until the overlay has gone and the pending writers have written.
  void UntilTheMenusAreGone() {
    // The limit of 30 frames turns a menu that never closes into a failed test instead of an
    // endless loop. The extra frame at the end is needed because "Result" is written after the
    // overlay has gone.
    for (int i = 0; i < 30 && !save::toplevel_stack().empty(); ++i) Frame();
    ASSERT_TRUE(save::toplevel_stack().empty());
    Frame();
  }
};

TEST_F(ImportMenuTest, OnlyImportableSlotsCanBeChosenAndTheChoiceIsLeftInResult) {
  // Slot 12 is written last and so is the newest, which is why the menu opens on the second page,
  // index 1. Slots 2 and 3 lie on the first page.
  EarlierSlot(2);
  EarlierSlot(3, true);
  EarlierSlot(12);
  save::SetImportSource("pellarin_1", "ペラリン", -1, 0);
  ASSERT_TRUE(save::OpenImportMenu());
  EXPECT_FALSE(save::OpenImportMenu()) << "one script menu at a time";
  Frame();
  save::save_load_menu_t& menu = *Menu();
  EXPECT_EQ(menu.kind, save::kImportSourceKind);
  EXPECT_EQ(menu.page_count(), 11);
  EXPECT_EQ(menu.prompt, "『ペラリン』から引き継ぐデータを選んでください");
  EXPECT_EQ(menu.current_page, 1) << "the page of the newest save";
  Tap(SDL_SCANCODE_1);
  ASSERT_EQ(menu.current_page, 0);
  EXPECT_TRUE(menu.item(2)->selectable);
  EXPECT_EQ(menu.item(2)->caption, "earlier");
  // Slots that cannot be imported, and the disabled header items, are refused by key.
  const struct {
    const char* label;
    menu2::CMenu2* bar;
    int line, row;
  } refused[] = {{"a save inside a battle", menu.current_grid().get(), 0, 3},
                 {"an empty slot", menu.current_grid().get(), 0, 4},
                 {"the save item", menu.header_bar.get(), 0, 0},
                 {"the load item", menu.header_bar.get(), 0, 1}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.label);
    r.bar->SetCursor(r.line, r.row, false);
    menu2::CWidgets::GetInstance().BringToFront(r.bar);
    Frame();
    shell.sounds.clear();
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
    ASSERT_EQ(Menu(), &menu);
    EXPECT_EQ(save::toplevel_stack().size(), 1u);
  }
  EXPECT_EQ(GetScriptVar("Result"), 99);
  // The loop left the header bar in front, so the grid is brought back before the keys and the
  // mouse are used again.
  menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());

  Tap(SDL_SCANCODE_2);  // the second page
  ASSERT_EQ(menu.current_page, 1);
  EXPECT_TRUE(menu.item(12)->selectable);
  const platform::win::POINT at = SlotPoint(12);
  MoveTo(at.x, at.y);
  Button(true);
  Button(false);
  UntilTheMenusAreGone();
  // The script receives the slot counted from 0, although the file of this slot is save013.dat.
  EXPECT_EQ(GetScriptVar("Result"), 12);
}

TEST_F(ImportMenuTest, CancellingLeavesMinusOneAndTheDeleteKeyDoesNothing) {
  EarlierSlot(0);
  save::SetImportSource("pellarin_1", "ペラリン", -1, 0);
  ASSERT_TRUE(save::OpenImportMenu());
  Frame();
  // The import menu only reads the earlier title's saves, so the key that deletes must not start
  // an operation here.
  Tap(SDL_SCANCODE_DELETE);
  EXPECT_EQ(Menu()->mode, save::kNoOperation);
  Tap(SDL_SCANCODE_ESCAPE);
  UntilTheMenusAreGone();
  EXPECT_EQ(GetScriptVar("Result"), -1);
}

TEST_F(ImportMenuTest, WithoutTheEarlierSavesThePromptSaysSo) {
  EarlierSlot(0);
  // One title does not exist and two are no plain folder names; the player sees the same message
  // for all of them. Slot 0 of pellarin_1 does exist, so Return being refused on the first slot
  // shows that no other title's save is offered instead.
  for (const char* title : {"pellarin_9", "../pellarin_1", "/tmp"}) {
    save::SetImportSource(title, "ペラリン", -1, 0);
    ASSERT_TRUE(save::OpenImportMenu()) << title;
    Frame();
    EXPECT_EQ(Menu()->prompt, "『ペラリン』のセーブデータが見つかりません。") << title;
    Menu()->current_grid()->SetCursor(0, 0, false);
    shell.sounds.clear();
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"})) << title;
    EXPECT_EQ(save::toplevel_stack().size(), 1u) << title;
    save::CloseAllToplevelMenus();
  }
}

}  // namespace
}  // namespace save_menu_test
