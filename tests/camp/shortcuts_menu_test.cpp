// The shortcut list: one row per slot in digit order, the standard attack's name, skills not at
// hand greyed, the summoning fallback, the level of an equipment slot and the start row.
#include "camp/menu/shortcuts_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/menu/skill_menus.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/sections/game_sections.h"
#include "tests/camp/camp_fixture.h"
#include "tests/data/game_tables_fixture.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;

constexpr int32_t kAttack = 0x10000102;
constexpr int32_t kHeal = 0x10000100;
constexpr int32_t kSummoning = 0x1000002c;
constexpr int32_t kSword = 0x02000001;
// It has a name but no record in the tables SetUp writes, so its row proves that the name alone is
// enough for a label.
constexpr int32_t kDevil = 0x12000001;

class SlotIo : public camp::camp_io_t {
 public:
  int32_t get_player_race() override { return race; }
  bool in_battle() override { return true; }
  // Each call appends fresh entries and hands out pointers to them. Lists returned earlier stay
  // valid because nothing is removed from entries while the object lives.
  skill_list_t get_player_skills() override {
    skill_list_t list;
    for (int32_t id : skills) {
      entries.push_back({id, 0, 0, 0.0f});
      list.push_back({&entries.back(), 0, true});
    }
    return list;
  }
  skill_list_t get_player_devil_skills() override { return {}; }
  // The game data never refuses here, so the grey Heal row can only come from the skill being
  // absent from skills.
  bool can_use_skill(const info::skillinf_t*) override { return true; }

  int32_t race = camp::kShortcutOwnerRace;
  std::vector<int32_t> skills{kAttack};
  // A deque, because push_back leaves the addresses of its elements alone; a growing vector would
  // move them and break the pointers in the lists.
  std::deque<info::masterinf_t::entry_t> entries;
};

struct row_t {
  std::string label;
  bool enabled;
  bool operator==(const row_t&) const = default;
};

// GoogleTest finds this by the argument's type and uses it to print rows when a comparison fails.
void PrintTo(const row_t& row, std::ostream* out) { *out << "{" << row.label << ", " << row.enabled << "}"; }

class CampShortcutsMenuTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    auto attack = game_tables::Zeroed<info::skillinf_t>();
    attack.id = kAttack;
    // This bit marks the skill that stands for the standard attack; the row of kStandardAttackKey
    // takes its name "Strike" from it.
    attack.flags_84 = 0x80;
    auto heal = game_tables::Zeroed<info::skillinf_t>();
    heal.id = kHeal;
    auto summoning = game_tables::Zeroed<info::skillinf_t>();
    summoning.id = kSummoning;
    // The records are in ascending id order: 0x1000002c, 0x10000100, 0x10000102.
    Write<info::skillinf_t>("btSkill", {summoning, heal, attack});
    Write<info::unitinf_t>("btUnit", {game_tables::Item(kSword, 7, 0x01, 0x1)});
    load_bt_text();
    // The text of a row with nothing to show, set after load_bt_text so that the test's own
    // wording stands.
    get_bt_text_group(0)[102] = "-";
    // Only the first pair is spelt out, since the braced ones after it take their type from it.
    for (auto [id, name] : {std::pair{kAttack, "Strike"}, {kHeal, "Heal"}, {kSummoning, "Call"}, {kSword, "Sword"},
                            {kDevil, "Dark"}})
      get_bt_text_group(1)[id] = name;
    data::shortcuts_section().modify().fill(0);
  }
  // The process, the focus stack, the current system, the slots and the texts are global and
  // outlive the fixture, so each is reset here before the base class takes its turn.
  void TearDown() override {
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    data::shortcuts_section().modify().fill(0);
    reset_bt_text();
    GameTablesTest::TearDown();
  }
  // The labels are copied out of their views, so the result does not depend on the plugin's rows
  // staying alive.
  std::vector<row_t> Rows(camp::shortcuts_menu_t::plugin_t& plugin) {
    std::vector<row_t> rows;
    for (const auto& row : plugin.rows()) rows.push_back({std::string(row->label().view()), row->is_enabled()});
    return rows;
  }
  // The pointer returned is not owned by the caller; the process is released in TearDown. The
  // check is an EXPECT because ASSERT needs a function that returns void.
  camp::system_t* Start() {
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    EXPECT_EQ(camp::start_camp_process(facility, io_), 1);
    return camp::running_camp_system();
  }

  scene_test::ScopedFakes fakes_;
  camp_test::FacilityLog log_;
  std::shared_ptr<SlotIo> io_ = std::make_shared<SlotIo>();
};

TEST_F(CampShortcutsMenuTest, RowsFollowTheSlotsInDigitOrder) {
  data::shortcut_slots_t& slots = data::shortcuts_section().modify();
  slots[0] = camp::slot_value({camp::kStandardAttackKey, 0});
  slots[1] = camp::slot_value({kHeal, 0});
  // The second number names the companion to call. 0x7777 is not there, so the label falls back to
  // the skill's own name, "Call".
  slots[2] = camp::slot_value({kSummoning, 0x7777});
  // For equipment the second number is the level, shown as "+3" after the name.
  slots[3] = camp::slot_value({kSword, 3});
  // An id with neither a record nor a name is shown like an empty slot, as "-".
  slots[4] = camp::slot_value({0x0a000099, 0});
  // Index 9 is the row of digit 0, since the digits run from 1 to 9 and then 0. Indices 5 to 8
  // stay 0 and give "-".
  slots[9] = camp::slot_value({kDevil, 0});
  camp::shortcuts_menu_t::plugin_t plugin(Start(), 0);
  EXPECT_EQ(Rows(plugin), (std::vector<row_t>{{"1 {00}Strike", true},
                                              {"2 {00}Heal", false},
                                              {"3 {00}Call", false},
                                              {"4 {00}Sword +3", false},
                                              {"5 {00}-", false},
                                              {"6 {00}-", false},
                                              {"7 {00}-", false},
                                              {"8 {00}-", false},
                                              {"9 {00}-", false},
                                              {"0 {00}Dark", false}}))
      << "the standard attack names the flagged skill; a companion that left falls back to the skill";
}

TEST_F(CampShortcutsMenuTest, AnotherCharacterSeesTenEmptyRows) {
  // For the owner this slot gives the enabled row "1 {00}Strike", so a "-" in its place below must
  // come from the race check.
  data::shortcuts_section().modify()[0] = camp::slot_value({camp::kStandardAttackKey, 0});
  io_->race = 11;
  camp::shortcuts_menu_t::plugin_t plugin(Start(), 0);
  const std::vector<row_t> rows = Rows(plugin);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (row_t{"1 {00}-", false}));
  EXPECT_EQ(rows[9], (row_t{"0 {00}-", false}));
}

TEST_F(CampShortcutsMenuTest, TheStartRowIsTakenOnce) {
  camp::shortcuts_menu_t::plugin_t plugin(Start(), 4);
  EXPECT_EQ(plugin.initial_row(), 4);
  // The first call uses the start row up, and -1 then means that there is none. A caller that
  // needs it twice must keep it.
  EXPECT_EQ(plugin.initial_row(), -1);
}

TEST_F(CampShortcutsMenuTest, TheBattlesShortcutFacilityOpensTheListOnItsSlot) {
  // Start is not called first: this call brings up the camp by itself. The last argument is the
  // index of the slot, and an expired result would mean that nothing opened.
  ASSERT_FALSE(camp::open_from_battle(io_, 10, 4).expired());
  // The stack holds weak pointers, so the top is locked before the cast; a node of another kind
  // would give null.
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->menu(), nullptr);
  EXPECT_NE(dynamic_cast<camp::shortcuts_menu_t::plugin_t*>(&list->plugin()), nullptr);
  EXPECT_EQ(list->menu()->pending_cursor, 4) << "the cursor starts on the slot with digit 5";
}

}  // namespace
