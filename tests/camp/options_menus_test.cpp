// The options menu and the game-options list: their rows, what each row opens
// or changes, the settings file's "write only once stored or off the default"
// rule, and the organizing help cut out of its one help text.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/camp_facility.h"
#include "camp/menu/command_menu.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/config_menu.h"
#include "camp/options/option_settings.h"
#include "camp/options/sort_choice_help.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "tests/camp/options_fixture.h"
#include "vlib/registry_settings.h"

namespace {

namespace camp = velkor::camp;

// Checks the options menu and its game-options list from the text helpers up to stored settings.
// The fixture links the menus to a map of named integers, opens a camp in scenario or battle mode
// and takes the newest menu from the focus stack. Tests then call decide with a row's payload, as
// a chosen row would, and look at the map, the settings file, the sound effects and whether the
// menu is still open. Each camp must be fully released before another is started.
TEST(CampSortChoiceHelp, CutsEachChoiceAndTheShiftNoteOutOfTheHelpText) {
  const std::string note =
      "Shiftキーを押しながら道具一覧を開いたときは "
      "この設定を無視し、整頓コマンドを表示します。";
  struct row_t {
    const char* what;
    std::string help;
    int choice;
    std::string body;
  };
  const std::string program_help(camp::sort_help_text());
  // A line with a tab is a choice, counted from 0; the text after its tabs is the body. In the CR
  // LF case "Head" has no tab and is not counted, so choice 1 is "second". The closing note
  // follows after a slash, with its trailing spaces kept and its line break removed. Choice 2
  // never gets the note, even where the text has one.
  const row_t rows[] = {
      {"choice 0", program_help, 0, "{00}整頓コマンドが表示されません。/{00}" + note},
      {"choice 1, one tab", program_help, 1, "{00}ダンジョン内では整頓コマンドが表示されません。/{00}" + note},
      {"choice 2 has no note", program_help, 2, "{00}整頓コマンドが表示されます。"},
      {"choice 3", program_help, 3, "{00}道具一覧を開くたびに自動で整頓します。/{00}" + note},
      {"no tab lines: the note alone", "Organize?\n\nKeep Shift held to see it.", 0, "Keep Shift held to see it."},
      {"no tab lines, choice 2: nothing", "Organize?\n\nKeep Shift held to see it.", 2, ""},
      {"CR LF breaks", "Head\r\na\t\tfirst\r\nb\tsecond\r\n\r\nclosing note  \r\n", 1, "{00}second/{00}closing note  "},
      {"a choice beyond the lines", "a\tone\n\nnote", 3, "note"},
      {"no note after the last line", "a\tone\nb\ttwo", 0, "{00}one"},
      {"empty text", "", 0, ""},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(camp::sort_choice_help(row.help, row.choice), row.body);
  }
}

// The first flag appends the mark {20} after a backtick; the second adds one {00} before the label
// and another before the mark. With both set, "Never" becomes "{00}{00} Never`{00}{20}".
TEST(CampOptionLabel, MarksTheChosenValueInAColumnOfItsOwn) {
  EXPECT_EQ(camp::format_option_label("Skip", false, false), "{00} Skip");
  EXPECT_EQ(camp::format_option_label("Skip", true, false), "{00} Skip`{20}");
  EXPECT_EQ(camp::format_option_label("Never", false, true), "{00}{00} Never");
  EXPECT_EQ(camp::format_option_label("Never", true, true), "{00}{00} Never`{00}{20}");
}

// The camp's side of the options: in a battle or not.
class OptionsIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return battle; }
  // Counts the requests and returns the preset answer. It starts as refused, so a test must change
  // the answer before leaving a battle can succeed.
  int32_t open_manual(frame_t, int32_t) override {
    ++posted;
    return answer;
  }
  bool battle = false;
  int posted = 0;
  int32_t answer = refused;
};

class CampOptionsMenus : public camp_test::OptionsMenuTest {
 protected:
  void SetUp() override {
    OptionsMenuTest::SetUp();
    for (int32_t id : {41, 61, 66, 67, 68, 69, 70, 72, 80, 173}) get_bt_text_group(0)[id] = "text" + std::to_string(id);
    // The lookup hands out pointers into settings_, so a menu's change is seen in the map at once.
    // An unknown name gives null.
    camp::set_option_links({[this](const char* name) -> int* {
                              auto found = settings_.find(name);
                              return found != settings_.end() ? &found->second : nullptr;
                            },
                            [] { return false; }});
  }
  void TearDown() override {
    root_.reset();
    // The links set in SetUp capture this fixture, so they are replaced before it is destroyed;
    // otherwise a later lookup would reach a dead object.
    camp::set_option_links({[](const char*) -> int* { return nullptr; }, [] { return false; }});
    reset_bt_text();
    OptionsMenuTest::TearDown();
  }

  // The options menu over a plain menu of a camp opened from the scenario (mode
  // 0) or a battle.
  std::shared_ptr<camp::config_menu_t> Open(bool battle) {
    io_->battle = battle;
    base_ = std::make_shared<camp::camp_t>(battle ? 1 : 0);
    EXPECT_EQ(camp::start_camp_process(base_, io_), 1);
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), camp::node_t::path_t{}, 2);
    root_->build();
    if (!camp::open_config_menu(*root_, Fresh())) return nullptr;
    return std::dynamic_pointer_cast<camp::config_menu_t>(camp::focus_stack.back().lock());
  }
  // The game-options list opened from the options menu.
  std::shared_ptr<camp::any_config_menu_t> OpenGameOptions(bool battle) {
    // Goes through the options menu's own row, so the list gets its parent and focus as in play.
    // The fixture keeps no pointer to either menu.
    std::shared_ptr<camp::config_menu_t> options = Open(battle);
    if (!options) return nullptr;
    options->decide(nullptr, any::CAny(int64_t{camp::kConfigGameOptions}), Fresh(), false);
    return std::dynamic_pointer_cast<camp::any_config_menu_t>(camp::focus_stack.back().lock());
  }
  // Reads a four-byte value from the user settings and tells whether it was there, which the map
  // can't show: a default in force may never have been written.
  static bool Stored(const char* name, uint32_t* value) {
    return ReadSetting(L"main", kUserSettingsRoot, name, value, 4, nullptr);
  }

  std::map<std::string, int> settings_ = {
      {"BtlSkipEnable", 0}, {"BtlTextVisible", 1}, {"BtlExclamation", 1}, {"BtlSortMode", 2}};
  std::shared_ptr<OptionsIo> io_ = std::make_shared<OptionsIo>();
  std::shared_ptr<camp::camp_t> base_;
  std::shared_ptr<camp_test::TestMenu> root_;
};

TEST_F(CampOptionsMenus, ListsItsRowsWithTheCloseRowInTheCampAndTheCloseButtonInBattle) {
  std::shared_ptr<camp::config_menu_t> menu = Open(false);
  ASSERT_NE(menu, nullptr);
  // The caption is not a row.
  EXPECT_EQ(Payloads(*menu), (std::vector<int64_t>{61, 66, 80, 72, 41}));
  // The first camp is taken down completely, from the menus to the process body, focus stack and
  // current system, so that the battle camp starts from nothing.
  menu.reset();
  root_.reset();
  camp::camp_process().release_body();
  camp::focus_stack.clear();
  camp::current_system.reset();

  menu = Open(true);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Payloads(*menu), (std::vector<int64_t>{61, 66, 80, 72}));
}

TEST_F(CampOptionsMenus, TheCommandMenusOptionsRowOpensTheOptionsMenu) {
  io_->battle = true;
  base_ = std::make_shared<camp::camp_t>(1);
  ASSERT_EQ(camp::start_camp_process(base_, io_), 1);
  std::shared_ptr<camp::command_menu_t> commands = camp::make_command_menu(*camp::running_camp_system());
  ASSERT_NE(commands, nullptr);
  // Drops the sounds made while opening, so the check below sees only those of the decision.
  fakes_.shell.effects.clear();
  commands->decide(nullptr, any::CAny(int64_t{camp::command_menu_t::kOptions}), Fresh(), false);
  EXPECT_NE(std::dynamic_pointer_cast<camp::config_menu_t>(camp::focus_stack.back().lock()), nullptr);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
}

TEST_F(CampOptionsMenus, LeavingTheBaseCampSetsItsResultAndClosesEveryMenu) {
  std::shared_ptr<camp::config_menu_t> menu = Open(false);
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int64_t{camp::kConfigLeave}), Fresh(), false);
  // Outside a battle the menu sets the camp's result itself and never asks the interface, hence no
  // posted request.
  EXPECT_EQ(base_->result, 3);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_EQ(menu->menu(), nullptr);
  EXPECT_EQ(io_->posted, 0);
}

TEST_F(CampOptionsMenus, InBattleLeavingGoesToTheInterfaceAndARefusalBuzzes) {
  std::shared_ptr<camp::config_menu_t> menu = Open(true);
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int64_t{camp::kConfigLeave}), Fresh(), false);
  // In battle the interface decides. A refusal leaves the result at 0 and the menu open with the
  // buzzer se003; result_close_all then closes it.
  EXPECT_EQ(io_->posted, 1);
  EXPECT_EQ(base_->result, 0);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
  EXPECT_NE(menu->menu(), nullptr);

  io_->answer = camp::result_close_all;
  menu->decide(nullptr, any::CAny(int64_t{camp::kConfigLeave}), Fresh(), false);
  EXPECT_EQ(menu->menu(), nullptr);
}

TEST_F(CampOptionsMenus, GameOptionsListTheTogglesAndTheSortChoicesWithTheirMarks) {
  settings_["BtlSkipEnable"] = 1;
  settings_["BtlExclamation"] = 0;
  settings_["BtlSortMode"] = 3;
  std::shared_ptr<camp::any_config_menu_t> list = OpenGameOptions(false);
  ASSERT_NE(list, nullptr);
  // Sort choices carry -(mode + 1), so mode 0 is -1 and mode 3 is -4. The negative numbers keep
  // them apart from the toggles' text ids, and the 0 is the sort caption, which has no integer
  // payload.
  EXPECT_EQ(Payloads(*list), (std::vector<int64_t>{68, 69, 70, 0, -1, -2, -3, -4, 41}));
  std::vector<std::string> labels;
  list->menu()->for_each_row([&labels](const any::CAny&, auto& main, auto*) {
    labels.push_back(main.text);
    return true;
  });
  ASSERT_EQ(labels.size(), 9u);
  // Accepts both mark forms, since the indented sort choices put a {00} before the {20}.
  auto marked = [](const std::string& label) {
    return label.find("`{20}") != std::string::npos || label.find("`{00}{20}") != std::string::npos;
  };
  EXPECT_NE(labels[0].find("text68`{20}"), std::string::npos);
  EXPECT_TRUE(marked(labels[1]));
  EXPECT_FALSE(marked(labels[2]));
  EXPECT_FALSE(marked(labels[3])) << "the sort caption is never marked";
  EXPECT_FALSE(marked(labels[6]));
  EXPECT_TRUE(labels[7].ends_with("`{00}{20}")) << "mode 3 is marked";
}

TEST_F(CampOptionsMenus, SettingsAreWrittenOnlyOnceStoredOrAwayFromTheirDefault) {
  std::shared_ptr<camp::any_config_menu_t> list = OpenGameOptions(false);
  ASSERT_NE(list, nullptr);
  uint32_t value = 99;
  fakes_.shell.effects.clear();

  list->decide(nullptr, any::CAny(int64_t{-3}), Fresh(),
               false);  // mode 2 on a fresh installation
  EXPECT_FALSE(Stored("BtlSortMode", &value));
  EXPECT_EQ(settings_["BtlSortMode"], 2);
  // Payload -1 is mode 0, which differs from the default 2 and so creates the stored value. From
  // then on even a return to mode 2 is written.
  list->decide(nullptr, any::CAny(int64_t{-1}), Fresh(), false);
  ASSERT_TRUE(Stored("BtlSortMode", &value));
  EXPECT_EQ(value, 0u);
  list->decide(nullptr, any::CAny(int64_t{-3}), Fresh(), false);
  ASSERT_TRUE(Stored("BtlSortMode", &value));
  EXPECT_EQ(value, 2u) << "once stored, the default is written too";

  list->decide(nullptr, any::CAny(int64_t{camp::kTextVisibleRow}), Fresh(), false);
  EXPECT_EQ(settings_["BtlTextVisible"], 0);
  // The toggle goes 1, 0, 1. The second change returns to the starting value but is still written,
  // because the first one stored the setting.
  list->decide(nullptr, any::CAny(int64_t{camp::kTextVisibleRow}), Fresh(), false);
  EXPECT_EQ(settings_["BtlTextVisible"], 1);
  ASSERT_TRUE(Stored("BtlTextVisible", &value));
  EXPECT_EQ(value, 1u);

  EXPECT_FALSE(Stored("BtlSkipEnable", &value));
  // Five decisions were made, three on sort choices and two on the toggle. Each plays se001,
  // including the first, which stored nothing.
  EXPECT_EQ(fakes_.shell.effects, std::vector<std::string>(5, "se001"));
  EXPECT_NE(list->menu(), nullptr) << "changes rebuild the list in place";
}

TEST_F(CampOptionsMenus, SettingsChangedElsewhereRebuildTheOpenList) {
  std::shared_ptr<camp::any_config_menu_t> list = OpenGameOptions(false);
  ASSERT_NE(list, nullptr);
  auto first_label = [&list] {
    std::string label;
    list->menu()->for_each_row([&label](const any::CAny&, auto& main, auto*) {
      // Returning false ends the walk after the first row, the skip toggle.
      label = main.text;
      return false;
    });
    return label;
  };
  EXPECT_EQ(first_label().find("`{20}"), std::string::npos);
  settings_["BtlSkipEnable"] = 1;
  constexpr uint32_t kSettingsChanged = 0x416;
  // The message goes straight to the list's core. The map was changed behind the list's back, so
  // only this message can bring the new mark into its label.
  list->core->on_message(nullptr, kSettingsChanged, 0, 0);
  EXPECT_NE(first_label().find("`{20}"), std::string::npos);

  list->decide(nullptr, any::CAny(int64_t{41}), Fresh(), false);
  settings_["BtlSkipEnable"] = 0;
  list->core->on_message(nullptr, kSettingsChanged, 0, 0);
  EXPECT_EQ(list->menu(), nullptr) << "a closed list is not rebuilt";
}

TEST_F(CampOptionsMenus, InBattleTheListHoldsEightRowsAndClosesByItsButton) {
  std::shared_ptr<camp::any_config_menu_t> list = OpenGameOptions(true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Payloads(*list), (std::vector<int64_t>{68, 69, 70, 0, -1, -2, -3, -4}));
  fakes_.shell.effects.clear();
  // The list has no row 41 in battle, yet deciding that payload still closes it, with the sound
  // se002.
  list->decide(nullptr, any::CAny(int64_t{41}), Fresh(), false);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se002"}));
  EXPECT_EQ(list->menu(), nullptr);
}

TEST_F(CampOptionsMenus, UndecidableRowsBuzzAndChangeNothing) {
  std::shared_ptr<camp::any_config_menu_t> list = OpenGameOptions(false);
  ASSERT_NE(list, nullptr);
  fakes_.shell.effects.clear();
  // Three payloads that match no option: an empty one, -9, which would be mode 8 where the modes
  // end at 3, and 71, which lies just past the toggles 68 to 70.
  list->decide(nullptr, any::CAny(), Fresh(), false);
  list->decide(nullptr, any::CAny(int64_t{-9}), Fresh(), false);
  list->decide(nullptr, any::CAny(int64_t{71}), Fresh(), false);
  EXPECT_EQ(fakes_.shell.effects, std::vector<std::string>(3, "se003"));
  EXPECT_EQ(settings_["BtlSortMode"], 2);
}

}  // namespace
