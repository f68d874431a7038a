// The File pop-up's slot items: texts, grey and bold states from the slot table, and the
// commands the scripts post for a slot.
#include "save/menus/window_menu_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/win/menu.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "save/format/save_slot_info.h"
#include "save/menus/toplevel_links.h"
#include "save/save_engine.h"
#include "save/slot_cache.h"
#include "tests/save/save_folder.h"

namespace {

namespace save = velkor::save;
namespace win = platform::win;

constexpr win::UINT kQuit = 41003;

// 2024-03-05 07:08:09 UTC as a file time.
constexpr uint64_t kMarch5 = 133540960890000000ull;

// Builds a File menu by hand and fills the slot table directly, so the tests need no save files.
// UpdateSaveLoadWindowMenu then turns the table into item texts and states, which the helpers read
// back by command id.
class WindowMenuSlots : public save_test::SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    // Nine hours ahead of UTC, in minutes, so expected texts do not depend on the machine's time
    // zone: 07:08:09 UTC shows as 16:08:09.
    clock_.set_local_offset(true, 9 * 60);
    // Loads the table from this test's folder before any entry is set by hand; a later forced
    // refresh could overwrite those entries.
    save::RefreshSlotInfoCache(true);
    file_ = BuildFileMenu();
  }
  void TearDown() override {
    win::DestroyMenu(file_);
    win::MSG m{};
    // The call in the condition does the work by removing one command at a time, so the body stays
    // empty.
    while (win::PeekMessage(&m, nullptr, win::WM_COMMAND, win::WM_COMMAND, win::PM_REMOVE)) {
    }
    save::SetToplevelLinks({});
    SaveFolderTest::TearDown();
  }
  // Load: one group of 0-9 and the automatic group 100-109 with the interrupt item; save: 0-9
  // and, as a stray, 105.
  static win::HMENU BuildFileMenu() {
    win::HMENU file = win::CreatePopupMenu();
    win::HMENU load = win::CreatePopupMenu();
    win::HMENU save_menu = win::CreatePopupMenu();
    win::HMENU load_group = win::CreatePopupMenu();
    win::HMENU auto_group = win::CreatePopupMenu();
    win::HMENU save_group = win::CreatePopupMenu();
    for (int slot = 0; slot < 10; ++slot) {
      // The texts "00" and "100" are placeholders that the update is expected to replace.
      win::AppendMenuA(load_group, win::MF_STRING, save::kFirstLoadCommand + slot, "00");
      win::AppendMenuA(save_group, win::MF_STRING, save::kFirstSaveCommand + slot, "00");
    }
    // Runs to 110 inclusive, because the interrupt item sits behind the ten automatic slots.
    for (int slot = 100; slot <= 110; ++slot) win::AppendMenuA(auto_group, win::MF_STRING, save::kFirstLoadCommand + slot, "100");
    win::AppendMenuA(save_group, win::MF_STRING, save::kFirstSaveCommand + 105, "105");
    win::AppendMenuA(load, win::MF_POPUP, reinterpret_cast<uintptr_t>(load_group), "ロード項目 &1");
    win::AppendMenuA(load, win::MF_POPUP, reinterpret_cast<uintptr_t>(auto_group), "ロード項目 &Auto");
    win::AppendMenuA(save_menu, win::MF_POPUP, reinterpret_cast<uintptr_t>(save_group), "セーブ項目 &1");
    win::AppendMenuA(file, win::MF_POPUP, reinterpret_cast<uintptr_t>(load), "ロード(&L)");
    win::AppendMenuA(file, win::MF_POPUP, reinterpret_cast<uintptr_t>(save_menu), "セーブ(&S)");
    win::AppendMenuA(file, win::MF_STRING, kQuit, "終了(&X)\tAlt+F4");
    return file;
  }
  // Changes only the cached entry and writes no file. The slot is used as an index without a
  // check, and a caption longer than its field is cut.
  static void Saved(int slot, uint64_t file_time, const char* caption) {
    save::SaveSlotInfo& info = save::save_slot_info_table()[static_cast<size_t>(slot)];
    info.exists = 1;
    info.time = save::SlotTimeFromFileTime(file_time);
    std::snprintf(info.header.caption, sizeof info.header.caption, "%s", caption);
  }
  std::string Text(int id) const {
    std::string text;
    win::GetMenuStringA(file_, static_cast<win::UINT>(id), win::MF_BYCOMMAND, &text);
    return text;
  }
  win::UINT State(int id) const { return win::GetMenuState(file_, static_cast<win::UINT>(id), win::MF_BYCOMMAND); }
  bool Bold(int id) const { return (State(id) & win::MF_DEFAULT) != 0; }
  bool Grey(int id) const { return (State(id) & win::MF_GRAYED) != 0; }

  platform::clock::ManualSource clock_;
  // Declared after the clock it points to, so it is destroyed first and never refers to a dead
  // clock.
  platform::clock::ScopedSource scoped_{&clock_};
  win::HMENU file_ = nullptr;
};

TEST_F(WindowMenuSlots, WithoutSavesLoadItemsAreGreyNoDataAndNothingIsBold) {
  save::UpdateSaveLoadWindowMenu(file_);
  // The first and last item of each load group, which catches a range that stops one short.
  for (int slot : {0, 9, 100, 110}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(Text(save::kFirstLoadCommand + slot), "データ無し");
    EXPECT_TRUE(Grey(save::kFirstLoadCommand + slot));
    EXPECT_FALSE(Bold(save::kFirstLoadCommand + slot));
  }
  EXPECT_FALSE(Grey(save::kFirstSaveCommand + 0));
  EXPECT_TRUE(Grey(save::kFirstSaveCommand + 105)) << "automatic slots cannot be saved to";
}

TEST_F(WindowMenuSlots, TheNewestSaveIsBoldAndLosesItWhenAnotherBecomesNewer) {
  Saved(5, kMarch5, "five");
  // File times count 100 ns steps, so 10000000 is one second. Slots 7 and 8 are both one second
  // newer than 5, which makes the tie.
  Saved(7, kMarch5 + 10000000, "seven");
  Saved(8, kMarch5 + 10000000, "eight, same time");
  save::UpdateSaveLoadWindowMenu(file_);
  EXPECT_TRUE(Bold(save::kFirstLoadCommand + 7));
  EXPECT_TRUE(Bold(save::kFirstSaveCommand + 7));
  EXPECT_FALSE(Bold(save::kFirstLoadCommand + 8)) << "a tie keeps the earlier slot";
  EXPECT_FALSE(Bold(save::kFirstLoadCommand + 5));
  EXPECT_FALSE(Grey(save::kFirstLoadCommand + 5));
  EXPECT_EQ(Text(save::kFirstLoadCommand + 5), "2024/03/05 16:08:09 five");

  // Two seconds past the first time, so slot 5 overtakes 7. The second update must also take the
  // bold state off 7, not just set it on 5.
  Saved(5, kMarch5 + 20000000, "five again");
  save::UpdateSaveLoadWindowMenu(nullptr);  // the remembered menu
  EXPECT_TRUE(Bold(save::kFirstLoadCommand + 5));
  EXPECT_FALSE(Bold(save::kFirstLoadCommand + 7));
  EXPECT_EQ(Text(save::kFirstLoadCommand + 7), "2024/03/05 16:08:10 seven");
}

TEST_F(WindowMenuSlots, TheInterruptItemIsNeverBold) {
  // The newest save by far, yet bold goes to slot 103; being left out of that choice does not make
  // the item grey.
  Saved(110, kMarch5 + 50000000, "interrupted");
  Saved(103, kMarch5, "auto");
  save::UpdateSaveLoadWindowMenu(file_);
  EXPECT_FALSE(Bold(save::kFirstLoadCommand + 110));
  EXPECT_FALSE(Grey(save::kFirstLoadCommand + 110));
  EXPECT_TRUE(Bold(save::kFirstLoadCommand + 103));
  // The saves at 103 and 110 lie outside the searched range, so the answer is -1 for none.
  EXPECT_EQ(save::FindNewestSlot(0, 100), -1);
}

TEST_F(WindowMenuSlots, TheQuitItemShowsTheCloseBitmapOnlyWhenTheMachineFlagSaysSo) {
  // The two values differ only in bit 0, the one that decides the bitmap.
  for (uint32_t flags : {0x1Eu, 0x1Fu}) {
    SCOPED_TRACE(flags);
    // A new menu for each value, so a bitmap set in one round cannot show up in the next.
    win::HMENU file = BuildFileMenu();
    save::toplevel_links_t links;
    links.machine_windows_flags = [flags] { return flags; };
    save::SetToplevelLinks(std::move(links));
    save::UpdateSaveLoadWindowMenu(file);
    EXPECT_EQ(win::GetMenuItemBitmap(file, kQuit, win::MF_BYCOMMAND),
              flags & 1 ? win::MenuItemBitmap::kPopupClose : win::MenuItemBitmap::kNone);
    save::UpdateSaveLoadWindowMenu(file_);  // the remembered menu must not outlive the test
    win::DestroyMenu(file);
  }
}

TEST_F(WindowMenuSlots, ScriptCommandsCarryTheSlotsIdAndTheAskingCode) {
  struct Case {
    bool load;
    int slot, n;
    uintptr_t wparam;
  };
  // The low word is the item id and the high word depends on n: -1 gives 0x7F01, 2 gives 0x7F00
  // and 0 leaves it empty. Save slot 3 becomes 40403 and load slot 0 becomes 40200. Slots 111 and
  // -5 are out of range and give id 0, but a message is still posted.
  const Case cases[] = {
      {false, 3, -1, 0x7F01u << 16 | 40403},
      {false, 3, 2, 0x7F00u << 16 | 40403},
      {true, 0, 0, 40200},
      {true, 111, -1, 0x7F01u << 16},
      {false, -5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    if (c.load) {
      save::PostLoadGameFile(c.slot, c.n);
    } else {
      save::PostSaveGameFile(c.slot, c.n);
    }
    win::MSG m{};
    // Removes the message as it checks it, so each case reads its own.
    ASSERT_TRUE(win::PeekMessage(&m, nullptr, win::WM_COMMAND, win::WM_COMMAND, win::PM_REMOVE));
    EXPECT_EQ(m.wParam, c.wparam);
  }
}

}  // namespace
