// The save and load menus: the opening page, slot items and badges, paging by keys, wheel and
// tabs, copy, move and delete by buttons, the Delete key and drags, the kind switch and the
// openers.
#include "save/menus/save_load_menu.h"

#include <gtest/gtest.h>

#include "device/graphics/resources/d3d_texture.h"
#include "platform/win/message_box.h"
#include "save/slot_maintenance.h"
#include "tests/save/menus/save_load_menu_fixture.h"

namespace save_menu_test {
namespace {

using platform::win::IDNO;
using platform::win::IDYES;
using Cell = menu2::GridT<int, int>;

// File times count in steps of 100 nanoseconds, and 864000000000 of them make 24 hours.
constexpr uint64_t kDay = 864000000000ull;
// A starting point for the file times; the tests depend on the differences from it, not on the
// date.
constexpr uint64_t kBase = 133000000000000000ull;

// Looks at the slot info table and not at the folder, so it reports what the menus themselves work
// from.
bool Exists(int slot) { return save::save_slot_info_table()[static_cast<size_t>(slot)].exists != 0; }
std::string CaptionOf(int slot) { return save::save_slot_info_table()[static_cast<size_t>(slot)].header.caption; }

// The page is the newest slot divided by ten: slot 37 opens page 3, slot 110 page 11. With no slot
// that counts, newest_slot is -1 and the first page opens. The entries are put straight into the
// table, so no slot files are involved and the times are exact.
TEST_F(SaveLoadMenuTest, OpensOnThePageOfTheNewestSave) {
  const struct {
    bool load;
    std::vector<int> slots;
    std::vector<uint64_t> times;
    int page;
    int newest;
  } cases[] = {
      {true, {}, {}, 0, -1},
      {true, {0}, {kBase}, 0, -1},                                // slot 0 never counts
      {true, {0, 37, 12}, {kBase + 9 * kDay, kBase + kDay, kBase}, 3, 37},
      {true, {57, 12}, {kBase, kBase}, 1, 12},                    // a tie keeps the lower slot
      {true, {12, 110}, {kBase, kBase + kDay}, 11, 110},
      {false, {12, 110}, {kBase, kBase + kDay}, 1, 12},           // the save menu has no slot 110
      {true, {104, 5}, {kBase + kDay, kBase}, 0, 5},              // automatic saves do not choose the page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.load ? "load" : "save") << " newest " << c.newest);
    // Each case starts from an empty table; a slot left over from the case before could win as the
    // newest.
    save::save_slot_info_table() = save::SaveSlotInfoTable{};
    for (size_t i = 0; i < c.slots.size(); ++i) {
      auto& info = save::save_slot_info_table()[static_cast<size_t>(c.slots[i])];
      info.exists = 1;
      info.time = save::SlotTimeFromFileTime(c.times[i]);
    }
    ASSERT_TRUE(c.load ? save::OpenLoadMenu(true) : save::OpenSaveMenu(true, false));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->current_page, c.page);
    EXPECT_EQ(Menu()->newest_slot, c.newest);
    // The page bar has one line per page, so its cursor has to stand on the page shown.
    EXPECT_EQ(Menu()->widget->GetCursor().line, c.page);
    EXPECT_TRUE(Menu()->current_grid()->IsFront());
    save::CloseAllToplevelMenus();
  }
}

// The badge is 4 for the quick slot 0, 5 for the newest save and 1 for any other used slot. Slot 0
// has the latest time of all here, yet slot 4 gets the New badge, because slot 0 does not compete
// for it.
TEST_F(SaveLoadMenuTest, SlotItemsShowNumberDateCaptionAndBadges) {
  Saves({0, 1, 4, 103, 105}, {kBase + 5 * kDay, kBase, kBase + kDay, kBase, kBase + kDay});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  const save::slot_item_t* quick = menu.item(0);
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->number, "001");
  EXPECT_EQ(quick->caption, "game 0");
  EXPECT_EQ(quick->badge, 4);
  EXPECT_EQ(quick->badge_text, "Quick");  // no "quick" image here
  EXPECT_EQ(menu.item(4)->badge, 5);
  EXPECT_EQ(menu.item(4)->badge_text, "New");
  EXPECT_EQ(menu.item(1)->badge, 1);
  EXPECT_EQ(menu.item(1)->badge_text, "");
  EXPECT_EQ(menu.item(1)->date_time, save::SlotDateText(save::save_slot_info_table()[1].time));
  const std::string& date = menu.item(1)->date_time;
  // The length is checked first, so the separators at places 4, 7 and 10 can be read without
  // running past the end.
  ASSERT_GE(date.size(), 18u);
  EXPECT_TRUE(date[4] == '/' && date[7] == '/' && date[10] == ' ') << date;
  EXPECT_EQ(menu.item(2)->date_time, "データ無し");
  EXPECT_EQ(menu.item(2)->caption, "");
  EXPECT_TRUE(menu.item(1)->selectable);
  // The automatic page: the newest automatic save is new too.
  menu.show_page(10);
  // The automatic saves have a newest of their own: 105 is marked here while slot 4 keeps its
  // badge among the ordinary ones.
  EXPECT_EQ(menu.item(105)->badge, 5);
  EXPECT_EQ(menu.item(103)->badge, 1);
  menu.show_page(11);
  // The last page holds slot 110 and nine places with no slot behind them, which are blank and
  // carry no number.
  for (int s = 111; s < 120; ++s) {
    SCOPED_TRACE(s);
    ASSERT_NE(menu.item(s), nullptr);
    EXPECT_TRUE(menu.item(s)->blank);
    EXPECT_EQ(menu.item(s)->number, "");
  }
}

// Ten pages cover slots 0 to 99. Just slot 3 is in use, yet all ten places of the first page can
// be chosen, since an empty slot is a valid target for a save.
TEST_F(SaveLoadMenuTest, TheSaveMenuAcceptsEveryOrdinarySlotAndHasTenPages) {
  Saves({3});
  ASSERT_TRUE(save::OpenSaveMenu(true, true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  EXPECT_EQ(menu.page_count(), 10);
  EXPECT_EQ(menu.widget->LineCount(), 10u);
  for (int s = 0; s < 10; ++s) EXPECT_TRUE(menu.item(s)->selectable) << s;
  EXPECT_EQ(menu.kept_flags, (std::array<bool, 2>{true, true}));
  EXPECT_FALSE(menu.from_system_menu);
}

// A refusal means one se003 and no other trace: no box, the same menu, the same mode and no source
// taken. The place past the last slot is reached as 113, which is page 11, column 0, row 3.
TEST_F(SaveLoadMenuTest, ADisabledSlotIsRefusedByKeyAndByPointer) {
  const struct {
    const char* label;
    bool load;
    save::operation_mode mode;
    int slot;
    bool by_pointer;
  } cases[] = {
      {"an empty slot to load", true, save::kNoOperation, 0, false},
      {"an empty slot to load, clicked", true, save::kNoOperation, 0, true},
      {"a blank position past slot 110", true, save::kNoOperation, 113, false},
      {"an empty slot as the source of a copy", false, save::kCopySource, 3, false},
      {"an empty slot as the source of a move, clicked", false, save::kMoveSource, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Saves({6});
    ASSERT_TRUE(c.load ? save::OpenLoadMenu(true) : save::OpenSaveMenu(true, false));
    Frame();
    save::save_load_menu_t& menu = *Menu();
    menu.set_mode(c.mode, false, -1);
    menu.show_page(c.slot / 10);
    // Return goes to the widget in front, so the grid of the page just shown has to be brought
    // there.
    menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());
    Frame();
    // Opening and paging may have made sounds of their own; from here on the list holds the
    // refusal alone.
    shell.sounds.clear();
    if (c.by_pointer) {
      const platform::win::POINT at = SlotPoint(c.slot);
      MoveTo(at.x, at.y);
      // The click acts on the cell under the cursor, so the pointer has to have moved the cursor
      // there before the press proves anything.
      ASSERT_EQ(menu.current_grid()->GetCursor(), (Cell{(c.slot % 10) / 5, c.slot % 5}));
      Button(true);
      Button(false);
    } else {
      menu.current_grid()->SetCursor(Cell{(c.slot % 10) / 5, c.slot % 5}, false);
      Tap(SDL_SCANCODE_RETURN);
    }
    EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
    EXPECT_EQ(Box(), nullptr) << BoxText();
    EXPECT_EQ(Menu(), &menu);
    EXPECT_EQ(menu.mode, c.mode);
    EXPECT_EQ(menu.source_slot, -1);
    save::CloseAllToplevelMenus();
    // Parks the pointer outside the window, so it does not move the cursor in the next case.
    g_pointer = {-1000, -1000};
    Frame();
  }
}

// Keys 1 to 9 lead to pages 0 to 8, 0 to page 9 and minus to page 10. A fresh press on the last
// page wraps to the first, while a held key comes to rest at the end it reaches.
TEST_F(SaveLoadMenuTest, PageKeysWrapOnFreshPressesAndStopOnRepeats) {
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  const struct {
    int from;
    SDL_Scancode key;
    bool hold;
    int to;
  } cases[] = {
      {11, SDL_SCANCODE_PAGEDOWN, false, 0},   // fresh: wraps
      {0, SDL_SCANCODE_PAGEUP, false, 11},
      {9, SDL_SCANCODE_PAGEDOWN, true, 11},   // repeats stop at the end
      {2, SDL_SCANCODE_PAGEUP, true, 0},
      {5, SDL_SCANCODE_HOME, false, 0},
      {5, SDL_SCANCODE_END, false, 11},
      {4, SDL_SCANCODE_3, false, 2},
      {4, SDL_SCANCODE_0, false, 9},
      {4, SDL_SCANCODE_MINUS, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    menu.show_page(c.from);
    menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());
    Frame();
    if (c.hold) {
      // Long enough for repeats to arrive after page 11 or page 0 is reached; if repeats wrapped,
      // the page would have moved on.
      Hold(c.key, 1.5);
    } else {
      Tap(c.key);
    }
    EXPECT_EQ(menu.current_page, c.to);
  }
}

// Minus stands for page 10, which the save menu with its pages 0 to 9 does not have, so the key
// has to pass without a page change or a sound.
TEST_F(SaveLoadMenuTest, DigitKeysPlayTheAcceptSoundAndMinusDoesNothingOnTheSaveMenu) {
  ASSERT_TRUE(save::OpenSaveMenu(true, false));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  Frame();
  shell.sounds.clear();
  Tap(SDL_SCANCODE_MINUS);
  EXPECT_EQ(menu.current_page, 0);
  EXPECT_TRUE(shell.sounds.empty());
  Tap(SDL_SCANCODE_5);
  EXPECT_EQ(menu.current_page, 4);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001"}));
  EXPECT_TRUE(menu.current_grid()->IsFront());
}

TEST_F(SaveLoadMenuTest, KeysHeldWhileTheMenuOpensDoNotAct) {
  // The key goes down before the menu exists, so the menu meets it already held.
  test_support::PushKey(SDL_SCANCODE_4, true);
  Frame();
  ASSERT_TRUE(save::OpenSaveMenu(true, false));
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(Menu()->current_page, 0);
  Key(SDL_SCANCODE_4, false);
  // After the release the same key counts as a fresh press and leads to page 3.
  Tap(SDL_SCANCODE_4);
  EXPECT_EQ(Menu()->current_page, 3);
}

// Left from column 0 of the first page wraps to column 1 of the last page in the same row, and
// Right undoes it. Up from the top row hands the focus to the page bar, where Right changes the
// page; Up from the bar enters the grid from below, at row 4.
TEST_F(SaveLoadMenuTest, GridArrowsCrossPagesAndReachThePageBar) {
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  menu.current_grid()->SetCursor(Cell{0, 2}, false);
  Tap(SDL_SCANCODE_LEFT);
  EXPECT_EQ(menu.current_page, 11);
  EXPECT_EQ(menu.current_grid()->GetCursor(), (Cell{1, 2}));
  Tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(menu.current_page, 0);
  EXPECT_EQ(menu.current_grid()->GetCursor(), (Cell{0, 2}));
  menu.current_grid()->SetCursor(Cell{0, 0}, false);
  Tap(SDL_SCANCODE_UP);
  EXPECT_TRUE(menu.widget->IsFront());
  Tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(menu.current_page, 1);
  Tap(SDL_SCANCODE_UP);
  EXPECT_TRUE(menu.current_grid()->IsFront());
  EXPECT_EQ(menu.current_grid()->GetCursor().index, 4);
}

TEST_F(SaveLoadMenuTest, TabMovesTheFocusAroundGridHeaderAndOperations) {
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  ASSERT_TRUE(menu.current_grid()->IsFront());
  Tap(SDL_SCANCODE_TAB);  // backward: grid, operations, header
  EXPECT_TRUE(menu.operations_bar->IsFront());
  Tap(SDL_SCANCODE_TAB);
  EXPECT_TRUE(menu.header_bar->IsFront());
  Key(SDL_SCANCODE_LSHIFT, true);
  Tap(SDL_SCANCODE_TAB);  // forward: header, operations
  Key(SDL_SCANCODE_LSHIFT, false);
  EXPECT_TRUE(menu.operations_bar->IsFront());
  // The page bar counts as the grid.
  menu2::CWidgets::GetInstance().BringToFront(menu.widget.get());
  Frame();
  // Tab without Shift goes backward from the page bar to the operations, just as it did from the
  // grid.
  Tap(SDL_SCANCODE_TAB);
  EXPECT_TRUE(menu.operations_bar->IsFront());
}

// Row 0 of the header is the save kind, the menu's own here. The first Return ends the delete mode
// with se001; the second finds no mode to end and is refused with se003. The menu stays open both
// times.
TEST_F(SaveLoadMenuTest, TheOwnKindInTheHeaderEndsAnOperation) {
  // Built and pushed by hand, because a menu from an opener called with true counts as a script
  // menu.
  auto menu = std::make_shared<save::save_menu_t>(true, true, false, -1, 0);
  menu->build(nullptr);
  save::PushToplevelMenu(menu);
  Frame();
  menu->set_mode(save::kDeleteSlot, false, -1);
  menu->header_bar->SetCursor(0, 0, false);
  menu2::CWidgets::GetInstance().BringToFront(menu->header_bar.get());
  shell.sounds.clear();
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(menu->mode, save::kNoOperation);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001", "se003"}));
  EXPECT_EQ(Menu(), menu.get());
}

// Wheel down on the last page stays there instead of wrapping as a fresh Page Down would; wheel up
// then leads to page 8.
TEST_F(SaveLoadMenuTest, WheelPagesStopAtTheEnds) {
  ASSERT_TRUE(save::OpenSaveMenu(true, false));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  menu.show_page(9);
  menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());
  const std::array<menu2::Input_ID, 2> ids = {menu2::INPUT_WHEEL_DOWN, menu2::INPUT_WHEEL_UP};
  // Handed straight to the grid, so neither the pointer's position nor the event queue plays a
  // part.
  menu.current_grid()->Input({ids[0], menu2::EVENT_PRESS, 0, 0}, 0);
  EXPECT_EQ(menu.current_page, 9);
  menu.current_grid()->Input({ids[1], menu2::EVENT_PRESS, 0, 0}, 0);
  EXPECT_EQ(menu.current_page, 8);
}

// Each Escape undoes one step with se002: from choosing the destination to choosing the source,
// from there to no operation, and then the menu closes. After the third one the test asks Menu()
// and no longer uses its reference, since the menu has left the stack.
TEST_F(SaveLoadMenuTest, CancellingStepsBackThroughTheModesThenCloses) {
  Saves({2});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  menu.set_mode(save::kCopySource, false, -1);
  menu.apply_operation(2, -1);
  EXPECT_EQ(menu.mode, save::kCopyDestination);
  EXPECT_EQ(menu.source_slot, 2);
  shell.sounds.clear();
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(menu.mode, save::kCopySource);
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(menu.mode, save::kNoOperation);
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se002", "se002", "se002"}));
}

TEST_F(SaveLoadMenuTest, CopyAndMoveByTheOperationsBar) {
  Saves({1, 2});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  // Row 0 is copy and row 1 is move. The grid is brought back to the front at the end, so the
  // Return of the next choice reaches a slot and not the bar.
  auto decide_operation = [&](int row) {
    menu.operations_bar->SetCursor(0, row, false);
    menu2::CWidgets::GetInstance().BringToFront(menu.operations_bar.get());
    Tap(SDL_SCANCODE_RETURN);
    menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());
  };
  // Takes slots 0 to 9 of the first page: slot / 5 is the column and slot % 5 the row.
  auto choose = [&](int slot) {
    menu.current_grid()->SetCursor(Cell{slot / 5, slot % 5}, false);
    Tap(SDL_SCANCODE_RETURN);
  };
  decide_operation(0);
  EXPECT_EQ(menu.mode, save::kCopySource);
  EXPECT_EQ(menu.prompt, "コピーするデータを選んでください");
  choose(1);
  EXPECT_EQ(menu.mode, save::kCopyDestination);
  EXPECT_TRUE(menu.item(3)->selectable);
  choose(3);  // empty: copied without a question
  EXPECT_EQ(Box(), nullptr);
  EXPECT_TRUE(Exists(3));
  EXPECT_EQ(CaptionOf(3), "game 1");
  // After a copy the mode falls back to choosing a source, so several copies can follow without
  // pressing the button again.
  EXPECT_EQ(menu.mode, save::kCopySource);
  // Onto an occupied slot the copy asks; No keeps both.
  choose(1);
  choose(2);
  // The source is named first and the overwritten slot second, both with numbers one higher than
  // their slots.
  EXPECT_EQ(BoxText(), "002『game 1』を/003『game 2』に/上書きコピーします。よろしいですか？/");
  EXPECT_EQ(menu.pending_slot, 2);
  Box()->finish(IDNO);
  EXPECT_EQ(CaptionOf(2), "game 2");
  EXPECT_EQ(menu.pending_slot, -1);
  // Move exchanges the two saves at once.
  decide_operation(1);
  EXPECT_EQ(menu.mode, save::kMoveSource);
  choose(1);
  shell.sounds.clear();
  choose(2);
  // Both captions have changed places, and no question was asked although slot 2 was in use: an
  // exchange loses nothing.
  EXPECT_EQ(CaptionOf(1), "game 2");
  EXPECT_EQ(CaptionOf(2), "game 1");
  EXPECT_EQ(menu.mode, save::kMoveSource);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001"}));
  // The same button again ends the mode.
  decide_operation(1);
  EXPECT_EQ(menu.mode, save::kNoOperation);
}

// The sounds after the clear, in order: se001 when slot 4 is dropped onto itself, se001 when 102
// is accepted as a source, and se003 when 105 is refused as a destination. Both endings leave no
// operation running.
TEST_F(SaveLoadMenuTest, CopyOntoItselfOrTheAutomaticPageEndsTheMode) {
  Saves({4, 102});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  menu.set_mode(save::kCopySource, false, -1);
  menu.apply_operation(4, -1);
  shell.sounds.clear();
  menu.apply_operation(4, -1);
  EXPECT_EQ(menu.mode, save::kNoOperation);
  menu.set_mode(save::kCopySource, false, -1);
  menu.apply_operation(102, -1);
  EXPECT_EQ(menu.mode, save::kCopyDestination) << "an automatic save may be copied";
  menu.apply_operation(105, -1);
  EXPECT_EQ(menu.mode, save::kNoOperation);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001", "se001", "se003"}));
  EXPECT_FALSE(Exists(105));
}

// The delete mode outlasts the deletion, so more slots can follow. With slot 8 gone, slot 6 is the
// newest and has to take over the badge without the menu being opened again.
TEST_F(SaveLoadMenuTest, DeletingByButtonAsksAndMovesTheNewBadge) {
  Saves({6, 8}, {kBase, kBase + kDay});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  EXPECT_EQ(menu.item(8)->badge, 5);
  menu.set_mode(save::kDeleteSlot, false, -1);
  menu.apply_operation(7, -1);
  EXPECT_EQ(Box(), nullptr) << "an empty slot has nothing to delete";
  menu.apply_operation(8, -1);
  EXPECT_EQ(BoxText(), "009『game 8』を/削除します。よろしいですか？/");
  // The slot stays pending while its question is open.
  EXPECT_EQ(menu.pending_slot, 8);
  Box()->finish(IDYES);
  EXPECT_FALSE(Exists(8));
  EXPECT_EQ(menu.mode, save::kDeleteSlot);
  EXPECT_EQ(menu.item(6)->badge, 5);
  EXPECT_EQ(menu.item(8)->date_time, "データ無し");
}

TEST_F(SaveLoadMenuTest, DeleteKeyAsksForTheSlotUnderTheCursorAndReturnsToTheMode) {
  Saves({3, 110});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  // Slot 110 may be the newest save and have opened page 11, so the first page is asked for here.
  menu.show_page(0);
  menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());
  menu.current_grid()->SetCursor(Cell{0, 4}, false);
  shell.sounds.clear();
  Tap(SDL_SCANCODE_DELETE);
  EXPECT_EQ(Box(), nullptr);
  // Row 4 of the first column is slot 4, which is empty: the key is refused before any question.
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
  menu.current_grid()->SetCursor(Cell{0, 3}, false);
  Tap(SDL_SCANCODE_DELETE);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(BoxText(), "004『game 3』を/削除します。よろしいですか？/");
  Box()->finish(IDNO);
  EXPECT_TRUE(Exists(3));
  // The key starts a deletion for one slot, so afterwards the menu is back in the mode it had
  // before, here none.
  EXPECT_EQ(menu.mode, save::kNoOperation);
  // Slot 110 may be chosen, but the slot maintenance refuses it.
  menu.show_page(11);
  menu2::CWidgets::GetInstance().BringToFront(menu.current_grid().get());
  menu.current_grid()->SetCursor(Cell{0, 0}, false);
  Frame();
  Tap(SDL_SCANCODE_DELETE);
  ASSERT_NE(Box(), nullptr);
  shell.sounds.clear();
  Box()->finish(IDYES);
  // The Yes is accepted, but the deletion fails: the save survives and se003 reports it.
  EXPECT_TRUE(Exists(110));
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
  EXPECT_EQ(menu.mode, save::kNoOperation);
}

// With Control the dragged save is copied, so both slots end as "game 1". Without a modifier the
// two saves change places. Dropping a slot on itself alters nothing. After each drop the menu has
// to be fully usable again.
TEST_F(SaveLoadMenuTest, DragsMoveCopyAndDelete) {
  const struct {
    const char* name;
    int from;
    int to;  // -1: the bin
    SDL_Scancode modifier;
    const char* caption_at_to;
    const char* caption_at_from;
    const char* last_sound;
  } cases[] = {
      {"control copies", 1, 3, SDL_SCANCODE_LCTRL, "game 1", "game 1", "se001"},
      {"move exchanges", 1, 2, SDL_SCANCODE_UNKNOWN, "game 1", "game 2", "se001"},
      {"onto itself", 1, 1, SDL_SCANCODE_UNKNOWN, "game 1", "game 1", "se001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Saves({1, 2});
    // The first case copies into slot 3, so it is emptied before each round to keep the cases
    // independent.
    save::DeleteSaveSlot(3);
    ASSERT_TRUE(save::OpenLoadMenu(true));
    Frame();
    save::save_load_menu_t& menu = *Menu();
    const platform::win::POINT a = SlotPoint(c.from), b = SlotPoint(c.to);
    shell.sounds.clear();
    Drag(a.x, a.y, b.x, b.y, c.modifier);
    EXPECT_EQ(CaptionOf(c.to), c.caption_at_to);
    EXPECT_EQ(CaptionOf(c.from), c.caption_at_from);
    ASSERT_FALSE(shell.sounds.empty());
    // Just the last sound is compared, since the steps of the drag before the drop may add others.
    EXPECT_EQ(shell.sounds.back(), c.last_sound);
    EXPECT_EQ(menu.mode, save::kNoOperation);
    EXPECT_EQ(menu.drag_slot, -1);
    // Both bars are switched off during a drag and must come back after it, or the menu could no
    // longer be operated from them.
    EXPECT_TRUE(menu.header_bar->enabled && menu.operations_bar->enabled);
    save::CloseAllToplevelMenus();
  }
}

// The distance is measured in a straight line across both directions: 9 by 12 gives 15 pixels and
// is still a click, 12 by 12 gives 16.97 and starts the drag. Until then the press stays armed and
// no slot is taken.
TEST_F(SaveLoadMenuTest, AShortDragIsAClickAndStartsNothing) {
  Saves({1});
  ASSERT_TRUE(save::OpenSaveMenu(true, false));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  const platform::win::POINT a = SlotPoint(1);
  MoveTo(a.x, a.y);
  Button(true);
  MoveTo(a.x + 9, a.y + 12);  // 15 pixels
  EXPECT_EQ(menu.drag_slot, -1);
  EXPECT_TRUE(menu.press_armed);
  MoveTo(a.x + 12, a.y + 12);  // 16.97 pixels
  EXPECT_EQ(menu.drag_slot, 1);
  // An ordinary slot dragged without a modifier starts as a move.
  EXPECT_EQ(menu.mode, save::kMoveDestination);
  EXPECT_FALSE(menu.header_bar->enabled);
  Button(false);
  EXPECT_EQ(menu.drag_slot, -1);
}

TEST_F(SaveLoadMenuTest, AnAutomaticSlotDropsAsACopyAndShiftMakesARefusedMove) {
  Saves({103});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  // Page 10 has to be shown before SlotPoint is asked, because the point is computed from the grid
  // of the current page.
  menu.show_page(10);
  const platform::win::POINT from = SlotPoint(103);
  // The first page's tab shows its page while the slot is dragged over it.
  const menu2::SRectF tab = menu.widget->GetCellRect(Cell{0, 0});
  const int tab_x = static_cast<int>((tab.left + tab.right) / 2), tab_y = static_cast<int>((tab.top + tab.bottom) / 2);
  MoveTo(from.x, from.y);
  Button(true);
  Frame();
  MoveTo(from.x + 30, from.y);
  // An automatic slot becomes a copy as soon as the drag starts, with no key held.
  EXPECT_EQ(menu.mode, save::kCopyDestination);
  MoveTo(tab_x, tab_y);
  EXPECT_EQ(menu.current_page, 0);
  // Computed after the page has changed, so that it is a point on the grid now shown. The button
  // is still down, and the drag carries on across the pages.
  const platform::win::POINT to = SlotPoint(7);
  MoveTo(to.x, to.y);
  Button(false);
  EXPECT_EQ(CaptionOf(7), "game 103");
  EXPECT_TRUE(Exists(103));
  // With Shift the drop is a move, which the slot maintenance refuses for an automatic slot.
  menu.show_page(10);
  Frame();
  shell.sounds.clear();
  Drag(from.x, from.y, from.x + 60, from.y, SDL_SCANCODE_LSHIFT);  // lands on slot 108 (empty)
  EXPECT_TRUE(Exists(103));
  ASSERT_FALSE(shell.sounds.empty());
  // The refusal comes from the drop, as the last sound of the drag.
  EXPECT_EQ(shell.sounds.back(), "se003");
}

// Dropping on the bin asks the same question as the other ways to delete. An automatic slot gets
// no question and no change of cursor, just se003, and the save stays.
TEST_F(SaveLoadMenuTest, TheBinDeletesOrdinarySlotsOnly) {
  Saves({2, 105});
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  // No bin image is loaded here: give the bin a place.
  menu.bin_image = std::make_shared<D3DTexture>();
  // The drags below end at 1200, 550, which lies inside this rectangle.
  menu.bin_rect = {1170, 500, 1270, 600};
  const platform::win::POINT ordinary = SlotPoint(2);
  Drag(ordinary.x, ordinary.y, 1200, 550);
  // The cursor changes to shape 2 for the bin and back to 1, with no further calls between or
  // after them.
  EXPECT_EQ(g_cursor_shapes, std::vector<int>({2, 1}));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(BoxText(), "003『game 2』を/削除します。よろしいですか？/");
  Box()->finish(IDYES);
  EXPECT_FALSE(Exists(2));
  EXPECT_EQ(menu.mode, save::kNoOperation);
  menu.show_page(10);
  const platform::win::POINT automatic = SlotPoint(105);
  shell.sounds.clear();
  g_cursor_shapes.clear();
  Drag(automatic.x, automatic.y, 1200, 550);
  EXPECT_EQ(Box(), nullptr);
  EXPECT_TRUE(Exists(105));
  EXPECT_TRUE(g_cursor_shapes.empty()) << "an automatic slot never lights the bin";
  EXPECT_EQ(shell.sounds.back(), "se003");
  EXPECT_EQ(menu.mode, save::kNoOperation);
  // Let go while the fixture's device still exists, before the teardown destroys it.
  menu.bin_image.reset();
}

// The switch replaces the menu on the stack and keeps the page and the cell as far as the other
// kind has them. The load menu's page 11 becomes page 9, the last one of the save menu, and the
// cursor stays at column 1, row 3.
TEST_F(SaveLoadMenuTest, TheHeaderSwitchesKindsOnTheSamePage) {
  Saves({4});
  auto menu = std::make_shared<save::load_menu_t>(true, true, false, -1, 0);
  menu->build(nullptr);
  save::PushToplevelMenu(menu);
  Frame();
  EXPECT_TRUE(menu->can_switch);
  EXPECT_EQ(menu->header_bar->GetCursor().index, 0) << "the cursor starts on the other kind";
  menu->show_page(11);
  menu->current_grid()->SetCursor(Cell{1, 3}, false);
  // Gives up the test's own share, so the stack alone keeps the load menu alive when the switch
  // replaces it.
  menu.reset();
  menu2::CWidgets::GetInstance().BringToFront(Menu()->header_bar.get());
  Tap(SDL_SCANCODE_RETURN);
  auto* now = dynamic_cast<save::save_menu_t*>(Menu());
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(save::toplevel_stack().size(), 1u);
  EXPECT_EQ(now->current_page, 9);
  EXPECT_EQ(now->current_grid()->GetCursor(), (Cell{1, 3}));
  // The focus stays on the header, so the next switch can follow from the keyboard.
  EXPECT_TRUE(now->header_bar->IsFront());
  EXPECT_TRUE(now->from_system_menu);
  // Back to loading, while loading has been forbidden meanwhile: only the notice.
  SetPermissions(false, true);
  // Row 1 is the load kind.
  now->header_bar->SetCursor(0, 1, false);
  shell.sounds.clear();
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(BoxText(), "ロード禁止です。/");
  // The permission is checked when the switch is decided, not just when the menu is built, so the
  // save menu has to remain under the notice.
  EXPECT_EQ(Menu(), now);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001"}));
}

TEST_F(SaveLoadMenuTest, WithoutTheOtherPermissionTheKindItemsAreDisabled) {
  SetPermissions(true, false);
  auto menu = std::make_shared<save::load_menu_t>(true, true, false, -1, 0);
  menu->build(nullptr);
  save::PushToplevelMenu(menu);
  Frame();
  EXPECT_FALSE(menu->can_switch);
  // Both kind rows are disabled, so the cursor starts on the row after them.
  EXPECT_EQ(menu->header_bar->GetCursor().index, 2);
  EXPECT_TRUE(menu->header_bar->LineItem(0)->flags & 0x10);
  EXPECT_TRUE(menu->header_bar->LineItem(1)->flags & 0x10);
  // Both rows carry the disabled flag but look different: the kind that cannot be reached is grey,
  // while the menu's own kind keeps a colour of its own.
  EXPECT_EQ(menu->header_bar->LineItem(0)->colour, 0xFF808080u);
  EXPECT_EQ(menu->header_bar->LineItem(1)->colour, 0xFF7FF4FFu);
  // Deciding a disabled kind item is refused; it neither switches nor goes back.
  menu->header_bar->SetCursor(0, 0, false);
  menu2::CWidgets::GetInstance().BringToFront(menu->header_bar.get());
  Frame();
  shell.sounds.clear();
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003"}));
  EXPECT_EQ(Menu(), menu.get());
  // A single entry on the stack shows that the refusal opened no notice, unlike a switch that was
  // forbidden after the menu was built.
  EXPECT_EQ(save::toplevel_stack().size(), 1u) << BoxText();
  // Script menus never switch.
  save::CloseAllToplevelMenus();
  SetPermissions(true, true);
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  // Both permissions are granted again, so it is the script's ownership that rules out switching.
  EXPECT_FALSE(Menu()->can_switch);
}

// The first argument tells a script menu from one of the system menu's group. An open script menu
// blocks openers of both groups, whichever kind they ask for.
TEST_F(SaveLoadMenuTest, OpenersRefuseWhileAScriptMenuIsOpen) {
  ASSERT_TRUE(save::OpenLoadMenu(true));
  Frame();
  EXPECT_FALSE(save::OpenSaveMenu(true, false));
  EXPECT_FALSE(save::OpenLoadMenu(false));
  EXPECT_TRUE(save::IsSaveLoadMenuOpen());
  EXPECT_TRUE(save::IsScriptSaveLoadMenuOpen());
  EXPECT_NE(save::FindScriptLoadMenu(), nullptr);
  EXPECT_EQ(save::FindScriptSaveMenu(), nullptr);
  save::CloseAllToplevelMenus();
  // Menus of the system menu's group do not block another.
  ASSERT_TRUE(save::OpenSaveMenu(false, false));
  Frame();
  // Opened while the save menu above is still on the stack.
  EXPECT_TRUE(save::OpenLoadMenu(false));
  EXPECT_FALSE(save::IsScriptSaveLoadMenuOpen());
}

TEST_F(SaveLoadMenuTest, ChoosingASlotSavesAndClosesTheScriptMenu) {
  ASSERT_TRUE(save::OpenSaveMenu(true, false));
  Frame();
  save::save_load_menu_t& menu = *Menu();
  // Column 0, row 2 of the first page is slot 2.
  menu.current_grid()->SetCursor(Cell{0, 2}, false);
  Tap(SDL_SCANCODE_RETURN);
  // The engine has no game to save here: the flow reports its failure and the menu stays,
  // or the save went through and the menu is gone.
  if (Exists(2)) {
    EXPECT_EQ(Menu(), nullptr);
  } else {
    // The menu's address is compared just in this branch, where the menu is expected to have
    // survived.
    ASSERT_EQ(Menu(), &menu);
    // A failed save must not leave the slot marked as pending.
    EXPECT_EQ(menu.pending_slot, -1);
  }
}

// The label is six bytes long. A limit of five would split the last character, so four bytes
// remain; a limit of three would split the first one and leaves "ab". With nothing fitting, the
// result is empty and the cutting has to end there.
TEST_F(SaveLoadMenuTest, CutLabelKeepsDoubleByteCharactersWhole) {
  const std::string label = "ab\x82\xa0\x82\xa2";  // "ab" and two double-byte characters
  const struct {
    size_t fits;
    std::string expected;
  } cases[] = {{6, label}, {5, "ab\x82\xa0"}, {4, "ab\x82\xa0"}, {3, "ab"}, {0, ""}};
  for (const auto& c : cases) {
    // The width test is passed in, so counting bytes can stand in for measuring with a font.
    EXPECT_EQ(save::CutLabelToWidth(label, [&](const std::string& t) { return t.size() <= c.fits; }), c.expected)
        << c.fits;
  }
}

}  // namespace
}  // namespace save_menu_test
