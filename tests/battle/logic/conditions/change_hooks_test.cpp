// The two hook sets around the composer: how the standard orders are bound, which log-line
// suborder a timing gives, and who gets the TP display.
#include "battle/logic/conditions/change_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders.h"
#include "battle/core/recording_view.h"
#include "battle/core/rule_calls.h"
#include "battle/logic/context/target_entry.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using logic::condition_ids_t;

constexpr std::int32_t kPoison = 0x24000001;
constexpr std::int32_t kPaired = 0x24000004;
constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kTimed = 0x24000015;
constexpr std::int32_t kDisguise = 0x24000019;
constexpr std::int32_t kSize = 0x24000035;
constexpr std::int32_t kBase = 0x21000100;
constexpr std::int32_t kShown = 0x21000101;
constexpr std::int32_t kPlayerRace = 0x21000010;

// Composes changes on real units and compares the kinds of the orders or suborders that come out,
// in order. The kind names show what would be played without playing it; the last test alone
// drives a view.
class HookSetsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kBase),
                                    battle_test::UnitInfo(kShown, 1, 40.0f)});
    Start();
  }
  // An enemy-side unit that shows another record than its own, so that losing the disguise
  // changes its form.
  std::shared_ptr<battle_test::TestUnit> Shown(std::int32_t type = 0x0100) {
    // info is the record on show and base_info the unit's own. They must differ, because a
    // disguise that ends on a unit already showing its own record leaves no new form to display.
    auto unit = Place({1, 1}, type, 1, kBase);
    unit->base_info = velkor::info::find_unitinf(kBase);
    unit->info = velkor::info::find_unitinf(kShown);
    return unit;
  }
  static std::vector<std::string> Kinds(const act::orders_t& orders) {
    std::vector<std::string> kinds;
    for (const auto& order : orders) kinds.push_back(order->kind());
    return kinds;
  }
  static std::vector<std::string> Kinds(const act::suborders_t& suborders) {
    std::vector<std::string> kinds;
    for (const auto& suborder : suborders) kinds.push_back(suborder->kind());
    return kinds;
  }
  // The reference points into the order itself, so it is valid as long as the orders list is. The
  // caller passes orders that derive from toppable_t.
  static const act::toppable_t& Binding(const std::shared_ptr<act::order_t>& order) {
    return *dynamic_cast<const act::toppable_t*>(order.get());
  }
};

TEST_F(HookSetsTest, StandardOrdersNameTheUnitAloneOrTheUnitAndItsLinkedUnit) {
  auto unit = Shown();
  auto linked = Place({3, 1}, 0x0001);
  for (const bool with_link : {false, true}) {
    SCOPED_TRACE(with_link ? "linked" : "alone");
    // The first pass has put the unit back to its own record. Without this reset the second pass
    // would find no change of form, and the HP and actor orders would be absent.
    unit->info = velkor::info::find_unitinf(kShown);
    act::orders_t orders;
    logic::compose_change_orders(orders, *unit, {kPoison, kDisguise}, {}, {},
                                 with_link ? std::shared_ptr<unit::unit_t>(linked) : nullptr, 0);
    EXPECT_EQ(Kinds(orders),
              (std::vector<std::string>{"change_hp", "modify_actor", "change_aura", "change_face", "log"}));
    for (const auto& order : orders) {
      const act::toppable_t& binding = Binding(order);
      // A linked unit moves the binding from subject to units: subject becomes 0, both serials are
      // listed with the changed unit first, and the barrier drops from 1 to 0.
      if (with_link) {
        EXPECT_EQ(binding.subject, 0);
        EXPECT_EQ(binding.units, (std::vector<std::int32_t>{unit->serial, linked->serial}));
        EXPECT_EQ(binding.barrier, 0) << order->kind();
      } else {
        EXPECT_EQ(binding.subject, unit->serial);
        EXPECT_TRUE(binding.units.empty());
        EXPECT_EQ(binding.barrier, 1) << order->kind();
      }
      EXPECT_EQ(binding.chained, 0);
    }
    // Index 2 relies on the list of kinds checked above. A cast to a reference throws if another
    // order stands there.
    const auto& aura = dynamic_cast<const act::change_aura_t&>(*orders[2]);
    EXPECT_EQ(aura.aura_kind, 5);
    EXPECT_FLOAT_EQ(aura.first, 1.0f);
  }
}

// Linked orders otherwise carry barrier 0, as the face order still does here. The log line of this
// condition is the exception: it keeps barrier 1 when an enemy is linked to a unit of the player's
// side.
TEST_F(HookSetsTest, APairedLineOfAnEnemyWithAPlayerSideLinkStillStops) {
  auto unit = Shown();
  auto linked = Place({3, 1}, 0x0001);
  act::orders_t orders;
  logic::compose_change_orders(orders, *unit, {kPaired}, {}, {}, linked, 0);
  ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"change_face", "log"}));
  EXPECT_EQ(Binding(orders[1]).units, (std::vector<std::int32_t>{unit->serial, linked->serial}));
  EXPECT_EQ(Binding(orders[1]).barrier, 1);
  EXPECT_EQ(Binding(orders[0]).barrier, 0);
}

TEST_F(HookSetsTest, AnEndedHugNamesThePartnerWhereItIsSetDown) {
  for (const bool with_link : {false, true}) {
    SCOPED_TRACE(with_link ? "linked" : "alone");
    auto holder = Place({1, 1}, 0x0100);
    auto partner = Place({4, 3}, 0x0001);
    // A third unit serves as the link, so the partner in the order is shown to come from the hug
    // and not from the link.
    auto linked = Place({0, 3}, 0x0001);
    const std::shared_ptr<unit::hug_t> hug = unit::begin_hug(*holder, *partner);
    hug->holder_cell = hug->holder_cell_2 = {1, 1};
    // The partner stands at (4, 3), but the hug holds it at (2, 1). The order must give the hug's
    // cell, which is why the two are kept different.
    hug->partner_cell = {2, 1};
    act::orders_t orders;
    logic::compose_change_orders(orders, *holder, {kHug}, {}, {}, with_link ? linked : nullptr, 0);
    ASSERT_EQ(Kinds(orders), (std::vector<std::string>{"end_hug", "change_face", "log"}));
    const auto& end = dynamic_cast<const act::end_hug_t&>(*orders[0]);
    EXPECT_EQ(end.partner, partner->serial);
    EXPECT_EQ(end.x, 2);
    EXPECT_EQ(end.z, 1);
    EXPECT_EQ(end.barrier, 0);
    EXPECT_EQ(end.subject, with_link ? 0 : holder->serial);
  }
}

TEST_F(HookSetsTest, TheLineTimingPicksTheLogSuborder) {
  struct Case {
    std::int32_t condition;
    logic::CL_TIMING default_timing;
    std::vector<std::string> lines;
  };
  // For a condition without its own timing the suborder number is the default plus 4: -4 gives
  // show_log_0, 0 gives show_log_4 and 4 gives show_log_8. A default of 5 gives no line, and 9
  // gives show_log_4 again. kTimed ignores the default and lands on show_log_6 each time.
  const std::vector<Case> cases = {
      {kPoison, 0, {"show_log_4"}}, {kPoison, -4, {"show_log_0"}},
      {kPoison, 4, {"show_log_8"}}, {kPoison, 5, {}},
      {kPoison, 9, {"show_log_4"}}, {kTimed, 5, {"show_log_6"}},
      {kTimed, -4, {"show_log_6"}}, {kTimed, 0, {"show_log_6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.condition) + " default " + std::to_string(c.default_timing));
    auto unit = Place({2, 2}, 0x0100);
    act::action_t action;
    logic::compose_change_suborders(action, *unit, {c.condition}, {}, {}, 0, c.default_timing);
    std::vector<std::string> kinds = Kinds(action.log_suborders);
    ASSERT_EQ(kinds.front(), "change_face_so");
    // The face suborder comes first in every case, also where no line follows, so it is removed
    // before the lines are compared.
    kinds.erase(kinds.begin());
    EXPECT_EQ(kinds, c.lines);
  }
}

TEST_F(HookSetsTest, OnlyThePlayerGetsTheTpDisplay) {
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  auto enemy = Place({2, 2}, 0x0100, 1, kBase);
  // The casts give both pointers one type, which the braced list needs, since a player unit and a
  // test unit are different classes.
  for (unit::unit_t* unit :
       {static_cast<unit::unit_t*>(player.get()), static_cast<unit::unit_t*>(enemy.get())}) {
    const bool is_player = unit == player.get();
    SCOPED_TRACE(is_player ? "player" : "enemy");
    act::orders_t orders;
    // kSize stands in the second list here and in the first list for the suborders below, so the
    // TP display is checked for both directions of the change.
    logic::compose_change_orders(orders, *unit, {}, {kSize}, {}, nullptr, 0);
    const std::vector<std::string> kinds = Kinds(orders);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "change_tp"), is_player ? 1 : 0);
    act::action_t action;
    logic::compose_change_suborders(action, *unit, {kSize}, {}, {}, 0, -4);
    const std::vector<std::string> subkinds = Kinds(action.log_suborders);
    EXPECT_EQ(std::count(subkinds.begin(), subkinds.end(), "show_tp"), is_player ? 1 : 0);
    // The size is asserted before the two fixed positions are read. The HP display comes first,
    // then the actor change, which is marked immediate.
    ASSERT_GE(subkinds.size(), 2u);
    EXPECT_EQ(subkinds[0], "show_hp");
    EXPECT_TRUE(dynamic_cast<const act::modify_actor_s&>(*action.log_suborders[1]).immediate);
  }
}

TEST_F(HookSetsTest, AChangedAuraStateShowsThePassive79AuraAfterTheForm) {
  rules_test::RuleHooksGuard guard;
  // The hook is replaced by one that reports a changed state with the value true. That answer is
  // what adds the second change_aura_so, and its value turns up as the aura's on flag.
  logic::rule_hooks().update_aura79_state = [](const unit::unit_t&, logic::log_t&, bool) {
    return std::optional<bool>(true);
  };
  auto unit = Shown();
  act::action_t action;
  logic::compose_change_suborders(action, *unit, {kDisguise}, {}, {}, 0, 0);
  EXPECT_EQ(Kinds(action.log_suborders),
            (std::vector<std::string>{"show_hp", "modify_actor_s", "change_aura_so", "change_aura_so",
                                      "change_face_so"}));
  // Index 2 is the aura that goes with the lost disguise, and index 3 is the one added for the
  // hook's answer. Their order matters, as both act on the same unit.
  const auto& aura = dynamic_cast<const act::change_aura_so&>(*action.log_suborders[3]);
  EXPECT_EQ(aura.aura_kind, 2);
  EXPECT_FLOAT_EQ(aura.first, 1.0f);
  EXPECT_FLOAT_EQ(aura.second, 1.0f);
  EXPECT_TRUE(aura.on);
}

TEST_F(HookSetsTest, ATargetChangeMarksTheTargetAndMovesItsPartnersRecord) {
  auto holder = Place({1, 1}, 0x0100);
  auto partner = Place({4, 3}, 0x0001);
  const std::shared_ptr<unit::hug_t> hug = unit::begin_hug(*holder, *partner);
  hug->holder_cell = hug->holder_cell_2 = {1, 1};
  hug->partner_cell = {2, 1};
  act::action_t action;
  // The partner is entered as a subject with its present area at (4, 3). Ending the holder's hug
  // has to find this record by serial and move it to (2, 1), or the action would go on with the
  // old place.
  action.subjects.emplace_back().serial = partner->serial;
  action.subjects.back().area = partner->area;
  logic::target_entry_t target(holder);
  logic::compose_target_change_suborders(action, target, {kHug}, {}, {}, 5);
  EXPECT_EQ(target.composed, 1);
  EXPECT_EQ(Kinds(action.log_suborders), (std::vector<std::string>{"end_hug_so", "change_face_so"}));
  EXPECT_EQ(action.subjects[0].area.x0, 2);
  EXPECT_EQ(action.subjects[0].area.z0, 1);
}

TEST_F(HookSetsTest, TheCoreComposesTheChangeAtOnceAndPlaysItsOrdersLater) {
  // This is a copy, since the install on the next line overwrites the shared calls and the old
  // ones are needed again at the end.
  const rule_calls_t saved = rule_calls();
  logic::install_condition_rule_calls();
  system_t& system = *current_system();
  auto* view = dynamic_cast<velkor::Interface::recording_view_t*>(system.view.get());
  ASSERT_NE(view, nullptr);
  auto unit = Shown();
  // The call does its work in two steps: the unit's state changes before it returns, and the
  // returned function plays the display later. Game rules can so rely on the new state without
  // waiting for the view.
  const std::function<void()> play = rule_calls().condition_step(system, *unit, {kDisguise}, {});
  EXPECT_EQ(unit->info, unit->base_info) << "the unit changes before anything plays";
  // Clearing the log here leaves nothing in it but what play causes. An empty std::function would
  // throw when called, hence the check before it.
  view->play_log.clear();
  ASSERT_TRUE(play);
  play();
  // Sixteen rounds of 0.5 give each driver 8.0 of time, so that orders waiting for others get
  // their turn.
  for (int i = 0; i < 16; ++i) {
    view->first_driver().drive(0.5);
    view->second_driver().drive(0.5);
  }
  std::vector<std::string> played;
  for (const auto& entry : view->play_log)
    if (entry.operation != "release" && entry.operation != "wait_watch") played.push_back(entry.operation);
  // The HP order's footer first; then the new look with its own footer and the wait after it,
  // which the aura and the face, waiting behind their unit's pending commands, follow.
  EXPECT_EQ(played, (std::vector<std::string>{"footer_hp", "modify_actor", "footer_hp", "wait_time", "change_aura",
                                              "change_face"}));
  install_rule_calls(saved);
}

}  // namespace
