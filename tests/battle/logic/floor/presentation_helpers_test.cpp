// Orders played on the recording view, the death and hug presentation helpers, the move record,
// and one use run twice from the same seeds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders.h"
#include "battle/core/recording_view.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/movement/warp.h"
#include "data/sections/dungeon_state.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Condition;
using rules_test::Effect;

constexpr std::int32_t kHug = 0x24000007;
constexpr std::int32_t kPoison = 0x24000001;

// Copies the global rule hooks when built and writes them back when destroyed, which also covers
// an early return from a failed ASSERT. A test that installs a hook capturing its own locals needs
// this, as the hook would otherwise outlive them.
struct HooksGuard {
  logic::rule_hooks_t saved = logic::rule_hooks();
  ~HooksGuard() { logic::rule_hooks() = saved; }
};

class HelpersTest : public rules_test::RulesTest {};

TEST_F(HelpersTest, PlayedOrdersReachTheViewInVectorOrderPastANullOne) {
  system_t& system = Start();
  auto* view = dynamic_cast<velkor::Interface::recording_view_t*>(system.view.get());
  ASSERT_NE(view, nullptr);
  // Drops whatever was played while the system started, so the log holds only what follows.
  view->play_log.clear();
  // The null between two real orders must be stepped over without stopping the rest or changing
  // their order.
  act::orders_t orders{std::make_shared<act::del_unit_actor_t>(0x20000005), nullptr,
                       std::make_shared<act::actor_condition_t>(0x20000006, std::vector<std::int32_t>{})};
  act::play_orders(view, orders);
  // The commands reach the log as the drivers advance. Eight steps of 1/64 on both drivers, 1/8 in
  // total, are enough for the two orders.
  for (int frame = 0; frame < 8; ++frame) {
    view->first_driver().drive(1.0 / 64.0);
    view->second_driver().drive(1.0 / 64.0);
  }
  std::vector<std::pair<std::string, std::int32_t>> played;
  // Only the two operations under test are kept, so other commands in the log do not disturb the
  // comparison.
  for (const velkor::Interface::played_command_t& command : view->play_log)
    if (command.operation == "erase_actor" || command.operation == "conditions")
      played.emplace_back(command.operation, command.serial);
  EXPECT_EQ(played, (std::vector<std::pair<std::string, std::int32_t>>{{"erase_actor", 0x20000005},
                                                                        {"conditions", 0x20000006}}));
}

TEST_F(HelpersTest, ReleasingAHugWhoseHolderIsGoneFreesTheUnitOnly) {
  HooksGuard guard;
  std::vector<std::int32_t> changed;
  // Replaces the composing of change orders with a recorder, so the test sees which units were
  // reported and in what order, without needing the orders themselves.
  logic::rule_hooks().compose_change_orders = [&](act::orders_t&, const unit::unit_t& unit,
                                                  const std::vector<std::int32_t>&,
                                                  const std::vector<std::int32_t>&) { changed.push_back(unit.serial); };
  // Both tables are written before Start and before find_conditioninf looks the record up.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kHug, 99)});
  Write<velkor::info::conditioninf_t>("btCondition", {Condition(kHug)});
  Start();
  auto holder = Place({0, 0}, 0x0100);
  auto held = Place({1, 0}, 0x0001);
  const auto* hug = velkor::info::find_conditioninf(kHug);
  holder->add_condition(*hug, 5.0);
  held->add_condition(*hug, 5.0);
  unit::begin_hug(*holder, *held);
  act::orders_t orders;
  logic::release_hug(orders, *holder);
  EXPECT_FALSE(holder->has_condition(kHug));
  EXPECT_FALSE(held->has_condition(kHug));
  // Releasing through one partner ends the condition on both, and the other partner is reported
  // before the unit that was passed in.
  EXPECT_EQ(changed, (std::vector<std::int32_t>{held->serial, holder->serial}));

  changed.clear();
  auto lone = Place({2, 0}, 0x0100);
  auto gone = Place({3, 0}, 0x0001);
  lone->add_condition(*hug, 5.0);
  unit::begin_hug(*lone, *gone);
  // Taken out of the system first and then released by the test, so the link from lone leads to a
  // unit that can no longer be found. The release must then report lone alone.
  current_system()->units.erase(gone->serial);
  gone.reset();
  logic::release_hug(orders, *lone);
  EXPECT_EQ(changed, std::vector<std::int32_t>{lone->serial});
}

TEST_F(HelpersTest, DeadUnitsAreHiddenAndTheMoveRecordTurnsItsUnit) {
  Start();
  auto enemy = Place({2, 1}, 0x0500);
  act::orders_t orders;
  logic::hide_dead_unit(orders, *enemy, 7);
  ASSERT_EQ(orders.size(), 1u);
  auto* hide = dynamic_cast<act::dead_to_hide_t*>(orders[0].get());
  // The order is a barrier and not chained, and names the dead unit as both subject and target.
  // The 7 is passed through as its value.
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->barrier, 1);
  EXPECT_EQ(hide->chained, 0);
  EXPECT_EQ(hide->subject, enemy->serial);
  EXPECT_EQ(hide->target, enemy->serial);
  EXPECT_EQ(hide->second_mutation, 1);
  EXPECT_EQ(hide->player_side, 0);
  EXPECT_EQ(hide->value, 7);

  {
    // The inner block matters: the move is finished by its destructor. While it lives, place()
    // puts the unit at {2, 3}, and leaving the block moves it to the end edge {4, 1} with facing
    // 6. Areas have exclusive far corners, so one cell at {2, 3} reads {2, 3, 3, 4}.
    logic::warping_t move(enemy);
    move.to.point = {4, 1};
    move.to.facing = 6;
    move.place({2, 3}, 0);
    EXPECT_EQ(enemy->area, (grid_rect_t{2, 3, 3, 4}));
  }
  EXPECT_EQ(enemy->area, (grid_rect_t{4, 1, 5, 2})) << "the end of the move puts it on the end edge";
  EXPECT_EQ(enemy->dir, 6);
}

TEST_F(HelpersTest, GainedConditionsAndExperienceAreReported) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kPoison, 99)});
  Write<velkor::info::conditioninf_t>("btCondition", {Condition(kPoison)});
  Start();
  auto player = Place({0, 0}, 0x0001);
  auto enemy = Place({1, 0}, 0x0100);
  act::log_t log(act::event_serial(), "");
  // The second id has no row in the btCondition table written above. It must add nothing, so the
  // count stays at two suborders.
  logic::report_conditions_to_suborders(log, player.get(), *enemy, {kPoison, 0x24000003}, {}, {kPoison});
  // Without message texts the condition lines are empty and left out; message 229 always comes.
  ASSERT_EQ(log.suborders.size(), 2u);
  EXPECT_EQ(log.suborders[0]->kind(), "show_log_8");
  EXPECT_EQ(log.suborders[1]->kind(), "actor_condition_so");
  // The condition update names the unit that changed, not the player it is reported to.
  EXPECT_EQ(log.suborders[1]->serials(), std::vector<std::int32_t>{enemy->serial});
  act::orders_t orders;
  // The same report as top-level orders: the text arrives inside a log order, followed by the
  // actor's condition order.
  logic::report_conditions_to_orders(orders, player.get(), *enemy, {kPoison}, {}, {kPoison});
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0]->kind(), "log");
  EXPECT_EQ(orders[1]->kind(), "actor_condition");
  logic::report_experience(log, *player, *enemy, 12);
  logic::report_experience(log, *enemy, *player, 3);
  // One line for each direction, player over enemy and enemy over player. The condition report
  // before them put its entries into suborders and added nothing to lines.
  EXPECT_EQ(log.lines.size(), 2u);
}

// One use: a condition on two targets and a warp of a third, on fixed seeds.
struct UseState {
  // The act's outcome first, then the hit level of each subject.
  std::vector<std::int32_t> outcome;
  std::vector<std::pair<std::int32_t, std::int32_t>> cells;
  std::vector<std::vector<std::int32_t>> conditions;
  // The words of the random streams after the use. They reveal an extra or missing draw even when
  // the visible result happens to be the same.
  std::vector<std::uint32_t> streams;
  // The act record: each subject's serial, area, facing, moved mark and codes, and the lines.
  std::vector<std::vector<std::int32_t>> subjects;
  std::vector<std::string> lines;
  // The defaulted comparison covers each member, so a field added later joins the check by itself.
  bool operator==(const UseState&) const = default;
};

class DeterminismTest : public rules_test::RulesTest {
 protected:
  // Runs one whole use in a battle of its own and copies out what it changed. Everything is built
  // anew on each call, so two calls can differ only through state that leaks from one to the next
  // or through draws outside the seeded streams.
  UseState RunOnce() {
    StartBattle();
    LoadFloor({"1111111111", "1111111111", "1111111111"});
    // Each stream gets its own start word, the seed plus the stream's number, so stream 2 starts
    // at 0xA5A5A5 + 2.
    SeedStreams(0xA5A5A5u);
    auto user = Place({0, 0}, 0x0001);
    std::vector<std::shared_ptr<battle_test::TestUnit>> units{Place({2, 0}, 0x0100), Place({3, 1}, 0x0100),
                                                              Place({4, 2}, 0x0100)};
    LayTrap({9, 0}, 4);
    LayTrap({9, 2}, 4);
    LayTrap({8, 1}, 4);
    auto condition = Effect(0x108000b0, 4, 0x01 | 0x10 | 0x08 | 0x20, 0x20, 0x10);
    condition.target_mask = 0;
    condition.params[0] = kPoison;
    for (int side = 1; side <= 3; ++side) condition.params[side] = static_cast<std::int32_t>(0x80000000u);
    condition.factors[0] = 0.5f;
    condition.factors[1] = 0.25f;
    condition.factors[2] = 3.0f;
    condition.factors[3] = 0.0f;
    auto warp = Effect(0x108000b1, 7);
    warp.params[1] = 2;
    velkor::info::skillinf_t skill = Effect(0x100000b0, 1);
    logic::use_context_t context(&skill, 0, {}, 0);
    act::action_t act;
    act.user.serial = user->serial;
    logic::touched_items_t touched;
    logic::target_entry_t user_entry(user);
    // Owns the target entries, while use.targets keeps only raw pointers. Since each entry has its
    // own allocation, those pointers stay valid as this vector grows.
    std::vector<std::unique_ptr<logic::target_entry_t>> entries;
    logic::use_t use;
    use.act = &act;
    use.user = &user_entry;
    use.context = &context;
    for (auto& unit : units) {
      entries.push_back(std::make_unique<logic::target_entry_t>(unit));
      use.targets.push_back(entries.back().get());
    }
    // The condition comes before the warp, and the order in the list is part of what is compared.
    // Both actions take the addresses of local records, which have to live until run_phases
    // returns.
    use.actions.push_back(
        std::make_unique<logic::condition_t>(&act, &user_entry, &touched, &context, &condition, nullptr));
    auto warp_action = std::make_unique<logic::warp_t>(&act, &user_entry, &touched, &context, &warp, nullptr);
    // The warp needs the whole target list besides the target it is applied to, so it is given the
    // address of the list after it has been filled.
    warp_action->use_targets = &use.targets;
    use.actions.push_back(std::move(warp_action));
    logic::run_phases(use);

    UseState state;
    state.outcome.push_back(act.outcome);
    for (const act::subject_t& subject : act.subjects) {
      state.outcome.push_back(subject.hit_level);
      // The serial is stored relative to the user's, because the second run may number its units
      // differently. Five fixed fields come first and the codes follow, so the length varies with
      // the codes.
      std::vector<std::int32_t> fields{subject.serial - user->serial, subject.area.x0, subject.area.z0,
                                       subject.facing, subject.moved ? 1 : 0};
      fields.insert(fields.end(), subject.codes.begin(), subject.codes.end());
      state.subjects.push_back(std::move(fields));
    }
    // Only four-argument log lines that have a text are kept; other suborders are not compared.
    for (const auto& suborder : act.log_suborders)
      if (auto* line = dynamic_cast<act::show_log_t<4>*>(suborder.get()); line != nullptr && line->text)
        state.lines.push_back(*line->text);
    // Read from the units themselves, beside the areas noted in the act's subjects, and before
    // EndBattle closes the battle.
    for (auto& unit : units) {
      state.cells.emplace_back(unit->area.x0, unit->area.z0);
      state.conditions.push_back(unit->get_condition_ids());
    }
    // The bound is inclusive, with target_side_1 taken as the last stream. A stream added after it
    // would go unchecked until this is changed.
    for (int stream = 0; stream <= static_cast<int>(velkor::data::rule_stream_t::target_side_1); ++stream)
      state.streams.push_back(StreamWord(static_cast<velkor::data::rule_stream_t>(stream)));
    EndBattle();
    return state;
  }
};

TEST_F(DeterminismTest, OneUseWithFixedSeedsRunsTheSameTwice) {
  auto poison = Condition(kPoison);
  for (auto& slot : poison.durations)
    for (auto& side : slot) {
      // Each duration slot gets the range 2 to 9 instead of one fixed value, which leaves room for
      // a draw to make the runs differ.
      side[0] = 2;
      side[1] = 9;
    }
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kPoison, 99)});
  Write<velkor::info::conditioninf_t>("btCondition", {poison});
  const UseState first = RunOnce();
  const UseState second = RunOnce();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.subjects.size(), 3u);
  // Stream 2 began at the seed plus 2, so another value proves that a draw took place. Without it,
  // equal runs would say nothing about the random part.
  EXPECT_NE(first.streams[2], 0xA5A5A5u + 2) << "the warps drew from the warp stream";
}

}  // namespace
