// The in-game system menu: its entries as the flags and open menus allow, what each choice
// does, the screen-mode caption that follows a switch, the settings commands that close every
// menu first, and the group that opens, toggles and closes together.
#include "save/menus/system_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "save/format/save_slot_info.h"
#include "save/menus/message_box.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/toplevel_process.h"
#include "script/system_flags.h"
#include "tests/save/menus/toplevel_fixture.h"

namespace {

namespace save = velkor::save;
using toplevel_test::ToplevelTest;

// One notice from the toplevel listener. The tests expect two for an overlay's life: index 0 as it
// opens and index 1 as it ends.
struct Heard {
  bool opening;
  bool game_changed;
  int32_t result;
};

// The user pointer is the fixture's heard vector, so the listener must be removed before the
// fixture is destroyed.
void RecordListener(bool opening, bool game_changed, void* user, int32_t result) {
  static_cast<std::vector<Heard>*>(user)->push_back({opening, game_changed, result});
}

// A save or load menu as the stack queries see one.
struct stand_in_save_menu_t : save::toplevel_menu_t {
  using toplevel_menu_t::toplevel_menu_t;
  // Decisions are ignored: the tests need this menu only to be present on the stack and recognised
  // by its type.
  void on_decide(menu2::CMenu2&, bool, const menu2::CMenu2::Cell*, bool) override {}
};

struct Entry {
  std::string caption;
  int64_t payload;
  uint32_t colour;
  // Caption, payload and colour must all match, which lets a whole menu be compared as one vector.
  bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print readable entries. The stream is switched back to decimal after
// the colour, or the payload of the next entry would be printed in hex.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.caption << ", " << e.payload << ", " << std::hex << e.colour << std::dec << "}";
}

class SystemMenu : public ToplevelTest {
 protected:
  void SetUp() override {
    ToplevelTest::SetUp();
    kept_slots_ = save::save_slot_info_table();  // the window menu's refresh reads the slot files
    // The flag words are global, so their values are kept here and written back in TearDown; each
    // test then starts with all three entries allowed.
    for (int id : kFlags) kept_flags_[static_cast<size_t>(id)] = SystemFlagWord(id);
    SetFlags(true, true, true);
    menu_result = 0;
    save::toplevel_kinds_t kinds;
    // The stack queries learn through this function which menus count as save or load menus. It is
    // set before RegisterSystemMenuKind, which adds its own query and keeps this one.
    kinds.is_save_load_menu = [](const save::toplevel_menu_t& m) {
      return dynamic_cast<const stand_in_save_menu_t*>(&m) != nullptr;
    };
    save::SetToplevelKinds(kinds);
    save::RegisterSystemMenuKind();
    AddToplevelListener(RecordListener, &heard);
  }
  void TearDown() override {
    // The base class goes first, while the listener is still registered; a notice sent during that
    // step still lands in a living vector.
    ToplevelTest::TearDown();
    RemoveToplevelListener(RecordListener, &heard);
    for (int id : kFlags) SystemFlagWord(id) = kept_flags_[static_cast<size_t>(id)];
    save::save_slot_info_table() = kept_slots_;
    menu_result = 0;
  }

  // Writes all three words on each call, so a case never depends on the flags left by the case
  // before it.
  static void SetFlags(bool save_allowed, bool load_allowed, bool restart_allowed) {
    SystemFlagWord(kSaveEnable) = save_allowed ? 1 : 0;
    SystemFlagWord(kLoadEnable) = load_allowed ? 1 : 0;
    SystemFlagWord(kRestartEnable) = restart_allowed ? 1 : 0;
  }

  // Finds the system menu wherever it lies in the stack, since boxes and save menus may be pushed
  // over or under it. Null means it is not open.
  static save::system_menu_t* Menu() {
    for (const auto& m : save::toplevel_stack()) {
      if (auto* menu = dynamic_cast<save::system_menu_t*>(m.get())) return menu;
    }
    return nullptr;
  }

  // Reads the entries in display order. The payload is the number a choice acts on; a greyed entry
  // carries 0.
  static std::vector<Entry> Entries(save::system_menu_t& menu) {
    std::vector<Entry> entries;
    for (int i = 0; i < menu.widget->GetCurrentLineSize(); ++i) {
      const menu2::CMenu2Item* item = menu.widget->LineItem(static_cast<size_t>(i));
      entries.push_back({item->text, item->payload.int_value(), item->colour});
    }
    return entries;
  }

  // Matches the exact caption and returns the first hit, or -1, which Choose turns into a failure
  // before any callback runs.
  static int IndexOf(save::system_menu_t& menu, const std::string& caption) {
    for (int i = 0; i < menu.widget->GetCurrentLineSize(); ++i) {
      if (menu.widget->LineItem(static_cast<size_t>(i))->text == caption) return i;
    }
    return -1;
  }

  // Chooses the entry as the widget's decide callback would.
  static void Choose(const std::string& caption, bool alternate = false) {
    save::system_menu_t* menu = Menu();
    ASSERT_NE(menu, nullptr);
    const menu2::CMenu2::Cell cell{0, IndexOf(*menu, caption)};
    ASSERT_GE(cell.index, 0) << caption;
    menu->widget->on_decide(*menu->widget, true, &cell, alternate);
  }

  // Every message posted (to no window, as the links and the hooks here are given none).
  static std::vector<platform::win::MSG> DrainAll() {
    // Messages are removed as they are read, so the queue is empty afterwards. Tests also call
    // this just before an action to discard what opening the menu may have posted.
    std::vector<platform::win::MSG> taken;
    platform::win::MSG message{};
    while (platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE)) taken.push_back(message);
    return taken;
  }
  // Keeps only the message and its wParam, which is enough to tell the commands apart. It drains
  // the queue too, so a second call straight after returns nothing.
  static std::vector<std::pair<uint32_t, uintptr_t>> Posted() {
    std::vector<std::pair<uint32_t, uintptr_t>> posted;
    for (const auto& m : DrainAll()) posted.emplace_back(m.message, m.wParam);
    return posted;
  }

  // These ids are used directly as indexes into kept_flags_, so an added flag must have an id
  // below its 32 places.
  static constexpr std::array<int, 3> kFlags = {kLoadEnable, kSaveEnable, kRestartEnable};
  std::array<int32_t, 32> kept_flags_{};
  save::SaveSlotInfoTable kept_slots_{};
  std::vector<Heard> heard;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;

TEST_F(SystemMenu, EntriesPayloadsAndGreysFollowTheFlagsTheScreenModeAndAnOpenSaveMenu) {
  struct Case {
    bool save_allowed, load_allowed, restart_allowed, script_menu_open, windowed;
    std::vector<Entry> entries;
  };
  // A forbidden entry keeps its place but turns grey with payload 0, so positions never shift. The
  // second case forbids saving and restarting: rows 0 and 4 read 0 and grey, the others keep their
  // numbers. The fourth allows everything, yet the open script menu still greys saving and
  // loading. The third row names the mode to switch to, so a windowed program offers full screen.
  const Case cases[] = {
      {true, true, true, false, true,
       {{"セーブ", 1, kWhite}, {"ロード", 2, kWhite}, {"フルスクリーンにする", 4, kWhite}, {"環境設定", 5, kWhite},
        {"タイトルに戻る", 7, kWhite}, {"ゲーム終了", 8, kWhite}, {"もどる", 3, kWhite}}},
      {false, true, false, false, false,
       {{"セーブ", 0, kGrey}, {"ロード", 2, kWhite}, {"ウィンドウ表示にする", 4, kWhite}, {"環境設定", 5, kWhite},
        {"タイトルに戻る", 0, kGrey}, {"ゲーム終了", 8, kWhite}, {"もどる", 3, kWhite}}},
      {true, false, true, false, true,
       {{"セーブ", 1, kWhite}, {"ロード", 0, kGrey}, {"フルスクリーンにする", 4, kWhite}, {"環境設定", 5, kWhite},
        {"タイトルに戻る", 7, kWhite}, {"ゲーム終了", 8, kWhite}, {"もどる", 3, kWhite}}},
      {true, true, true, true, true,
       {{"セーブ", 0, kGrey}, {"ロード", 0, kGrey}, {"フルスクリーンにする", 4, kWhite}, {"環境設定", 5, kWhite},
        {"タイトルに戻る", 7, kWhite}, {"ゲーム終了", 8, kWhite}, {"もどる", 3, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.save_allowed << c.load_allowed << c.restart_allowed << c.script_menu_open
                                    << c.windowed);
    SetFlags(c.save_allowed, c.load_allowed, c.restart_allowed);
    shell.windowed = c.windowed;
    if (c.script_menu_open) save::PushToplevelMenu(std::make_shared<stand_in_save_menu_t>(false));
    // A script's save menu keeps the toggle shut; the system menu opens over it only directly.
    ASSERT_TRUE(save::OpenSystemMenu());
    save::system_menu_t* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(*menu), c.entries);
    EXPECT_TRUE(menu->from_system_menu);
    EXPECT_TRUE(menu->widget->wrap_vertical);
    for (int i = 0; i < menu->widget->GetCurrentLineSize(); ++i) {
      // Holds for greyed entries as well: they have the same flags as the rest, and their inactive
      // colour is dimmed from the grey.
      EXPECT_EQ(menu->widget->LineItem(static_cast<size_t>(i))->flags, 0x10000);
      EXPECT_EQ(menu->widget->LineItem(static_cast<size_t>(i))->inactive_colour,
                menu2::DimColour(menu->widget->LineItem(static_cast<size_t>(i))->colour));
    }
    // The stack must be empty before the next case, because OpenSystemMenu refuses while a system
    // menu is already open.
    save::CloseAllToplevelMenus();
  }
}

TEST_F(SystemMenu, EachChoiceSoundsPostsAndClosesAsItsEntrySays) {
  using platform::win::WM_CLOSE;
  using platform::win::WM_COMMAND;
  struct Case {
    const char* caption;
    bool alternate;
    std::vector<std::string> sounds;
    std::vector<std::pair<uint32_t, uintptr_t>> posted;
    bool stays_open;
  };
  // The settings entry is the one whose command depends on the alternate choice: 41050 normally,
  // 41051 with it. Going to the title and quitting make no sound here and leave the menu open;
  // they only post their message.
  const Case cases[] = {
      {"セーブ", false, {"se001"}, {}, true},
      {"ロード", false, {"se001"}, {}, true},
      {"フルスクリーンにする", false, {"se001"}, {{WM_COMMAND, 41004}}, true},
      {"環境設定", false, {"se001"}, {{WM_COMMAND, 41050}}, false},
      {"環境設定", true, {"se001"}, {{WM_COMMAND, 41051}}, false},
      {"タイトルに戻る", false, {}, {{WM_COMMAND, 41002}}, true},
      {"ゲーム終了", false, {}, {{WM_CLOSE, 0}}, true},
      {"もどる", false, {"se002"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.caption << " " << c.alternate);
    ASSERT_TRUE(save::OpenSystemMenu());
    // A box opened from the menu goes with it.
    save::PushMessageBox(true, "from the menu", nullptr, platform::win::MB_OK, nullptr);
    // Sounds and messages from opening the menu and the box are dropped here, so the comparisons
    // below see only what the choice caused.
    shell.sounds.clear();
    DrainAll();
    Choose(c.caption, c.alternate);
    EXPECT_EQ(shell.sounds, c.sounds);
    EXPECT_EQ(Posted(), c.posted);
    EXPECT_EQ(save::IsSystemMenuOpen(), c.stays_open);
    if (c.stays_open) {
      // The save and load entries may add their own menu on top.
      EXPECT_GE(save::toplevel_stack().size(), 2u);
      EXPECT_NE(save::FindMessageBox(), save::toplevel_stack().end());
    } else {
      // The box was pushed as belonging to the system menu, so closing the group takes it along
      // and nothing is left.
      EXPECT_TRUE(save::toplevel_stack().empty());
    }
    save::CloseAllToplevelMenus();
  }
}

TEST_F(SystemMenu, DisabledEntryAndAnEntryWithoutANumberRefuseAndCancelClosesTheGroup) {
  SetFlags(false, true, true);
  ASSERT_TRUE(save::OpenSystemMenu());
  Choose("セーブ");
  // An empty payload holds no number to act on. The entry looks enabled, being white, yet must be
  // refused with the same sound as the greyed one.
  Menu()->widget->AddItem(menu2::CMenu2Item(0x10000, "odd", 0xFFFFFFFFu, any::CAny()));
  Choose("odd");
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se003", "se003"}));
  EXPECT_TRUE(save::IsSystemMenuOpen());
  EXPECT_TRUE(DrainAll().empty());
  // The menu has eight entries with the added one, so index 99 lies past the end. Neither this
  // cell nor a null one may add a third sound.
  const menu2::CMenu2::Cell beyond{0, 99};
  Menu()->widget->on_decide(*Menu()->widget, true, &beyond, false);
  Menu()->widget->on_decide(*Menu()->widget, true, nullptr, false);
  EXPECT_EQ(shell.sounds.size(), 2u) << "no entry there: nothing happens";

  save::PushToplevelMenu(std::make_shared<stand_in_save_menu_t>(false));
  // False as the second argument means cancel, so no cell is needed. The menu pushed just before
  // belongs to a script and must outlive the group.
  Menu()->widget->on_decide(*Menu()->widget, false, nullptr, false);
  EXPECT_EQ(shell.sounds.back(), "se002");
  EXPECT_FALSE(save::IsSystemMenuOpen());
  EXPECT_EQ(save::toplevel_stack().size(), 1u) << "the script's menu stays";
}

TEST_F(SystemMenu, AnEntryOfAnotherNumberLeavesItForTheListenersAsTheOverlayEnds) {
  ASSERT_TRUE(save::OpenSystemMenu());
  // No entry of the menu uses 6: its payloads are 1 to 5, 7 and 8. The choice sounds as accepted,
  // closes the overlay, and the number arrives as the result of the closing notice.
  Menu()->widget->AddItem(menu2::CMenu2Item(0x10000, "six", 0xFFFFFFFFu, any::CAny(int64_t{6})));
  Choose("six");
  EXPECT_EQ(shell.sounds, std::vector<std::string>({"se001"}));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_FALSE(heard[1].opening);
  EXPECT_FALSE(heard[1].game_changed);
  EXPECT_EQ(heard[1].result, 6);
  EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(SystemMenu, ScreenModeSwitchRefreshesTheCaptionOfTheOpenMenuAfterTheWindowPerformedIt) {
  shell.windowed = false;
  ASSERT_TRUE(save::OpenSystemMenu());
  save::system_menu_t* menu = Menu();
  const int index = IndexOf(*menu, "ウィンドウ表示にする");
  ASSERT_EQ(index, 2);
  // A fixed width is set first, so that its return to kAutoSize shows the refresh asked for a new
  // layout.
  menu->widget->SetSize(120.0f, menu2::kAutoSize);
  const uint32_t revision = menu->widget->LineItem(2)->revision;
  DrainAll();

  // The hook returns true to let the window handle the command, and posts a refresh message to
  // itself. Being queued, that message is handled after the window has switched, when the new mode
  // can be read.
  EXPECT_TRUE(Overlay()->hook(nullptr, platform::win::WM_COMMAND, 41004, 0)) << "the window still switches";
  const auto posted = DrainAll();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, save::kRefreshScreenModeCaptionMessage);
  EXPECT_EQ(menu->widget->LineItem(2)->text, "ウィンドウ表示にする") << "not before the switch is done";

  // Stands for the window having performed the switch; only then is the refresh message delivered.
  shell.windowed = true;
  EXPECT_TRUE(Overlay()->hook(nullptr, save::kRefreshScreenModeCaptionMessage, 0, 0));
  EXPECT_EQ(Menu(), menu) << "the same menu, not a new one";
  EXPECT_EQ(menu->widget->LineItem(2)->text, "フルスクリーンにする");
  // The revision tells that the text changed, so it must differ from the earlier one, and 0 is not
  // a permitted value.
  EXPECT_NE(menu->widget->LineItem(2)->revision, revision);
  EXPECT_NE(menu->widget->LineItem(2)->revision, 0u);
  EXPECT_EQ(menu->widget->size[0], menu2::kAutoSize) << "the width follows the new caption";
  EXPECT_EQ(menu->widget->LineItem(2)->payload.int_value(), 4);

  // Adding 1 to 0xFFFFFFFF wraps to 0, so the counter must step on to 1. The mode is changed back
  // as well, because an unchanged caption would not raise the revision.
  menu->widget->LineItem(2)->revision = 0xFFFFFFFFu;
  shell.windowed = false;
  Overlay()->hook(nullptr, save::kRefreshScreenModeCaptionMessage, 0, 0);
  EXPECT_EQ(menu->widget->LineItem(2)->revision, 1u) << "the counter skips 0";
  const uint32_t settled = menu->widget->LineItem(2)->revision;
  Overlay()->hook(nullptr, save::kRefreshScreenModeCaptionMessage, 0, 0);
  EXPECT_EQ(menu->widget->LineItem(2)->revision, settled) << "an unchanged caption is left alone";
}

TEST_F(SystemMenu, SettingsCommandClosesEveryMenuFirstThenComesBackMarkingTheGameChanged) {
  for (uintptr_t id : {41011u, 41013u, 41015u, 41050u, 41051u}) {
    SCOPED_TRACE(id);
    // Each pass adds an opening and a closing notice, so the list is emptied to keep the closing
    // one at index 1.
    heard.clear();
    ASSERT_TRUE(save::OpenSystemMenu());
    // A script's box is pushed too, showing that a settings command closes the whole stack and not
    // just the system menu's group.
    save::PushMessageBox(false, "a script's box", nullptr, platform::win::MB_OK, nullptr);
    DrainAll();
    // False keeps the command from the window this time. The hook closes the menus and posts the
    // same command again, so it comes back with no overlay in the way.
    EXPECT_FALSE(Overlay()->hook(nullptr, platform::win::WM_COMMAND, id, 1234)) << "consumed for now";
    EXPECT_TRUE(save::toplevel_stack().empty());
    EXPECT_EQ(Overlay(), nullptr);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].game_changed);
    const auto posted = DrainAll();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, platform::win::WM_MOUSEMOVE);
    EXPECT_EQ(posted[1].message, platform::win::WM_COMMAND);
    EXPECT_EQ(posted[1].wParam, id);
    // The lParam is not carried over: 1234 went in and 0 comes back.
    EXPECT_EQ(posted[1].lParam, 0);
  }
  ASSERT_TRUE(save::OpenSystemMenu());
  // Commands outside the settings list pass straight through and leave the menu open. 41010 and
  // 41016 lie just beside listed ids, which guards the edges, and 41002 is the command of the
  // title entry.
  for (uintptr_t id : {41010u, 41016u, 41020u, 41002u}) {
    EXPECT_TRUE(Overlay()->hook(nullptr, platform::win::WM_COMMAND, id, 0)) << id;
  }
  EXPECT_TRUE(Overlay()->hook(nullptr, save::kToplevelUpdateMessage, 0, 0));
  EXPECT_TRUE(save::IsSystemMenuOpen());
}

TEST_F(SystemMenu, GroupClosesWithoutTheScriptsMenusAndOpensOnce) {
  EXPECT_FALSE(save::CloseSystemMenuGroup(false)) << "nothing to close";
  ASSERT_TRUE(save::OpenSystemMenu());
  // A second open is refused and adds nothing to the stack.
  EXPECT_FALSE(save::OpenSystemMenu());
  EXPECT_EQ(save::toplevel_stack().size(), 1u);
  // Three more are pushed over the menu: a script's box, then a box and a save menu of the system
  // menu's own. Closing the group must pick its members out of the stack and leave the script's
  // box, although it lies between them.
  save::PushMessageBox(false, "script", nullptr, platform::win::MB_OK, nullptr);
  save::PushMessageBox(true, "from the menu", nullptr, platform::win::MB_OK, nullptr);
  save::PushToplevelMenu(std::make_shared<stand_in_save_menu_t>(true));
  EXPECT_TRUE(save::CloseSystemMenuGroup(true));
  ASSERT_EQ(save::toplevel_stack().size(), 1u);
  EXPECT_FALSE(save::toplevel_stack().front()->from_system_menu);
  EXPECT_FALSE(save::IsSystemMenuOpen());
  save::CloseAllToplevelMenus();
  // The overlay lasts until the script's box has gone too, so there is one closing notice for
  // everything, and it still carries the change reported when the group closed.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[1].game_changed) << "the group closed as a change";
}

TEST_F(SystemMenu, ToggleOpensAndClosesTheGroupAndWaitsForAScriptsSaveMenu) {
  EXPECT_TRUE(save::ToggleSystemMenu());
  EXPECT_TRUE(save::IsSystemMenuOpen());
  EXPECT_NE(Overlay(), nullptr) << "the game beneath is frozen";
  EXPECT_TRUE(Frame()) << "the frame's update goes on below";
  save::PushMessageBox(true, "from the menu", nullptr, platform::win::MB_YESNO, nullptr);
  // The second toggle closes the box opened from the menu along with the menu itself, and reports
  // no change to the game.
  EXPECT_TRUE(save::ToggleSystemMenu());
  EXPECT_TRUE(save::toplevel_stack().empty());
  EXPECT_EQ(Overlay(), nullptr);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_FALSE(heard[1].game_changed);

  // Pushed as a script's own save menu, this makes the toggle refuse. OpenSystemMenu called
  // directly has no such check.
  save::PushToplevelMenu(std::make_shared<stand_in_save_menu_t>(false));
  EXPECT_FALSE(save::ToggleSystemMenu());
  EXPECT_FALSE(save::IsSystemMenuOpen());
  save::CloseAllToplevelMenus();

  // The stack is empty by now, so the refusal can come only from the closing state.
  shell.closing = true;
  EXPECT_FALSE(save::ToggleSystemMenu()) << "not while the program quits";
  EXPECT_TRUE(save::toplevel_stack().empty());
}

TEST_F(SystemMenu, RegisteringItsKindKeepsTheOtherKinds) {
  // This query was set in SetUp before the system menu registered its own; both must be there
  // afterwards.
  EXPECT_TRUE(static_cast<bool>(save::ToplevelKinds().is_save_load_menu));
  EXPECT_TRUE(static_cast<bool>(save::ToplevelKinds().is_system_menu));
  ASSERT_TRUE(save::OpenSystemMenu());
  // The system menu alone leaves input free. A save menu on top of it takes input, even when it
  // was opened from the system menu.
  EXPECT_TRUE(save::IsToplevelInputFree());
  save::PushToplevelMenu(std::make_shared<stand_in_save_menu_t>(true));
  EXPECT_TRUE(save::IsSaveLoadMenuOpen());
  EXPECT_FALSE(save::IsToplevelInputFree());
}

}  // namespace
