// The bag list and the command menu of one bag item: which commands it offers in the camp and in
// a battle and which it greys, where it opens, what each command runs, its sounds, the save after
// an acting command and the refusal notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/core/lifecycle.h"
#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/belongings_menu.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/notice_opener.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// Opens the bag list and its command menu the way a player would and checks the rows, sounds,
// notices and saves that follow. BagIo stands in for the game data: its switches decide what is
// allowed and how an operation ends, and it writes down each operation the menu runs. The fixture
// fills the shared bag, texts and notice opener before a test and puts them back after it. A test
// usually sets the io and the bag, calls OpenCommands, clears the recorded sounds and then decides
// a command.
constexpr int32_t kPlayer = 0x100;
constexpr int32_t kCompanion = 0x200;

// The game data's answers for the bag, recording the operations the menu runs.
class BagIo : public camp::camp_io_t {
 public:
  bool in_battle() override { return battle; }
  int32_t get_player_race() override { return kPlayer; }
  bool can_use_item(int32_t) override { return enabled; }
  bool equip_check(int32_t, bool) override { return enabled; }
  bool can_unequip(int32_t, bool) override { return enabled; }
  bool drop_item(int32_t, bool) override { return enabled; }
  bool use_equipment_item(int32_t) override { return enabled; }
  // Each operation is recorded as its name and the bag index, such as "use:0", and returns the
  // answer the test has chosen. For a throw the mode becomes part of the name, so mode 2 on the
  // first row gives "throw2:0".
  int32_t consume_item(int32_t index, frame_t, data::item_t*, data::item_t*) override { return record("use", index); }
  int32_t equip_item(int32_t index, frame_t) override { return record("equip", index); }
  int32_t unequip_item(int32_t index) override { return record("take off", index); }
  int32_t throw_item(int32_t index, frame_t, int32_t mode) override {
    return record("throw" + std::to_string(mode), index);
  }
  int32_t unequip_item_in_battle(int32_t index, bool* keep_open) override {
    *keep_open = false;
    return record("put down", index);
  }

  int32_t record(const std::string& what, int32_t index) {
    calls.push_back(what + ":" + std::to_string(index));
    return answer;
  }

  bool battle = false;
  // One switch for all the permission checks above: a case has either everything allowed or
  // everything refused.
  bool enabled = true;
  int32_t answer = done;
  std::vector<std::string> calls;
};

velkor::info::unitinf_t Kind(int32_t id, int32_t kind, uint8_t use_kind = 0) {
  velkor::info::unitinf_t made{};
  made.id = id;
  made.kind = kind;
  made.value_switch = use_kind;
  made.stack_limit = 1;
  // Set for each kind, so an item made from it does not start out unidentified.
  made.flags1 = velkor::info::unitinf_t::kIdentifiedByDefault;
  return made;
}

struct row_t {
  int64_t payload;
  uint32_t colour;
  bool operator==(const row_t&) const = default;
};

// Found by googletest when a comparison fails. The colour is written in hex, and the stream goes
// back to decimal for the next payload.
void PrintTo(const row_t& row, std::ostream* out) { *out << "{" << row.payload << ", " << std::hex << row.colour << std::dec << "}"; }

class CampBelongingsMenuTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    // The bag, the battle texts and the pending save flag outlive a test, so the bag and the flag
    // are copied here for TearDown to put back.
    saved_bag_ = data::bag().records();
    // These are the commands the tests meet: 33 opens the bag list, 41 closes, 81 uses, 82 equips,
    // 83 takes off, 84 to 86 throw and 87 puts down. The fourth text of a command is the reason
    // shown on a refusal, here "why" and the number.
    for (int32_t id : {33, 41, 81, 82, 83, 84, 85, 86, 87}) {
      get_bt_text_group(0)[id] = "command" + std::to_string(id);
      get_bt_text_arrays(0)[id] = {"", "", "", "why" + std::to_string(id)};
    }
    // The opener records the text in place of showing a notice. The handle it returns must not be
    // null, or it would look as if no notice had opened.
    camp::install_notice_opener([this](const std::string& text, std::function<void()>, double) {
      notices.push_back(text);
      return std::make_shared<int>(0);
    });
    pending_before_ = velkor::battle::save_pending();
  }
  void TearDown() override {
    // The menus and the camp process go first, while the bag and the texts they were built from
    // are still in place.
    Close();
    velkor::battle::save_pending() = pending_before_;
    // The installed function holds a pointer to this fixture, so it must be removed before the
    // fixture is destroyed.
    camp::install_notice_opener(nullptr);
    reset_bt_text();
    data::bag().modify() = saved_bag_;
    CampTest::TearDown();
  }

  // Puts one item of the kind into an empty bag, worn by wearer when it is equipment.
  static void BagOf(const velkor::info::unitinf_t& kind, int32_t wearer = 0) {
    data::item_t item;
    item.init(&kind, 2);
    // The wearer is ignored for anything that is not equipment, so a potion is never worn whatever
    // the case says.
    if (item.is_equipment()) item.wearer = wearer;
    data::bag().modify() = {item};
  }

  // The bag list opened from the command menu, as the player opens it.
  std::shared_ptr<camp::itemlike_menu_t> OpenList() {
    EXPECT_EQ(camp::start_camp_process(facility(true, false, false), io_), 1);
    root_ = velkor::pre_shared::make<camp::command_menu_t>(camp::running_camp_system(), camp::node_t::path_t{});
    root_->build();
    root_->decide(nullptr, any::CAny(int32_t{33}), Fresh(), false);
    // The focus stack holds weak pointers and its last entry is the menu opened most recently. The
    // cast gives null when that is not the bag list, which OpenCommands checks.
    return std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  }
  // The command menu of the bag's first row, decided in the list.
  std::shared_ptr<camp::belongings_menu_t> OpenCommands() {
    list_ = OpenList();
    if (!list_) return nullptr;
    // Takes the first row that carries a bag record, passing over rows with any other payload.
    const camp_test::FoundRow row =
        camp_test::FindRow(*list_, [](const any::CAny& payload) { return camp::boxed<camp::row_payload_t>(payload) != nullptr; });
    if (row.item == nullptr) return nullptr;
    // Cleared just before the decision, so what is recorded afterwards belongs to the row and not
    // to opening the list.
    fakes_.shell.effects.clear();
    list_->decide(row.item, row.payload, Fresh(), false);
    chosen_ = row.item;
    return std::dynamic_pointer_cast<camp::belongings_menu_t>(camp::focus_stack.back().lock());
  }
  void Close() {
    // The fixture's own references go before the process is released, so they cannot keep a menu
    // alive past its system. Calling this twice is fine, which matters because tests call it
    // between cases and TearDown calls it again.
    list_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  static std::vector<row_t> Rows(camp::belongings_menu_t& menu) {
    std::vector<row_t> rows;
    menu.menu()->for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item& main, menu2::CMenu2Item*) {
      // Rows whose payload is not an int are left out. The colour is that of the main item; the
      // second item of a row is not looked at.
      if (payload.type() == any::CAny::int_type) rows.push_back({payload.int_value(), main.colour});
      return true;
    });
    return rows;
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    // Marks the input as a new press and not one held down.
    state.fresh = true;
    return state;
  }

  std::shared_ptr<BagIo> io_ = std::make_shared<BagIo>();
  std::shared_ptr<camp::command_menu_t> root_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
  // Not owned: it points into the list, so it is valid only until Close.
  const menu2::CMenu2Item* chosen_ = nullptr;
  std::vector<std::string> notices;
  std::vector<data::item_t> saved_bag_;
  bool pending_before_ = false;
};

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kGrey = 0xff808080u;

TEST_F(CampBelongingsMenuTest, OffersTheCommandsOfTheItemWhereThePlayerIs) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  const velkor::info::unitinf_t herb = Kind(0x06000001, 6);
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  struct case_t {
    const char* what;
    const velkor::info::unitinf_t* kind;
    int32_t wearer;
    bool battle;
    bool enabled;
    std::vector<row_t> rows;
    int32_t default_entry;
  };
  // A command that is not allowed stays in the menu as a grey row with a negative payload, so 81
  // becomes -81. The default entry goes with the first command: 3 for use, 1 for equip and 2 for
  // take off, or 0 when that command is grey or not offered. A sword worn by a companion still
  // offers equip, since only the player's own gear can be taken off here.
  const std::vector<case_t> cases = {
      {"camp potion", &potion, 0, false, true, {{81, kWhite}, {41, kWhite}}, 3},
      {"camp potion, unusable", &potion, 0, false, false, {{-81, kGrey}, {41, kWhite}}, 0},
      {"loose sword", &sword, 0, false, true, {{82, kWhite}, {41, kWhite}}, 1},
      {"sword the player wears", &sword, kPlayer, false, true, {{83, kWhite}, {41, kWhite}}, 2},
      {"sword a companion wears", &sword, kCompanion, false, true, {{82, kWhite}, {41, kWhite}}, 1},
      {"camp kind 6 is used", &herb, 0, false, true, {{81, kWhite}, {41, kWhite}}, 3},
      // In battle the close line is the list's close button, not a row.
      {"battle potion", &potion, 0, true, true, {{81, kWhite}, {84, kWhite}, {86, kWhite}, {85, kWhite}, {87, kWhite}}, 3},
      {"battle kind 6: only throws and put down", &herb, 0, true, true,
       {{84, kWhite}, {86, kWhite}, {85, kWhite}, {87, kWhite}}, 0},
      {"battle, nothing allowed", &sword, 0, true, false,
       {{-82, kGrey}, {-84, kGrey}, {-86, kGrey}, {-85, kGrey}, {-87, kGrey}}, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    io_->battle = c.battle;
    io_->enabled = c.enabled;
    BagOf(*c.kind, c.wearer);
    std::shared_ptr<camp::belongings_menu_t> menu = OpenCommands();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(*menu), c.rows);
    EXPECT_EQ(menu->default_entry, c.default_entry);
    // The local pointer has to go before Close, or this menu would outlive the camp system it was
    // opened in and reach into the next case.
    menu.reset();
    Close();
  }
}

TEST_F(CampBelongingsMenuTest, DecidingARowOpensItsMenuAndMarksTheRow) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  BagOf(potion);
  std::shared_ptr<camp::belongings_menu_t> menu = OpenCommands();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  ASSERT_NE(chosen_, nullptr);
  EXPECT_EQ(chosen_->colour, 0xff40ff80u) << "the decided row stays marked";
  // The bag holds a single item, so both its index and its place on the page are 0.
  EXPECT_EQ(menu->bag_row().index, 0);
  EXPECT_EQ(menu->page_position, 0);
}

TEST_F(CampBelongingsMenuTest, TheMenuRisesWithTheRowsPlaceOnThePage) {
  struct case_t {
    int32_t position;
    int32_t entries;
    int32_t lift;
  };
  // The full lift is 24 for each entry after the first, scaled by position / 14. Three entries at
  // position 7 give 48 * 7 / 14 = 24, and at 13 they give 44.57, cut to 44. A single entry never
  // rises, and position 20 counts as 14.
  const case_t cases[] = {
      {0, 3, 0}, {14, 3, -48}, {7, 3, -24}, {13, 3, -44}, {14, 6, -120}, {14, 1, 0}, {20, 3, -48},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(camp::command_menu_lift(c.position, c.entries), c.lift) << c.position << " " << c.entries;
  }
}

TEST_F(CampBelongingsMenuTest, EachCommandRunsItsOperationAndSaves) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7);
  const velkor::info::unitinf_t polish = Kind(0x0A000002, 10, 4);  // enhancement: used at once in battle
  struct case_t {
    const velkor::info::unitinf_t* kind;
    int32_t wearer;
    bool battle;
    int32_t command;
    std::string call;
    std::vector<std::string> sounds;
  };
  const std::vector<case_t> cases = {
      {&potion, 0, false, 81, "use:0", {"se001"}},
      {&sword, 0, false, 82, "equip:0", {"se001"}},
      {&sword, kPlayer, false, 83, "take off:0", {"se001"}},
      {&potion, 0, true, 84, "throw0:0", {"se001"}},
      {&potion, 0, true, 85, "throw1:0", {"se001"}},
      {&potion, 0, true, 86, "throw2:0", {"se001"}},
      {&potion, 0, true, 87, "put down:0", {}},  // the interface played its own sound
      {&polish, 0, true, 81, "use:0", {"se001"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.command);
    io_->battle = c.battle;
    io_->calls.clear();
    BagOf(*c.kind, c.wearer);
    std::shared_ptr<camp::belongings_menu_t> menu = OpenCommands();
    ASSERT_NE(menu, nullptr);
    // Set by hand so that finding it false afterwards proves a save; left false, the check below
    // would pass without one.
    velkor::battle::save_pending() = true;
    fakes_.shell.effects.clear();
    // The command is decided directly by its number, without a menu item, so the test does not
    // depend on the row's place.
    menu->decide(nullptr, any::CAny(c.command), Fresh(), false);
    EXPECT_EQ(io_->calls, (std::vector<std::string>{c.call}));
    EXPECT_EQ(fakes_.shell.effects, c.sounds);
    EXPECT_FALSE(velkor::battle::save_pending()) << "the acting command saved";
    EXPECT_EQ(menu->menu(), nullptr) << "done closes the command menu";
    EXPECT_TRUE(notices.empty());
    menu.reset();
    Close();
  }
}

TEST_F(CampBelongingsMenuTest, ARefusalOrGreyedCommandBuzzesSaysWhyAndStaysOpen) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  io_->battle = true;
  io_->answer = camp::camp_io_t::refused;
  BagOf(potion);
  std::shared_ptr<camp::belongings_menu_t> menu = OpenCommands();
  ASSERT_NE(menu, nullptr);
  velkor::battle::save_pending() = true;
  fakes_.shell.effects.clear();
  // The grey row is turned down by its negative number before the io is asked, while 81 reaches
  // the io and is refused there. Both end the same way for the player, and the notice for -84 uses
  // the text of 84.
  menu->decide(nullptr, any::CAny(int32_t{-84}), Fresh(), false);
  menu->decide(nullptr, any::CAny(int32_t{81}), Fresh(), false);
  EXPECT_EQ(io_->calls, (std::vector<std::string>{"use:0"})) << "a greyed line runs nothing";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003", "se003"}));
  EXPECT_EQ(notices, (std::vector<std::string>{"why84", "why81"}));
  EXPECT_TRUE(velkor::battle::save_pending()) << "nothing acted, nothing saved";
  EXPECT_NE(menu->menu(), nullptr);
}

TEST_F(CampBelongingsMenuTest, CloseAndARecordThatLeftTheBag) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10);
  BagOf(potion);
  std::shared_ptr<camp::belongings_menu_t> menu = OpenCommands();
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{41}), Fresh(), false);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se002"}));
  EXPECT_EQ(menu->menu(), nullptr);
  menu.reset();
  Close();

  // Closing changed nothing in the bag, so the same potion can be opened again without refilling
  // it.
  menu = OpenCommands();
  ASSERT_NE(menu, nullptr);
  // The record disappears while its command menu is open, so the menu has to look it up again when
  // a command is decided.
  data::bag().modify().clear();
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{81}), Fresh(), false);
  EXPECT_TRUE(io_->calls.empty()) << "nothing runs on a record that is gone";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
}

TEST_F(CampBelongingsMenuTest, AnItemThatWorksOnAnotherOpensAListInTheCamp) {
  const velkor::info::unitinf_t lens = Kind(0x0A000003, 10, 1);  // appraisal
  BagOf(lens);
  std::shared_ptr<camp::belongings_menu_t> menu = OpenCommands();
  ASSERT_NE(menu, nullptr);
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int32_t{81}), Fresh(), false);
  EXPECT_TRUE(io_->calls.empty()) << "the list decides, not the use";
  // Only the change of focus is checked: the top of the stack is no longer the command menu, and
  // the operation waits for a choice in what opened over it.
  EXPECT_NE(camp::focus_stack.back().lock(), menu) << "a list opened over the command menu";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
  EXPECT_TRUE(notices.empty());
}

}  // namespace
