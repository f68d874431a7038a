// The top-level order makers: the scope and paired subject rules, the payloads that depend on
// the moment an order is made, and the per-turn condition display refresh.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "tests/battle/logic/orders/log_text_fixture.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using namespace velkor::battle;
using logic::log_text_t;

using rules_test::EventSerialGuard;
using rules_test::Text;

// Makes orders in a started battle and reduces each one to its subject, units, chained and
// barrier, the four values that say whom it names and how it waits or stops. Of does the reduction
// from the shared base, so one comparison serves makers of different kinds; the remaining fields
// are checked on the returned order itself. Log orders also read the event serial, a shared
// counter, so tests that set it hold an EventSerialGuard.
struct subjects_t {
  std::int32_t subject;
  std::vector<std::int32_t> units;
  int chained;
  int barrier;
  friend bool operator==(const subjects_t&, const subjects_t&) = default;
};
subjects_t Of(const act::toppable_t& order) {
  return {order.subject, order.units, order.chained, order.barrier};
}

class OrderMakersTest : public rules_test::RulesTest {};

TEST_F(OrderMakersTest, ScopedMakersNameTheUnitAloneOrWithTheScope) {
  Start();
  auto unit = Place({0, 0});
  const std::int32_t u = unit->serial;
  const logic::scope_serials_t scope{0x20000101, 0x20000102};
  struct case_t {
    const char* name;
    const logic::scope_serials_t* scope;
    subjects_t expected;
  };
  // Without a scope the unit is the subject and the barrier is 1. With one, the subject is 0, the
  // unit leads the list, the scope's serials follow, and the barrier is 0.
  const std::vector<case_t> cases = {
      {"no scope", nullptr, {u, {}, 0, 1}},
      {"scope of two", &scope, {0, {u, 0x20000101, 0x20000102}, 0, 0}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    act::orders_t orders;
    EXPECT_EQ(Of(logic::append_unit_log_order(orders, *unit, c.scope, Text("a"))), c.expected);
    EXPECT_EQ(Of(logic::append_unit_log_order_stamped(orders, *unit, c.scope, 99, Text("a"))), c.expected);
    EXPECT_EQ(Of(logic::append_change_valet_turn(orders, *unit, c.scope, 0x21000005, 1, 2)), c.expected);
    EXPECT_EQ(Of(logic::append_change_lv(orders, *unit, c.scope, 3, 1.0, 2.0, false, 0, {})), c.expected);
    EXPECT_EQ(orders.size(), 4u);
  }
}

TEST_F(OrderMakersTest, OrdersThatNeverStopOrAlwaysStop) {
  EventSerialGuard guard;
  act::event_serial() = 40;
  Start();
  auto unit = Place({0, 0});
  const std::int32_t u = unit->serial;
  const logic::scope_serials_t scope{7};
  act::orders_t orders;
  // The barrier is 0 even without a scope, unlike append_unit_log_order, which gives 1 in that
  // case.
  EXPECT_EQ(Of(*logic::make_unit_log_order(*unit, Text("a"))), (subjects_t{u, {}, 0, 0}));
  EXPECT_EQ(Of(*logic::make_free_log_order(Text("a"))), (subjects_t{0, {}, 0, 0}));
  EXPECT_EQ(Of(*logic::make_log_order(Text("a"))), (subjects_t{0, {}, 0, 1}));
  // Both references are read after the second append. The list holds pointers to its orders, so
  // growing it does not move the orders themselves.
  auto& unscoped = logic::append_singly_od(orders, *unit, nullptr, 25, 3, {0, 0, 1, 1});
  auto& scoped = logic::append_singly_od(orders, *unit, &scope, 25, 3, {0, 0, 1, 1});
  EXPECT_EQ(Of(unscoped), (subjects_t{u, {}, 0, 0}));
  EXPECT_EQ(Of(scoped), (subjects_t{0, {u, 7}, 0, 0}));
  // The scope also decides the delay: 1.0 without one, 0.0 with one.
  EXPECT_EQ(unscoped.delay, 1.0);
  EXPECT_EQ(scoped.delay, 0.0);
  // Given its own delay and made outside a list, the same kind of order does have a barrier.
  EXPECT_EQ(logic::make_singly_od(*unit, 25, 3, {0, 0, 1, 1}, 0.5)->barrier, 1);
  EXPECT_EQ(Of(*logic::make_del_unit_actor(9)), (subjects_t{0, {}, 0, 1}));
  EXPECT_EQ(Of(*logic::make_discard_order(*unit, nullptr)), (subjects_t{u, {}, 0, 1}));
  EXPECT_EQ(Of(*logic::make_scope_order(*unit, 2, nullptr, 1)), (subjects_t{u, {}, 0, 0}));
}

TEST_F(OrderMakersTest, LogOrdersCarryTheEventSerialOfTheirMaking) {
  EventSerialGuard guard;
  Start();
  act::event_serial() = 17;
  auto unit = Place({0, 0});
  act::orders_t orders;
  auto& line = logic::append_unit_log_order(orders, *unit, nullptr, Text("hit"));
  auto& stamped = logic::append_unit_log_order_stamped(orders, *unit, nullptr, 5, Text("hit"));
  auto made = logic::make_log_order(Text("later"));
  // Raised after all three were made: a key read late would show 18 instead of 17.
  ++act::event_serial();
  EXPECT_EQ(line.log_key, 17u);
  EXPECT_EQ(stamped.log_key, 5u);
  EXPECT_EQ(made->log_key, 17u);
  EXPECT_EQ(line.lines, (std::vector<std::string>{"hit"}));
  // A null text gives no line at all, not an empty one.
  EXPECT_TRUE(logic::make_free_log_order(nullptr)->lines.empty());
}

TEST_F(OrderMakersTest, ChangeLvCopiesTheSideBitsOfTheMoment) {
  Start();
  auto unit = Place({2, 1}, 0x0103);
  act::orders_t orders;
  velkor::info::level_result_t result;
  result.kind = 6;
  auto& order = logic::append_change_lv(orders, *unit, nullptr, 4, 10.0, 30.0, true, 1, result);
  // 0x0103 has its two lowest bits set, and they are cleared here only after the order is made.
  // is_pc and is_valet must still be 1, so the order holds copies and does not look at the unit
  // again.
  unit->type = 0x0100;
  EXPECT_EQ(order.is_pc, 1);
  EXPECT_EQ(order.is_valet, 1);
  EXPECT_EQ(order.target, unit->serial);
  EXPECT_EQ(order.level, 4);
  EXPECT_EQ(order.gained, 6);
  EXPECT_EQ(order.tag, 1);
  EXPECT_EQ(order.area, (grid_rect_t{2, 1, 3, 2}));
}

TEST_F(OrderMakersTest, PairedMakersNameBothUnitsWithoutWaitingOrStopping) {
  Start();
  auto unit = Place({0, 0}, 0x0001);
  auto partner = Place({1, 0});
  const std::int32_t u = unit->serial;
  // The casts give both list elements one type; a bare nullptr beside a pointer would not deduce.
  for (const unit::unit_t* paired :
       {static_cast<const unit::unit_t*>(nullptr), static_cast<const unit::unit_t*>(partner.get())}) {
    SCOPED_TRACE(paired != nullptr ? "paired" : "alone");
    // A partner moves the unit from subject into the list, ahead of the partner, and drops the
    // barrier to 0. Alone, the unit stays the subject with barrier 1.
    const subjects_t expected =
        paired != nullptr ? subjects_t{0, {u, partner->serial}, 0, 0} : subjects_t{u, {}, 0, 1};
    act::orders_t orders;
    EXPECT_EQ(Of(logic::make_footer_order(orders, *unit, paired, u, Text("f"))), expected);
    std::vector<std::int32_t> first{1}, second{2};
    auto& condition =
        logic::make_actor_condition_pair_order(orders, *unit, paired, u, std::move(first), std::move(second));
    EXPECT_EQ(Of(condition), expected);
    EXPECT_TRUE(first.empty() && second.empty());
    EXPECT_EQ(condition.second_marks, (std::vector<std::int32_t>{2}));
    std::vector<velkor::sound::voice_t> cues{{4, 0, 12}};
    EXPECT_EQ(Of(logic::make_se_speak_order(orders, *unit, paired, *unit, Text("se"), std::move(cues))),
              expected);
    auto& hp = logic::make_change_hp_order(orders, *unit, paired, *unit, {}, 1, 0.5);
    EXPECT_EQ(Of(hp), expected);
    EXPECT_EQ(hp.is_pc, 1);
    EXPECT_EQ(hp.is_valet, 0);
    EXPECT_EQ(Of(logic::make_pop_hp_order(orders, *unit, paired, *unit, {}, 0, 1.5)), expected);
    EXPECT_EQ(orders.size(), 5u);
  }
}

// Every turn leaves paired orders, a unit's HP beside its partner's: once the last turn's have
// gone, the next one's list of units takes the room they gave back.
TEST_F(OrderMakersTest, AWarmPairedOrderTakesTheRoomOfAGoneOnesUnits) {
  Start();
  auto unit = Place({0, 0}, 0x0001);
  auto partner = Place({1, 0});
  act::orders_t orders;
  // Room for one order is set aside first, so the list itself need not allocate inside the counted
  // block.
  orders.reserve(1);
  const auto pair = [&] { return Of(logic::make_pop_hp_order(orders, *unit, partner.get(), *unit, {}, 0, 1.5)); };
  // This first order does the allocating; clearing the list then gives its memory back for the
  // second one to use.
  pair();
  orders.clear();
  subjects_t made;
  {
    const test_support::AllocationCount count;
    const act::toppable_t& order = logic::make_pop_hp_order(orders, *unit, partner.get(), *unit, {}, 0, 1.5);
    EXPECT_EQ(count.count(), 0);
    // Copying the units allocates, so this waits until the count has been checked.
    made = Of(order);
  }
  EXPECT_EQ(made, (subjects_t{0, {unit->serial, partner->serial}, 0, 0}));
}

TEST_F(OrderMakersTest, TheConsumedDisplayStartsUnset) {
  auto order = std::make_unique<act::show_consumed_t>(3);
  EXPECT_EQ(order->unit, 3);
  // NaN compares unequal to itself, so the unset real fields need isnan; the unset integers hold
  // INT_MIN.
  EXPECT_TRUE(std::isnan(order->hp) && std::isnan(order->max_hp));
  EXPECT_EQ(order->mp, INT_MIN);
  EXPECT_EQ(order->max_mp, INT_MIN);
  EXPECT_EQ(order->tp, INT_MIN);
  EXPECT_EQ(order->max_tp, INT_MIN);
  EXPECT_TRUE(std::isnan(order->dp) && std::isnan(order->max_dp));
  EXPECT_EQ(order->cues, nullptr);
}

TEST_F(OrderMakersTest, TheRefreshMakesOneConditionOrderPerUnitEveryTime) {
  system_t& system = Start();
  auto first = Place({0, 0});
  auto second = Place({2, 0});
  for (int turn = 0; turn < 2; ++turn) {
    // A fresh list each turn: the second pass must give the same orders although nothing about the
    // units changed, so the refresh does not skip unchanged displays.
    act::orders_t orders;
    logic::refresh_condition_displays(system, orders);
    std::vector<std::int32_t> targets;
    for (const auto& order : orders) {
      auto* condition = dynamic_cast<act::actor_condition_t*>(order.get());
      ASSERT_NE(condition, nullptr);
      EXPECT_EQ(Of(*condition), (subjects_t{0, {}, 0, 1}));
      EXPECT_TRUE(condition->marks.empty());
      targets.push_back(condition->serial);
    }
    EXPECT_EQ(targets, (std::vector<std::int32_t>{first->serial, second->serial}));
  }
}

}  // namespace
