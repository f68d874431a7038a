// Companion summons before a use's targets are handled: the whole summon, the substitution with
// its protected companions and its btParam pick, the recall of companions off the floor, and the
// factory rows of the summon and calling kinds.
#include "battle/logic/summons/summon_actions.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/summons/companion_joins.h"
#include "battle/logic/execution/effect_evaluations.h"
#include "battle/logic/summons/unit_calling.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "tests/battle/logic/summons/summon_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using namespace summon_test;

// Tells which log lines an action wrote, in suborder order; the rfind test at position 0 matches a
// prefix, so "show_log_5" is kept and other suborders are skipped.
std::vector<std::string> LogKinds(const act::action_t& action) {
  std::vector<std::string> kinds;
  for (const auto& suborder : action.log_suborders)
    if (suborder->kind().rfind("show_log", 0) == 0) kinds.push_back(suborder->kind());
  return kinds;
}

// Collects the lines of one timing. The cast picks the type and the second check compares the
// stored timing as well, so a line carrying another value is left out.
template <int Timing>
std::vector<std::string> TextsAt(const act::action_t& action) {
  std::vector<std::string> texts;
  for (const auto& suborder : action.log_suborders)
    if (const auto* line = dynamic_cast<const act::show_log_t<Timing>*>(suborder.get());
        line != nullptr && line->timing == Timing)
      texts.push_back(*line->text);
  return texts;
}

// Runs a summon action directly against the fixture's battle, with the player as user, and reads
// the outcome from the targets, the units and the lines in act_.
class SummonActionsTest : public SummonTest {
 protected:
  void SetUp() override {
    SummonTest::SetUp();
    // The player exists once the base SetUp has run, so the entry cannot be built any earlier.
    player_entry_ = std::make_unique<logic::target_entry_t>(system_->get_player());
  }
  // Puts a companion on the floor without leaving traces: the join's orders go to a local object
  // instead of act_, and new_units is emptied so that a test sees just the newcomers of its own
  // summon.
  std::shared_ptr<unit::unit_t> Join(std::int32_t race) {
    act::orders_t orders;
    auto unit = logic::make_valet_join_orders(orders, *system_, race, {}, nullptr, 0);
    logic::new_units().clear();
    return unit;
  }
  template <class Action>
  bool Run(const velkor::info::skillinf_t& record, logic::targets_t& targets) {
    auto action =
        std::make_unique<Action>(&act_, player_entry_.get(), &touched_, &context_, &record, nullptr);
    // The action is built here without the factory, so the link to the use's target list has to be
    // set by hand; the newcomers are looked for in that same list.
    action->use_targets = &targets;
    const bool result = action->before_compute(targets);
    // The newcomers' snapshots live as long as the action that made them.
    kept_.push_back(std::move(action));
    return result;
  }
  // The parameters mean different things per kind. For kind 75 they are the race (-1 picks from
  // the deliverable list), a condition for the newcomer and the level flag; for kind 71 the first
  // is the most companions to recall and the second the condition.
  const velkor::info::skillinf_t& Record(std::int32_t kind, std::int32_t first, std::int32_t second = 0,
                                         std::int32_t third = 0) {
    auto& record = records_.emplace_back(rules_test::Effect(kEffect, kind));
    record.params[0] = first;
    record.params[1] = second;
    record.params[2] = third;
    return record;
  }
  // Takes a companion off the floor and out of the companion order, so that its race may come
  // again.
  void Forget(const unit::unit_t& unit) {
    // The caller must hold its own pointer to the unit, because the unit is still read after units
    // has dropped its entry.
    system_->units.erase(unit.serial);
    system_->valets_by_id.erase(unit.base_info->id);
    const auto entry = find_entry_of(system_->valet_order, &unit);
    if (entry != system_->valet_order.end()) system_->valet_order.erase(entry);
  }
  // A companion counts as gone when it is no longer listed or when its raw HP is below 1, so one
  // that is still in units without HP is off the floor too.
  static bool OnFloor(const std::shared_ptr<unit::unit_t>& unit) {
    return current_system()->units.count(unit->serial) != 0 && unit->get_raw_hp() >= 1.0;
  }

  velkor::info::skillinf_t skill_ = rules_test::Effect(kSkill, 1);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  logic::touched_items_t touched_;
  std::unique_ptr<logic::target_entry_t> player_entry_;
  std::vector<std::unique_ptr<logic::action_t>> kept_;
  // A deque, because the actions in kept_ point at these records and adding at its end does not
  // move the earlier ones.
  std::deque<velkor::info::skillinf_t> records_;
};

TEST_F(SummonActionsTest, ASummonSendsThePresentCompanionsAwayAndTheNewcomerBecomesTheOnlyTarget) {
  const auto bat = Join(kBat);
  ASSERT_TRUE(bat);
  // Kind 12 takes the race from the use's context; the record's own parameter stays 0 here.
  context_.summoned_race = kImp;
  logic::target_entry_t old_target(bat);
  logic::targets_t targets{&old_target};

  ASSERT_TRUE(Run<logic::summon_t>(Record(12, 0), targets));

  EXPECT_FALSE(OnFloor(bat));
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0]->unit->base_info->id, kImp);
  EXPECT_EQ(act_.aim_area, targets[0]->unit->area);
  EXPECT_EQ(TextsAt<3>(act_), (std::vector<std::string>{"[80ffff]Bat[] left.", "[80ffff]Imp[] joined."}));
}

// The floor is checked before anyone is sent away: Bat stays, and the single line written is the
// refusal at timing 5, which names the race that was asked for. The target list is emptied all the
// same.
TEST_F(SummonActionsTest, AFloorThatForbidsSummoningSendsNobodyAway) {
  const auto bat = Join(kBat);
  game_mode_state().floor_flag = true;
  context_.summoned_race = kImp;
  logic::target_entry_t old_target(bat);
  logic::targets_t targets{&old_target};

  EXPECT_FALSE(Run<logic::summon_t>(Record(12, 0), targets));

  EXPECT_TRUE(OnFloor(bat));
  EXPECT_TRUE(targets.empty()) << "the use's targets are emptied first";
  EXPECT_EQ(LogKinds(act_), (std::vector<std::string>{"show_log_5"}));
  EXPECT_EQ(TextsAt<5>(act_), (std::vector<std::string>{"[ff8000]Imp[] cannot come here."}));
}

// Race 0, a pick with no btParam table set and a forbidding floor each have to fail before Bat
// leaves and before the join stream moves. Just the forbidding floor writes a line.
TEST_F(SummonActionsTest, ASubstitutionThatCannotBringAnyoneLeavesThePresentCompanion) {
  struct Case {
    const char* what;
    std::int32_t race;
    bool forbidden;
  };
  for (const Case& c : {Case{"race 0", 0, false}, Case{"an empty deliverable list", -1, false},
                        Case{"a floor that forbids summoning", kHawk, true}}) {
    SCOPED_TRACE(c.what);
    act_.clear();
    // Set before Join, whose success in the third case shows that the flag does not stop a join
    // made through make_valet_join_orders.
    game_mode_state().floor_flag = c.forbidden;
    const auto bat = Join(kBat);
    ASSERT_TRUE(bat);
    const std::uint32_t join_word = StreamWord(velkor::data::rule_stream_t::join);
    logic::targets_t targets;

    EXPECT_FALSE(Run<logic::s_summon_t>(Record(75, c.race), targets));

    EXPECT_TRUE(OnFloor(bat));
    EXPECT_TRUE(TextsAt<3>(act_).empty());
    EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::join), join_word);
    EXPECT_EQ(TextsAt<5>(act_).size(), c.forbidden ? 1u : 0u);
    current_system()->units.erase(bat->serial);
    current_system()->valets_by_id.erase(kBat);
  }
}

// Imp carries the protected bit, Bat does not. With a protected companion present the substitution
// ends after sending it away: Hawk never joins, yet the result is true with no targets.
TEST_F(SummonActionsTest, AProtectedCompanionIsSentAwayAndNobodyComesInItsPlace) {
  const auto imp = Join(kImp);
  const auto bat = Join(kBat);
  ASSERT_TRUE(imp && bat);
  logic::targets_t targets;

  EXPECT_TRUE(Run<logic::s_summon_t>(Record(75, kHawk), targets));

  EXPECT_FALSE(OnFloor(imp));
  EXPECT_TRUE(OnFloor(bat)) << "only the protected companions leave";
  EXPECT_TRUE(targets.empty());
  EXPECT_TRUE(logic::new_units().empty());
  EXPECT_EQ(TextsAt<3>(act_), (std::vector<std::string>{"[80ffff]Imp[] left."}));
}

TEST_F(SummonActionsTest, ASubstitutionFromTheDeliverableListTakesTheReplacedCompanionsCell) {
  Params({kHawk});
  const auto bat = Join(kBat);
  ASSERT_TRUE(bat);
  const grid_rect_t bat_area = bat->area;
  // A copy of the join stream moved on by one step gives the expected state. The step is taken
  // even though the list holds a single race.
  xorshift32_t stepped(StreamWord(velkor::data::rule_stream_t::join));
  stepped.next();
  logic::targets_t targets;

  ASSERT_TRUE(Run<logic::s_summon_t>(Record(75, -1, kMark), targets));

  EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::join), stepped.state()) << "one step for the pick";
  EXPECT_FALSE(OnFloor(bat));
  ASSERT_EQ(targets.size(), 1u);
  const unit::unit_t& hawk = *targets[0]->unit;
  EXPECT_EQ(hawk.base_info->id, kHawk);
  EXPECT_EQ(hawk.area, bat_area);
  EXPECT_TRUE(hawk.has_condition(kMark));
  EXPECT_EQ(TextsAt<3>(act_), (std::vector<std::string>{"Bat brought [80ffff]Hawk[]."}))
      << "quietly away, and the join names the replaced race";
}

// Flag 0 gives the newcomer the replaced companion's level, flag 1 the player's. Imp is used
// because its race stores a level. Forget leaves the valet records alone, so the Imp record found
// in the first case still exists when the second begins.
TEST_F(SummonActionsTest, TheNewcomerTakesThePlayersOrTheReplacedCompanionsLevelState) {
  struct Case {
    std::int32_t player_level_flag;
    std::int32_t expected_level;
    const char* line;
  };
  for (const Case& c :
       {Case{0, 5, "Bat brought [80ffff]Imp[]."}, Case{1, 6, "Bat: [80ffff]Imp[] came back."}}) {
    SCOPED_TRACE(c.player_level_flag);
    act_.clear();
    // The two levels differ so that the result tells which was copied: 5 comes from Bat, 6 from
    // the player.
    velkor::data::player_progress_for_write().level = 6;
    velkor::data::add_valet(kBat, 1).record->set_level(5, 0);
    const auto bat = Join(kBat);
    ASSERT_TRUE(bat);
    logic::targets_t targets;

    ASSERT_TRUE(Run<logic::s_summon_t>(Record(75, kImp, 0, c.player_level_flag), targets));

    ASSERT_NE(velkor::data::peek_valet(kImp), nullptr);
    EXPECT_EQ(velkor::data::peek_valet(kImp)->level.level, c.expected_level);
    EXPECT_EQ(TextsAt<3>(act_), (std::vector<std::string>{c.line}));
    // An Imp left standing would be the protected companion of the next case, which would then
    // send it away and bring nobody.
    for (logic::target_entry_t* target : targets) Forget(*target->unit);
    Forget(*bat);
    logic::new_units().clear();
  }
}

// The number recalled is the smaller of the limit and the active companions off the floor. An
// empty party returns false but still sets the recalled flag and moves the join stream one step,
// as the checks hold for all three cases.
TEST_F(SummonActionsTest, ARecallBringsBackCompanionsOffTheFloorLastCandidateFirst) {
  struct Case {
    std::int32_t most;
    std::vector<std::int32_t> party;
    std::size_t expected;
  };
  for (const Case& c : {Case{3, {kBat, kHawk}, 2}, Case{1, {kBat, kHawk}, 1}, Case{3, {}, 0}}) {
    SCOPED_TRACE(testing::Message() << c.most << " of " << c.party.size());
    for (std::int32_t race : c.party) {
      velkor::data::add_valet(race, 1);
      velkor::data::set_valet_active(race, true);
    }
    const std::uint32_t join_word = StreamWord(velkor::data::rule_stream_t::join);
    xorshift32_t stepped(join_word);
    stepped.next();
    // The expected order: the candidates shuffled with a copy of the join stream, taken from the end.
    std::vector<std::int32_t> order = c.party;
    // The shuffle runs on a generator started from the join word as it was before the recall,
    // while the stream itself moves by one step whatever the number of candidates.
    xorshift32_t copy(join_word);
    struct {
      xorshift32_t& generator;
      std::uint32_t next() { return generator.next31(); }
    } source{copy};
    // With two candidates there is one draw, at i = 1. A 0 turns {Bat, Hawk} into {Hawk, Bat};
    // read from the end, Bat comes first, and with a limit of 1 Bat comes alone.
    for (std::size_t i = 1; i < order.size(); ++i)
      std::swap(order[i], order[static_cast<std::size_t>(velkor::draw_uniform_int_from(
                              source, 0, static_cast<std::int32_t>(i), 0x7fffffffu))]);
    logic::targets_t targets;
    // Each recall leaves this flag set, so it is cleared before every case to let the check below
    // prove something.
    velkor::data::companions_recalled(velkor::data::dungeon_state_for_write()) = false;

    EXPECT_EQ(Run<logic::r_summon_t>(Record(71, c.most, kMark, 5), targets), c.expected > 0);

    EXPECT_TRUE(velkor::data::companions_recalled(velkor::data::dungeon_state()));
    EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::join), stepped.state());
    ASSERT_EQ(targets.size(), c.expected);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      EXPECT_EQ(targets[i]->unit->base_info->id, order[order.size() - 1 - i]);
      EXPECT_TRUE(targets[i]->unit->has_condition(kMark));
      current_system()->units.erase(targets[i]->unit->serial);
      current_system()->valets_by_id.erase(targets[i]->unit->base_info->id);
    }
    logic::new_units().clear();
    // The valet records stay, so they must be made inactive again; otherwise the case with an
    // empty party would still find candidates.
    for (std::int32_t race : c.party) velkor::data::set_valet_active(race, false);
  }
}

// Each kind must give exactly one of the two families: 12, 71 and 75 a companion summon tied to
// the use's targets, and 13, 41, 73 and 77 a call. Nothing is run, so a first parameter of 0 will
// do.
TEST_F(SummonActionsTest, TheFactoryMakesTheSummonAndCallingKindsAndTheAiJudgesThree) {
  logic::use_t use;
  use.act = &act_;
  use.user = player_entry_.get();
  use.context = &context_;
  for (const std::int32_t kind : {12, 13, 41, 71, 73, 75, 77}) {
    const auto action = logic::make_action(Record(kind, 0), use, touched_, nullptr);
    ASSERT_TRUE(action) << kind;
    const auto* summon = dynamic_cast<logic::companion_summon_t*>(action.get());
    EXPECT_EQ(summon != nullptr, kind == 12 || kind == 71 || kind == 75) << kind;
    if (summon != nullptr) { EXPECT_EQ(summon->use_targets, &use.targets) << kind; }
    EXPECT_EQ(dynamic_cast<logic::base_call_t*>(action.get()) != nullptr, summon == nullptr) << kind;
  }
  EXPECT_EQ(logic::evaluation_for_kind(41), &logic::e_summon_t::ai_check);
  EXPECT_EQ(logic::evaluation_for_kind(73), &logic::y_summon_t::ai_check);
  EXPECT_EQ(logic::evaluation_for_kind(77), &logic::z_summon_t::ai_check);
}

}  // namespace
