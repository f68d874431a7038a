// The player's decisions at the command wait: a step refused with its notice or started, standing
// still, the attack forward, a skill by its shortcut, the battle menu, a turn in place and the
// throw test the turn logic asks.
#include "battle/command/command_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/main/message_boxes.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_command_actions_test {

namespace battle = velkor::battle;

// With this condition on the player, a refused step is explained by text 138 instead of text 137.
constexpr std::int32_t kHeldCondition = 0x24000007;
constexpr std::int32_t kStandardAttack = 0x22FFFFFF;
constexpr std::int32_t kPlainSkill = 0x10000103;

// Puts the node in a command wait and swaps the notice box for a recorder, so a test can call one
// command function and then read notices_, the sounds and the node's flags. The checks, menu maker
// and throw test are left for each test to install.
class CommandActionsTest : public battle_test::BattleIoFixture {
 protected:
  void SetUp() override {
    BattleIoFixture::SetUp();
    WriteTexts({{0, {{137, {"You cannot move."}}, {138, {"You are held fast."}}}}});
    // Each notice gets its own handle, and boxes_ keeps it alive after the call. The refused-step
    // test needs that to see the node busy, and clears boxes_ to end the notice before its next
    // case.
    battle::install_notice_box([this](const std::string& text) {
      notices_.push_back(text);
      boxes_.push_back(std::make_shared<int>(0));
      return boxes_.back();
    });
    node_->command_wait = true;
    // Both flags start as true because the tests look for the change to false: menu_latch when a
    // command was handled, fresh when the input was spent.
    node_->menu_latch = true;
    state_.fresh = true;
  }
  // The hooks outlive a single test and some of the installed lambdas capture the fixture or a
  // test's locals, so they are all emptied before the base class tears down.
  void TearDown() override {
    battle::install_notice_box({});
    battle::install_player_checks({});
    battle::install_camp_menu_maker({});
    battle::install_throw_test({});
    BattleIoFixture::TearDown();
  }
  // Both answers are captured by value and ignore the unit, so a new pair needs another call. The
  // move check comes first in the aggregate, the attack check second.
  void Allow(bool move, bool attack) {
    battle::install_player_checks({[move](battle::unit::unit_t&) { return move; },
                                   [attack](battle::unit::unit_t&) { return attack; }});
  }
  const std::vector<std::string>& Sounds() const { return fakes_.shell.effects; }

  battle::command_parts_t parts_;
  std::vector<std::string> notices_;
  std::vector<std::shared_ptr<void>> boxes_;
};

// The command {1, 2} is a step in direction 2. Both rows forbid it and differ only in the
// condition on the player, so the notice text can depend on nothing else.
TEST_F(CommandActionsTest, ARefusedStepExplainsItselfWithTheHeldTextWhenHeld) {
  Allow(false, false);
  const struct {
    bool held;
    const char* notice;
  } cases[] = {{false, "You cannot move."}, {true, "You are held fast."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    // The player of the previous row has to go, or the battle would hold two of them and the new
    // conditions might not be the ones consulted.
    system_->units.clear();
    auto player = AddPlayer({2, 1});
    if (c.held) {
      velkor::data::condition_entry_t entry;
      entry.condition_id = kHeldCondition;
      player->conditions.emplace(velkor::info::passive{0}, entry);
    }
    notices_.clear();
    fakes_.shell.effects.clear();
    node_->menu_latch = true;
    parts_.guide = std::make_shared<int>(0);
    EXPECT_FALSE(battle::run_command(*node_, parts_, state_, {1, 2}));
    EXPECT_EQ(notices_, (std::vector<std::string>{c.notice}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
    EXPECT_FALSE(node_->menu_latch);
    EXPECT_FALSE(node_->swallow_repeat);
    EXPECT_NE(parts_.guide, nullptr) << "only a started step drops the guide";
    EXPECT_TRUE(node_->is_busy()) << "the node waits for the notice";
    boxes_.clear();
  }
}

// Each row runs one kind in direction 4. For {3, false, true} the attack check alone is enough:
// the call returns true, last_command becomes 3 and turns_ rises by one. With {3, false, false}
// the call returns false and both stay as they were. Kinds 0, 4 and -1 start nothing even with
// both checks allowing.
TEST_F(CommandActionsTest, EachKindStartsOnlyWhatItsCheckAllows) {
  const struct {
    std::int32_t kind;
    bool may_move;
    bool may_attack;
    bool started;
    std::int32_t last_command;  // 0: no turn handed over; -1: the move step's own
  } cases[] = {
      {1, true, false, true, -1},
      {2, false, false, true, 2},  // standing still needs no check
      {3, false, false, false, 0},
      {3, false, true, true, 3},
      {0, true, true, false, 0},
      {4, true, true, false, 0},
      {-1, true, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    system_->units.clear();
    AddPlayer({2, 1});
    Allow(c.may_move, c.may_attack);
    node_->command_wait = true;
    // These values are reset for every row, since a started command would otherwise leave its
    // marks for the next one. The -1.0 in step_time is a marker that any write replaces, which is
    // how a step is recognised.
    node_->swallow_repeat = false;
    node_->last_command = 0;
    node_->step_time = -1.0;
    parts_.guide = std::make_shared<int>(0);
    // turns_ keeps counting across the rows, so only the difference is compared.
    const std::int32_t turns_before = turns_;
    EXPECT_EQ(battle::run_command(*node_, parts_, state_, {c.kind, 4}), c.started);
    EXPECT_EQ(node_->swallow_repeat, c.started);
    if (c.last_command != -1) {
      EXPECT_EQ(node_->last_command, c.last_command);
      EXPECT_EQ(turns_ - turns_before, c.last_command != 0 ? 1 : 0);
    }
    EXPECT_EQ(parts_.guide == nullptr, c.kind == 1) << "a step drops the guide";
    EXPECT_EQ(node_->step_time != -1.0, c.kind == 1);
    EXPECT_TRUE(notices_.empty());
  }
}

// Both checks allow everything here, so the missing unit alone stops the command. The latch is
// still cleared, but no turn is handed over and no sound plays.
TEST_F(CommandActionsTest, WithoutAPlayerNothingStarts) {
  Allow(true, true);
  for (std::int32_t kind : {1, 2, 3}) {
    node_->menu_latch = true;
    EXPECT_FALSE(battle::run_command(*node_, parts_, state_, {kind, 0}));
    EXPECT_FALSE(node_->menu_latch);
  }
  EXPECT_EQ(turns_, 0);
  EXPECT_TRUE(Sounds().empty());
}

// Provides two skills that differ in usability: the standard attack, and a plain skill whose cost
// of 50 MP the player cannot pay. The table is written before the base class sets up, the player
// added after it.
class SkillShortcutTest : public CommandActionsTest {
 protected:
  void SetUp() override {
    auto attack = game_tables::Zeroed<velkor::info::skillinf_t>();
    attack.id = kStandardAttack;
    // The flag is set by byte offset and not through a named field, so this line depends on the
    // layout of skillinf_t and must follow any change to it.
    reinterpret_cast<std::uint8_t*>(&attack)[0x54] = 0x80;
    auto plain = game_tables::Zeroed<velkor::info::skillinf_t>();
    plain.id = kPlainSkill;
    plain.mp_cost = 50;  // more MP than the player has: unaffordable
    Write<velkor::info::skillinf_t>("btSkill", {plain, attack});
    CommandActionsTest::SetUp();
    AddRealPlayer({2, 1});
  }
};

// A successful shortcut ends like an attack command, with last_command 3 and one turn handed over.
// The event serial is read beforehand because only its growth is checked, not by how much.
TEST_F(SkillShortcutTest, TheStandardAttackShortcutSpendsTheInput) {
  const std::int64_t serial = battle::act::event_serial();
  EXPECT_TRUE(battle::use_skill_by_id(*node_, state_, kStandardAttack));
  EXPECT_GT(battle::act::event_serial(), serial);
  EXPECT_FALSE(node_->menu_latch);
  EXPECT_TRUE(node_->swallow_repeat);
  EXPECT_FALSE(state_.fresh);
  EXPECT_EQ(node_->last_command, 3);
  EXPECT_EQ(turns_, 1);
  EXPECT_TRUE(Sounds().empty()) << "no sound of the command wait's end";
}

// The ids cover a key absent from the table, a skill that is present but too expensive, and zero.
// All three end alike: se003 plays, the latch is cleared, and the input stays fresh for another
// command.
TEST_F(SkillShortcutTest, AnAbsentOrUnusableSkillOnlyPlaysTheRefusal) {
  for (std::int32_t id : {0x10000999, kPlainSkill, 0}) {
    SCOPED_TRACE(id);
    fakes_.shell.effects.clear();
    node_->menu_latch = true;
    EXPECT_FALSE(battle::use_skill_by_id(*node_, state_, id));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"se003"}));
    EXPECT_FALSE(node_->menu_latch);
    EXPECT_TRUE(state_.fresh) << "the input is not spent";
    EXPECT_FALSE(node_->swallow_repeat);
  }
  EXPECT_EQ(turns_, 0);
}

TEST_F(CommandActionsTest, TheBattleMenuOpensAsAPopUpOfTheCommandWait) {
  velkor::data::set_ivalue(7, 0);
  // The maker captures this pointer by reference. While it is null the maker yields no menu, and
  // assigning it later changes the answer without installing the maker again.
  std::shared_ptr<int> menu;
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  bool with_interface = false;
  battle::install_camp_menu_maker(
      [&](const std::shared_ptr<velkor::data::io_t>& io, std::int32_t kind, std::int32_t argument) {
        asked.push_back({kind, argument});
        with_interface = io != nullptr;
        return std::static_pointer_cast<void>(menu);
      });

  battle::open_battle_menu(*node_, state_);
  EXPECT_EQ(asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}}));
  EXPECT_FALSE(node_->menu_latch);
  EXPECT_TRUE(Sounds().empty()) << "nothing to show: nothing opens";
  EXPECT_TRUE(state_.fresh);

  menu = std::make_shared<int>(0);
  battle::open_battle_menu(*node_, state_);
  EXPECT_TRUE(with_interface);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_FALSE(state_.fresh);
  EXPECT_TRUE(node_->swallow_repeat);
  EXPECT_TRUE(node_->is_busy());
  Drain();
  const std::vector<std::string> played = Played();
  // rfind with position 0 tests for a prefix, so the caption counts whatever floor name follows
  // it.
  EXPECT_EQ(std::count_if(played.begin(), played.end(),
                          [](const std::string& entry) { return entry.rfind("show_caption", 0) == 0; }),
            1)
      << "the floor caption, shown for the menu";
  // The node stops being busy once the test drops its pointer, so whoever opens the menu must keep
  // it alive for as long as it is shown.
  menu.reset();
  EXPECT_FALSE(node_->is_busy());
}

TEST_F(CommandActionsTest, WithoutAnInterfaceTheMenuGetsTheFloorCaptionDirectly) {
  velkor::data::set_ivalue(7, 0x25000003);
  auto menu = std::make_shared<int>(0);
  // It starts as true so that false afterwards proves the maker ran and was handed a null
  // interface.
  bool with_interface = true;
  battle::install_camp_menu_maker(
      [&](const std::shared_ptr<velkor::data::io_t>& io, std::int32_t, std::int32_t) {
        with_interface = io != nullptr;
        return std::static_pointer_cast<void>(menu);
      });
  system_->controller.reset();  // the interface needs the running node
  battle::open_battle_menu(*node_, state_);
  EXPECT_FALSE(with_interface);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001"}));
  EXPECT_TRUE(node_->is_busy());
  Drain();
  // The expected entry is built from the same floor key that variable 7 holds, so the whole text
  // is compared here and not just its prefix.
  const std::string caption =
      std::string("show_caption:") + battle::get_floor_name(0x25000003).c_str() + "|";
  const std::vector<std::string> played = Played();
  EXPECT_EQ(std::count(played.begin(), played.end(), caption), 1);
}

// The player is created once, so its facing carries over from row to row: 2 stays 2, then turns to
// 5, then to 1. Only the last row both turns and comes from the pointer, and only there is the
// marker's cell invalidated. The pointer position, the guide and step_time are updated in all
// three rows, even without a turn.
TEST_F(CommandActionsTest, AnUnchangedFacingOnlyRecordsThePointer) {
  auto player = AddPlayer({2, 1});
  player->dir = 2;
  node_->pick->screen_x = 120.5f;
  node_->pick->screen_y = 64.5f;
  const struct {
    std::int32_t direction;
    bool from_pointer;
    bool turned;
    bool cell_reset;
  } cases[] = {{2, true, false, false}, {5, false, true, false}, {1, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    parts_.guide = std::make_shared<int>(0);
    parts_.marker.cell = {3, 1};
    parts_.marker.last_turn_x = -1.0f;
    parts_.marker.last_turn_y = -1.0f;
    node_->step_time = -1.0;
    const std::int32_t before = player->dir;
    // Counts the figure's turns over everything played so far, which is why it is called before
    // and after turn_player and the two counts are compared.
    const auto turns = [this] {
      const std::vector<std::string> played = Played();
      return std::count(played.begin(), played.end(), "turn");
    };
    const auto turns_before = turns();
    battle::turn_player(*node_, parts_, {c.direction, c.from_pointer});
    EXPECT_EQ(player->dir, c.turned ? c.direction : before);
    EXPECT_EQ(turns(), turns_before + (c.turned ? 1 : 0)) << "the figure turns with the unit";
    EXPECT_EQ(parts_.marker.cell.x == battle::kInvalidCoordinate, c.cell_reset);
    EXPECT_EQ(parts_.marker.last_turn_x, 120.5f);
    EXPECT_EQ(parts_.marker.last_turn_y, 64.5f);
    EXPECT_EQ(parts_.guide, nullptr);
    EXPECT_NE(node_->step_time, -1.0);
  }
}

constexpr std::int32_t kRace = 0x21000001;
constexpr std::int32_t kStone = 0x23000001;  // throwable
constexpr std::int32_t kDart = 0x23000002;   // throwable, also for the strict test

// Sets up a bag with two items of the same kind and base flags. They differ in one extra bit on
// the dart, so a differing answer for the two comes from that bit.
class ThrowTestTest : public CommandActionsTest {
 protected:
  ThrowTestTest() {
    auto stone = game_tables::Item(kStone, 6, 0x01 | 0x80, 99);
    auto dart = game_tables::Item(kDart, 6, 0x01 | 0x80, 99);
    // The bit is added by byte offset, which ties this line to the layout of unitinf_t.
    reinterpret_cast<std::uint8_t*>(&dart)[0x47] |= 0x04;
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Race(kRace, 1), stone, dart});
  }
  void SetUp() override {
    CommandActionsTest::SetUp();
    velkor::data::set_ivalue(0, kRace);
    AddRealPlayer({2, 1});
    // The order matters because can_throw takes a bag index: the stone becomes 0 and the dart 1,
    // leaving 2 just past the end.
    velkor::data::bag().modify().push_back(MakeItem(kStone));
    velkor::data::bag().modify().push_back(MakeItem(kDart));
  }
};

TEST_F(ThrowTestTest, TheThrowTestIsTheInterfacesStrictOne) {
  EXPECT_FALSE(system_->can_throw(1)) << "no test installed";
  battle::install_command_actions();
  // Read after the call made with no test installed, so it covers exactly the four calls below.
  // Each of them advances the serial by one, even for the indexes 2 and -1 that name no item.
  const std::int64_t serial = battle::act::event_serial();
  EXPECT_FALSE(system_->can_throw(0)) << "throwable, but not for the strict test";
  EXPECT_TRUE(system_->can_throw(1));
  EXPECT_FALSE(system_->can_throw(2));
  EXPECT_FALSE(system_->can_throw(-1));
  EXPECT_EQ(battle::act::event_serial(), serial + 4);
}

}  // namespace battle_command_actions_test
