// The player's commands: which producer an act command runs, the two swings of a double use and
// the motion keys they get, the step and the wait, and how the two entries reach the turn step.
#include "battle/turn/player_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "battle/act/orders.h"
#include "battle/turn/step_movement.h"
#include "battle/unit/controllers.h"
#include "data/sections/latest_result.h"
#include "tests/battle/logic/rules_fixture.h"

namespace player_commands_test {

using namespace velkor::battle;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// Builds command producers from hand-made skill records, runs them and checks three results: what
// they store in the unit's pc, which orders they append and whether they report an action. A test
// first calls Begin, which writes the skill table, starts a battle, seeds the streams and places
// the unit; a producer then runs through Run or through a turn runner the test installs. The turn
// runner and the latest battle result are global, so a guard in the fixture puts both back after
// each test.
constexpr std::int32_t kSkill = 0x10000600;
constexpr std::int32_t kPlainSwing = 0x23000001;

// Both flag bytes default to 0, so a record made here leads to a single use, even with passive 64,
// until a test sets bit 0x80 in one of them.
skillinf_t Swing(std::int32_t id, std::uint8_t flags_82 = 0, std::uint8_t flags_84 = 0) {
  skillinf_t record = rules_test::Effect(id, 0);
  record.motion_key = kPlainSwing;
  record.flags_82 = flags_82;
  record.flags_84 = flags_84;
  return record;
}

// Restores the turn runner and the latest battle result a test replaces.
struct CommandGuard {
  ~CommandGuard() {
    logic::install_turn_runner(std::move(saved_runner));
    velkor::data::latest_result() = saved_result;
  }
  // Installing an empty runner returns the one in place, so this one call both saves the old
  // runner and clears the global before the test body starts.
  logic::turn_runner_t saved_runner = logic::install_turn_runner({});
  velkor::data::latest_result_t saved_result = velkor::data::latest_result();
};

class PlayerCommandsTest : public rules_test::RulesTest {
 protected:
  void Give(battle_test::TestUnit& unit, std::int32_t kind, std::int32_t value_id = 0) {
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind, value_id));
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // Calling this again inside a loop gives each row its own battle with the same seed. The unit
  // covers cell (2, 2), stored as the half-open area {2, 2, 3, 3}, which the step test relies on.
  std::shared_ptr<battle_test::TestUnit> Begin(const std::vector<skillinf_t>& records) {
    Write<skillinf_t>("btSkill", records);
    Start();
    SeedStreams(0x2468ace0u);
    return Place({2, 2}, 0x0001);
  }
  // Runs the producer as the turn step would.
  static bool Run(const turn::producer_t& producer, act::orders_t& orders) {
    // The producer fills these two outputs, but the tests here judge it by its return value and
    // the orders alone.
    std::shared_ptr<act::action_t> action;
    turn::flick_weapon_t flick = 0;
    return producer(orders, action, flick);
  }
  // Orders that are not actions are passed over, so the list holds one key per swing, in the order
  // the swings were appended.
  static std::vector<std::int32_t> MotionKeys(const act::orders_t& orders) {
    std::vector<std::int32_t> keys;
    for (const auto& order : orders)
      if (auto* action = dynamic_cast<act::action_t*>(order.get())) keys.push_back(action->motion_key);
    return keys;
  }

  CommandGuard guard_;
  // The passive tables keep pointers into this container. A deque does not move its elements when
  // it grows at the end, so records given earlier stay valid.
  std::deque<passiveinf_t> passives_;
};

// A double use needs bit 0x80 in flags_82, or bit 0x80 in flags_84 together with passive 64. The
// row with 0x7f in both bytes and the passive set shows that the lower seven bits do not count.
TEST_F(PlayerCommandsTest, TheRecordsSwingBitsAndPassive64ChooseTheProducer) {
  using kind_t = logic::act_producer_kind_t;
  struct case_t {
    bool record;
    std::uint8_t flags_82;
    std::uint8_t flags_84;
    bool passive64;
    bool second_record;  // the second record carries the bits, the first none
    kind_t expected;
  } cases[] = {
      {false, 0, 0, false, false, kind_t::no_use},       {true, 0, 0, true, false, kind_t::single_use},
      {true, 0x80, 0, false, false, kind_t::double_use}, {true, 0x7f, 0x7f, true, false, kind_t::single_use},
      {true, 0, 0x80, false, false, kind_t::single_use}, {true, 0, 0x80, true, false, kind_t::double_use},
      {true, 0x80, 0, false, true, kind_t::double_use},
  };
  auto unit = Begin({});
  for (const case_t& c : cases) {
    // A fresh table for each row keeps passive 64 from carrying over: the second row gives it, and
    // the third must choose its producer without it.
    unit->table = std::make_shared<velkor::data::passive_table_t>();
    if (c.passive64) Give(*unit, 64);
    const skillinf_t marked = Swing(kSkill, c.flags_82, c.flags_84);
    const skillinf_t plain = Swing(kSkill + 1);
    logic::use_context_t context(c.record ? (c.second_record ? &plain : &marked) : nullptr, 0, {}, 0);
    // Here the context's own record has no swing bits, so the expected double use can come from
    // the second record alone.
    if (c.second_record) context.second_skill = &marked;
    EXPECT_EQ(logic::choose_act_producer(*unit, context), c.expected)
        << int{c.flags_82} << " " << int{c.flags_84} << " " << c.passive64;
  }
}

TEST_F(PlayerCommandsTest, EachProducerStoresItsCommandAndOnlyAUseCountsAsAnAction) {
  const skillinf_t swing = Swing(kSkill);
  auto unit = Begin({swing});
  logic::use_context_t context(&swing, 0, {}, 0);
  logic::use_context_t empty(nullptr, 0, {}, 0);
  // The step and the wait get the address of this variable, not its value, so it has to outlive
  // the producers in the table.
  std::int32_t direction = 3;
  struct case_t {
    turn::producer_t producer;
    std::uint32_t command;
    const skillinf_t* arg;
    bool acted;
    std::size_t orders;
  } cases[] = {
      {logic::single_use(*unit, context), static_cast<std::uint32_t>(kSkill), &swing, true, 1},
      {logic::single_use(*unit, empty), logic::kActWithoutRecordCommand, nullptr, false, 0},
      {logic::step_move(*unit, &direction), logic::kMoveCommand, nullptr, false, 1},
      {logic::stay(*unit, &direction), logic::kWaitCommand, nullptr, false, 1},
  };
  for (const case_t& c : cases) {
    logic::pc_t& pc = *unit->get_pc();
    // These start values differ from the expected ones, so a producer that leaves them alone fails
    // the row. The exception is the argument in the first row, where the stored record is the same
    // one.
    pc.pending = true;
    pc.command = 0;
    pc.command_arg = &swing;
    act::orders_t orders;
    // The step and the wait each append an order yet return false: an order alone does not make
    // the turn an action.
    EXPECT_EQ(Run(c.producer, orders), c.acted) << std::hex << c.command;
    EXPECT_EQ(pc.command, c.command);
    EXPECT_EQ(pc.command_arg, c.arg);
    EXPECT_FALSE(pc.pending);
    EXPECT_EQ(orders.size(), c.orders) << std::hex << c.command;
  }
  unit->get_pc()->command = 7;
  act::orders_t orders;
  EXPECT_FALSE(Run(logic::no_use(), orders));
  EXPECT_FALSE(Run(logic::no_attack(), orders));
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(unit->get_pc()->command, 7u) << "the empty producers touch nothing";
}

TEST_F(PlayerCommandsTest, TheStepReadsItsDirectionWhenItRunsAndIgnoresOnesAbove8) {
  auto unit = Begin({});
  std::int32_t direction = 9;
  // The producer is built once and run three times while the variable behind the pointer goes 9,
  // -1, 2. Had it copied the direction when built, the last run would still be refused.
  const turn::producer_t step = logic::step_move(*unit, &direction);
  act::orders_t orders;
  EXPECT_FALSE(Run(step, orders));
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(unit->area, (grid_rect_t{2, 2, 3, 3}));
  EXPECT_EQ(unit->get_pc()->command, logic::kMoveCommand) << "the command is still stored";

  direction = -1;
  EXPECT_FALSE(Run(step, orders));
  EXPECT_TRUE(orders.empty()) << "read as unsigned, -1 is above 8";

  // Direction 2 adds 1 to x, so the area goes from {2, 2, 3, 3} to {3, 2, 4, 3}. The return value
  // stays false even though the unit moved.
  direction = 2;
  EXPECT_FALSE(Run(step, orders));
  ASSERT_EQ(orders.size(), 1u);
  auto* move = dynamic_cast<act::move_t*>(orders[0].get());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->dir, 2);
  EXPECT_EQ(unit->area, (grid_rect_t{3, 2, 4, 3}));
}

TEST_F(PlayerCommandsTest, TheWaitShowsTheUnitFacingTheDirection) {
  auto unit = Begin({});
  std::int32_t direction = 6;
  act::orders_t orders;
  Run(logic::stay(*unit, &direction), orders);
  ASSERT_EQ(orders.size(), 1u);
  auto* still = dynamic_cast<act::still_t*>(orders[0].get());
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->unit, unit->serial);
  EXPECT_EQ(still->dir, 6);
}

// The plain key 0x23000001 becomes 0x23020001 for the first swing and 0x23020002 for the second.
// The first becomes 0x23020000 when flags_85 has bit 0x01 and flags_86 has bit 0x08; either bit
// alone changes nothing. A record with another key, here 0x23000002, keeps it for both swings.
TEST_F(PlayerCommandsTest, ADoubleUseRetargetsBothSwingsMotionKeys) {
  struct case_t {
    std::uint8_t flags_85;
    std::uint8_t flags_86;
    std::int32_t motion;
    std::vector<std::int32_t> expected;
  } cases[] = {
      {0x00, 0x00, kPlainSwing, {0x23020001, 0x23020002}},
      {0x01, 0x08, kPlainSwing, {0x23020000, 0x23020002}},
      {0x01, 0x00, kPlainSwing, {0x23020001, 0x23020002}},
      {0x00, 0x08, kPlainSwing, {0x23020001, 0x23020002}},
      {0x01, 0x08, 0x23000002, {0x23000002, 0x23000002}},
  };
  for (const case_t& c : cases) {
    skillinf_t swing = Swing(kSkill, 0x80);
    swing.flags_85 = c.flags_85;
    swing.flags_86 = c.flags_86;
    swing.motion_key = c.motion;
    auto unit = Begin({swing});
    logic::use_context_t context(&swing, 0, {}, 0);
    act::orders_t orders;
    EXPECT_TRUE(Run(logic::double_use(*unit, context), orders));
    EXPECT_EQ(MotionKeys(orders), c.expected) << int{c.flags_85} << " " << int{c.flags_86};
  }
}

// The rows put the limits next to each other: 1.0 HP still allows the second swing and 0.5 does
// not, while a result of -1 leaves the battle open and 0 or 2 closes it. The first swing has
// already happened, so the double use reports an action in each row.
TEST_F(PlayerCommandsTest, NoSecondSwingForAFallenUserOrADecidedBattle) {
  const skillinf_t swing = Swing(kSkill, 0x80);
  struct case_t {
    double hp;
    std::int32_t result;
    std::size_t swings;
  } cases[] = {{50.0, -1, 2}, {1.0, -1, 2}, {0.5, -1, 1}, {50.0, 0, 1}, {50.0, 2, 1}};
  for (const case_t& c : cases) {
    auto unit = Begin({swing});
    unit->raw_hp = c.hp;
    velkor::data::latest_result().result = c.result;
    logic::use_context_t context(&swing, 0, {}, 0);
    act::orders_t orders;
    EXPECT_TRUE(Run(logic::double_use(*unit, context), orders));
    EXPECT_EQ(orders.size(), c.swings) << c.hp << " " << c.result;
    // The lone swing still carries the first double-swing key, so dropping the second swing does
    // not turn the use back into a plain one.
    if (c.swings == 1) {
      EXPECT_EQ(MotionKeys(orders), (std::vector<std::int32_t>{0x23020001}));
    }
  }
}

TEST_F(PlayerCommandsTest, AFailedFirstSwingReportsNoAction) {
  auto unit = Begin({});
  logic::use_context_t empty(nullptr, 0, {}, 0);
  act::orders_t orders;
  EXPECT_FALSE(Run(logic::double_use(*unit, empty), orders));
  EXPECT_TRUE(orders.empty());
}

TEST_F(PlayerCommandsTest, TheEntriesRaiseTheSequenceAndHandTheTurnStepTheirProducer) {
  skillinf_t attack = Swing(kSkill);
  auto unit = Begin({attack});
  struct call_t {
    bool reduced;
    bool resume;
    bool acted;
    std::int64_t serial;
  };
  std::vector<call_t> calls;
  // This runner takes the place of the turn step: it calls the producer itself and notes the
  // arguments the entry passed. The test on the producer comes first because an empty one cannot
  // be called.
  logic::install_turn_runner(
      [&](unit::unit_t& runner_unit, const turn::producer_t& producer, bool reduced, bool resume) {
        EXPECT_EQ(&runner_unit, unit.get());
        act::orders_t orders;
        std::shared_ptr<act::action_t> action;
        turn::flick_weapon_t flick = 0;
        const bool acted = producer && producer(orders, action, flick);
        // The serial is read after the producer has run, so it includes what the entry raised and
        // what the producer raised.
        calls.push_back({reduced, resume, acted, act::event_serial()});
        return orders;
      });

  std::int64_t before = act::event_serial();
  logic::use_context_t context(&attack, 0, {}, 0);
  EXPECT_EQ(logic::act_with_context(*unit, true, context).size(), 1u);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].reduced);
  EXPECT_FALSE(calls[0].resume);
  EXPECT_TRUE(calls[0].acted);
  // A lower bound, because a use may raise the serial further; the turns without a record below
  // must raise it by exactly one.
  EXPECT_GE(calls[0].serial, before + 2) << "raised before the choice and again for a use";

  before = act::event_serial();
  logic::use_context_t empty(nullptr, 0, {}, 0);
  EXPECT_TRUE(logic::act_with_context(*unit, false, empty).empty());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[1].acted);
  EXPECT_EQ(calls[1].serial, before + 1) << "raised once without a record";

  // Without a standard attack the plain attack is a turn without an action.
  before = act::event_serial();
  EXPECT_TRUE(logic::act_with_attack(*unit, false).empty());
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(calls[2].acted);
  EXPECT_EQ(calls[2].serial, before + 1);

  // With one (passive 94 names it) the attack is a use of that record.
  Give(*unit, 94, kSkill);
  before = act::event_serial();
  EXPECT_EQ(logic::act_with_attack(*unit, false).size(), 1u);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[3].acted);
  EXPECT_EQ(unit->get_pc()->command, static_cast<std::uint32_t>(kSkill));
}

}  // namespace player_commands_test
