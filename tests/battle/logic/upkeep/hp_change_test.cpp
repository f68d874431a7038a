// The turn end's HP change record: one gauge order for the total, one pop-up per amount at its
// own time, the floor at 1 of the player's side, and the death orders by the unit's record.
#include "battle/logic/upkeep/hp_change.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/damage/hp_lines.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

std::vector<std::string> Kinds(const act::orders_t& orders) {
  std::vector<std::string> kinds;
  for (const auto& order : orders) kinds.push_back(order->kind());
  return kinds;
}

// Picks the pop-up orders out of the mixed list and keeps their sequence. The pointers are
// borrowed from the orders, so the list must stay alive and unchanged while they are read.
std::vector<const act::pop_hp_t*> Pops(const act::orders_t& orders) {
  std::vector<const act::pop_hp_t*> pops;
  for (const auto& order : orders)
    if (const auto* pop = dynamic_cast<const act::pop_hp_t*>(order.get())) pops.push_back(pop);
  return pops;
}

class HpChangeTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    load_bt_text();
    // The three templates end in different words, so the death test can tell from the finished
    // line which message was chosen.
    get_bt_text_group(2)[105] = velkor::make_basic_string("<unit> fell.");
    get_bt_text_group(2)[106] = velkor::make_basic_string("<unit> was defeated.");
    get_bt_text_group(2)[141] = velkor::make_basic_string("<unit> broke.");
    // Starts with zeroed flags, so the floor at 1 is off until a test sets its bit. The system is
    // handed a pointer to this fixture member, not a copy.
    difficulty_ = game_tables::Zeroed<velkor::info::difficultyinf_t>();
    Start().difficulty = &difficulty_;
  }
  void TearDown() override {
    // The battle may already be over here, hence the null check. The pointer goes before the base
    // teardown, so the system is not left pointing into the fixture.
    if (current_system() != nullptr) current_system()->difficulty = nullptr;
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Builds a unit with chosen HP and two chosen bytes of its info record. The bytes are written
  // through the last element of infos_, so this must happen right after Place and before another
  // unit is placed.
  std::shared_ptr<battle_test::TestUnit> Unit(std::int32_t type, double hp, std::uint8_t byte_45 = 0,
                                              std::uint8_t byte_46 = 0) {
    auto unit = Place({1, 1}, type);
    auto* bytes = reinterpret_cast<std::uint8_t*>(&infos_.back());
    bytes[0x45] = byte_45;
    bytes[0x46] = byte_46;
    unit->raw_hp = hp;
    return unit;
  }

  velkor::info::difficultyinf_t difficulty_{};
};

TEST_F(HpChangeTest, TheTotalSetsTheHpOnceAndEveryAmountPopsUpAtItsOwnTime) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> amounts;
    double log_delay;
    double popup_delay;
    std::vector<std::string> kinds;
    double hp_after;
  };
  // The sums decide the result: 7 - 7 = 0 leaves 30 and produces no change_hp, -1 - 2 - 3 = -6
  // gives 24, and 4 gives 34. The pop-ups appear even when the sum is 0.
  const std::vector<Case> cases = {
      {"a gain and an equal loss set nothing", {7, -7}, 0.0, 0.0, {"pop_hp", "pop_hp"}, 30.0},
      {"three losses", {-1, -2, -3}, 0.5, 0.05, {"change_hp", "pop_hp", "pop_hp", "pop_hp"}, 24.0},
      {"a gain", {4}, 0.0, 0.0, {"change_hp", "pop_hp"}, 34.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto unit = Unit(0x0100, 30.0);
    logic::hp_change_t record;
    for (std::int32_t amount : c.amounts) record.add(amount);
    record.log_delay = c.log_delay;
    record.popup_delay = c.popup_delay;
    act::orders_t orders;
    // The return value tells whether the unit died, so a survivor yields false.
    EXPECT_FALSE(logic::apply_hp_change(orders, *unit, record, nullptr));
    EXPECT_EQ(Kinds(orders), c.kinds);
    EXPECT_DOUBLE_EQ(unit->raw_hp, c.hp_after);
    const std::vector<const act::pop_hp_t*> pops = Pops(orders);
    ASSERT_EQ(pops.size(), c.amounts.size());
    for (std::size_t i = 0; i < pops.size(); ++i) {
      // Pop-ups are spaced a quarter apart after both delays. For the three losses that gives
      // 0.55, 0.80 and 1.05.
      EXPECT_DOUBLE_EQ(pops[i]->delay, c.log_delay + c.popup_delay + 0.25 * static_cast<double>(i));
      EXPECT_DOUBLE_EQ(pops[i]->hp.change, c.amounts[i]);
      // The expected flag counts an amount of 0 as negative, though no case here uses one.
      EXPECT_EQ(pops[i]->negative, c.amounts[i] <= 0 ? 1 : 0);
      EXPECT_EQ(pops[i]->subject, unit->serial);
    }
    // The gauge order carries the whole step in one go: for the three losses, before 30, after 24
    // and change -6. It waits for log_delay alone, so at 0.5 it precedes the first pop-up at 0.55.
    if (c.kinds.front() == "change_hp") {
      const auto& gauge = dynamic_cast<const act::change_hp_t&>(*orders.front());
      EXPECT_DOUBLE_EQ(gauge.hp.before, 30.0);
      EXPECT_DOUBLE_EQ(gauge.hp.hp, c.hp_after);
      EXPECT_DOUBLE_EQ(gauge.hp.change, c.hp_after - 30.0);
      EXPECT_DOUBLE_EQ(gauge.delay, c.log_delay);
    }
  }
}

TEST_F(HpChangeTest, ThePlayersSideStopsAtOneUnderTheDifficultyFlag) {
  struct Case {
    std::int32_t type;
    std::uint8_t flags;
    bool died;
  };
  // The floor needs both a player's side type (0x0001 or 0x0002) and bit 0x04 of the flags. Taking
  // away the flag, or using type 0x0100, lets the same loss kill.
  const Case cases[] = {
      {0x0001, 0x04, false}, {0x0002, 0x04, false}, {0x0001, 0x00, true}, {0x0100, 0x04, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " flags " + std::to_string(c.flags));
    difficulty_.flags = c.flags;
    auto unit = Unit(c.type, 3.0);
    logic::hp_change_t record;
    record.add(-10);
    act::orders_t orders;
    EXPECT_EQ(logic::apply_hp_change(orders, *unit, record, nullptr), c.died);
    const std::vector<const act::pop_hp_t*> pops = Pops(orders);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_DOUBLE_EQ(pops[0]->hp.change, -10.0) << "the amounts are not rewritten";
    if (!c.died) {
      // The record itself is corrected: 3 - 10 would be -7, so the total becomes 1 - 3 = -2. The
      // pop-up still shows the -10 that was added.
      EXPECT_EQ(record.total, -2);
      EXPECT_DOUBLE_EQ(unit->raw_hp, 1.0);
    } else {
      EXPECT_EQ(record.total, -10);
    }
  }
}

TEST_F(HpChangeTest, TheDeathOrdersFollowTheUnitsRecord) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::uint8_t byte_45;
    std::uint8_t byte_46;
    std::vector<std::string> kinds;
    std::string line;
  };
  // Bit 0x40 of byte 0x45 removes the log. In byte 0x46, bit 0x02 switches an enemy to the "broke"
  // text but does not affect the player's side, and bit 0x20 adds a speak order between the log
  // and the death pose.
  const std::vector<Case> cases = {
      {"an enemy", 0x0100, 0, 0, {"change_hp", "pop_hp", "log", "dead_anime"}, "was defeated."},
      {"a special enemy", 0x0100, 0, 0x02, {"change_hp", "pop_hp", "log", "dead_anime"}, "broke."},
      {"the player's side", 0x0002, 0, 0x02, {"change_hp", "pop_hp", "log", "dead_anime"}, "fell."},
      {"no death message", 0x0100, 0x40, 0, {"change_hp", "pop_hp", "dead_anime"}, ""},
      {"a death speech",
       0x0100,
       0,
       0x20,
       {"change_hp", "pop_hp", "log", "speak", "dead_anime"},
       "was defeated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto unit = Unit(c.type, 5.0, c.byte_45, c.byte_46);
    auto partner = Place({3, 1}, 0x0001);
    logic::hp_change_t record;
    record.add(-9);
    record.log_delay = 0.5;
    act::orders_t orders;
    EXPECT_TRUE(logic::apply_hp_change(orders, *unit, record, partner.get()));
    // Death takes the unit out of the system's map within the call. The test's shared pointer
    // keeps the object alive, so its serial can still be compared below.
    EXPECT_EQ(current_system()->units.count(unit->serial), 0u);
    // This is an assertion that stops the test, because the code below relies on the pose being
    // last and the log being at index 2.
    ASSERT_EQ(Kinds(orders), c.kinds);
    // The dead unit and the partner are bound to the whole list, gauge and pop-up included. The
    // reference cast throws if an order is not a toppable_t.
    for (const auto& order : orders) {
      const auto& binding = dynamic_cast<const act::toppable_t&>(*order);
      EXPECT_EQ(binding.units, (std::vector<std::int32_t>{unit->serial, partner->serial}))
          << order->kind();
    }
    const auto& pose = dynamic_cast<const act::dead_anime_t&>(*orders.back());
    EXPECT_EQ(pose.target, unit->serial);
    EXPECT_DOUBLE_EQ(pose.delay, 0.5);
    if (!c.line.empty()) {
      const auto& line = dynamic_cast<const act::log_t&>(*orders[2]);
      ASSERT_EQ(line.lines.size(), 1u);
      // Searches for the ending alone, because the front of the line is whatever replaced <unit>.
      EXPECT_NE(line.lines[0].find(c.line), std::string::npos) << line.lines[0];
      EXPECT_DOUBLE_EQ(line.delay, 0.5);
    }
  }
}

// Clamping happens at each add, not once at the end. INT32_MAX + 5 stays at INT32_MAX, adding
// INT32_MIN then gives -1, and the second INT32_MIN clamps to INT32_MIN. An exact sum clamped at
// the end would be -2147483644 instead. The amounts list keeps its four entries regardless.
TEST_F(HpChangeTest, TheTotalSaturatesInsteadOfWrapping) {
  logic::hp_change_t record;
  record.add(INT32_MAX);
  record.add(5);
  EXPECT_EQ(record.total, INT32_MAX);
  record.add(INT32_MIN);
  record.add(INT32_MIN);
  EXPECT_EQ(record.total, INT32_MIN);
  EXPECT_EQ(record.amounts.size(), 4u);
}

// HP read from a save may be NaN or far beyond the 32-bit range: the numbers shown and the
// percentages of the hurt cue truncate, saturate, and take NaN as 0 instead of a wild conversion.
TEST(HpLineNumbers, OutOfRangeAndNanValuesSaturate) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    std::int32_t whole;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {kNan, 0}, {1e300, INT32_MAX}, {-1e300, INT32_MIN},
               {kInf, INT32_MAX}, {-kInf, INT32_MIN}};
  // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Both infinities end at the
  // limits, like the huge finite values.
  for (const auto& c : cases) EXPECT_EQ(logic::saturating_int32(c.value), c.whole) << c.value;
  EXPECT_EQ(logic::integer_percent(19.9, 100.0), 19);
  EXPECT_EQ(logic::integer_percent(kNan, 100.0), 0);
  // NaN counts as 0 on either side of the percentage, whereas a zero maximum under a positive
  // value saturates at INT32_MAX in the last check.
  EXPECT_EQ(logic::integer_percent(50.0, kNan), 0);
  EXPECT_EQ(logic::integer_percent(1e300, 1.0), INT32_MAX);
  EXPECT_EQ(logic::integer_percent(1.0, 0.0), INT32_MAX);
}

}  // namespace
