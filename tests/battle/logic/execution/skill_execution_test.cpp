// One whole use through the executor: a use without targets is refused unless forced, a
// confused user never keeps its direction, targets are handled one after the other, units the
// actions add before the compute phase are handled too, and fixed seeds give the same uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/conditions/conditions.h"
#include "battle/logic/execution/skill_execution.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "tests/battle/logic/belongings_fixture.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/xorshift.h"

namespace skill_execution_test {

using namespace velkor::battle;
using velkor::data::rule_stream_t;
using velkor::info::skillinf_t;

// An effect record belongs to this skill when its id is this one with bit 0x800000 set, so
// 0x10000500 gives 0x10800500. The tests build their effect records that way, and a new effect has
// to follow the same pattern.
constexpr std::int32_t kSkill = 0x10000500;
constexpr std::int32_t kPoison = 0x24000002;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A head record of kind 0 that costs 3 MP. The cost is what lets a test tell a performed use from
// a refused one: 10 MP become 7 or stay at 10.
skillinf_t Head(std::int32_t id, std::int32_t area_id = 0) {
  skillinf_t record = rules_test::Effect(id, 0);
  record.motion_key = 0x23ffffff;
  record.area_id = area_id;
  record.mp_cost = 3;
  return record;
}

// A sure kind-4 effect record of the skill: poison for three turns.
skillinf_t Poisoning(std::int32_t id) {
  skillinf_t record = rules_test::Effect(id | 0x800000, 4, 0, 0x20, 0);
  record.params[0] = kPoison;
  // Slots 1 to 3 all hold the three turns, so the length is the same whichever of them the rules
  // read.
  for (int side = 1; side <= 3; ++side) record.params[side] = 3;
  record.params[4] = 0;
  record.factors[0] = 100.0f;
  record.factors[1] = kNan;
  record.factors[2] = kNan;
  record.factors[3] = 0.0f;
  return record;
}

// Fills every duration slot with 3 turns on both sides, so the condition lasts equally long
// whichever slot and side a rule looks up.
velkor::info::conditioninf_t Lasting(std::int32_t id) {
  auto record = rules_test::Condition(id);
  for (auto& slot : record.durations)
    for (auto& side : slot) {
      side[0] = 3;
      side[1] = 3;
    }
  return record;
}

// SetUp only writes tables. The world starts in Begin, which each test calls with its own skill
// records before it places units. After that Execute runs one use and leaves its results in the
// members below.
class SkillExecutionTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    WriteConfig({{3, 100}, {4, 100}, {31, 0.5}});
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kPoison, 99)});
    Write<velkor::info::conditioninf_t>("btCondition", {Lasting(kPoison)});
  }
  void TearDown() override {
    // The player's MP is set through a free function and is not held by the fixture, so the 10 a
    // test sets has to be put back to 0 here.
    unit::set_player_mp(0);
    // world_ is still null when a test ended before it called Begin. The reactions go while the
    // world still stands, before the base class tears it down.
    if (world_ != nullptr) world_->reactions.clear();
    rules_test::RulesTest::TearDown();
  }
  // Writes the skill table, starts the world from it and seeds the random streams, in that order.
  // It may be called more than once in a test: each call starts the world again with the same
  // seeds, which the fifty-use test relies on to compare two runs.
  void Begin(const std::vector<skillinf_t>& records) {
    Write<skillinf_t>("btSkill", records);
    world_ = &Start();
    SetInts({{14, 200}});
    SeedStreams(0x13572468u);
    // Comes after SeedStreams, so this word is the one the use_chance stream starts from, whatever
    // the general seeding gave it.
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::use_chance) =
        0x2468u;
  }
  // Targets handed to the use: one entry over the cell, with the units.
  static std::shared_ptr<logic::skill_targets_t> Given(grid_rect_t rect,
                                                       std::vector<std::shared_ptr<unit::unit_t>> units) {
    // The area holds just the rectangle's first cell: {3, 1, 4, 2} gives the cell (3, 1). An empty
    // unit list still makes one entry, which is a use with a focus and nobody in it, unlike a
    // target list without entries.
    auto found = std::make_shared<logic::skill_targets_t>();
    logic::skill_target_t entry;
    entry.rect = rect;
    entry.area.push_back({rect.x0, rect.z0});
    entry.units = std::move(units);
    found->targets.push_back(std::move(entry));
    return found;
  }
  // Runs one use with no item or thrown object in its context. act_ receives the action even when
  // the use is refused. orders_ is not cleared here and grows from call to call, so a test that
  // counts orders over several uses must clear it first.
  std::int32_t Execute(unit::unit_t& user, const skillinf_t& head, std::int32_t forced,
                       const std::shared_ptr<logic::skill_targets_t>& given,
                       const logic::use_flags_t* flags = nullptr) {
    logic::use_context_t context(&head, 0, {}, 0);
    // Cleared before each use, so a 1 found afterwards was set by this use and not by an earlier
    // one.
    redirected_ = 0;
    const std::uint8_t options = 0;
    return logic::execute_skill(orders_, act_, user, redirected_, context, flags, forced, 0, nullptr,
                                &options, nullptr, nullptr, given, nullptr, 2, 2);
  }

  // Not owned. Begin points it at the world it started, and a second Begin points it at the new
  // one.
  system_t* world_ = nullptr;
  act::orders_t orders_;
  std::shared_ptr<act::action_t> act_;
  std::uint8_t redirected_ = 0;
  // Passive tables keep pointers to these records. A deque does not move its elements when more
  // are pushed, and as a member it outlives the test body, so the pointers stay good.
  std::deque<velkor::info::passiveinf_t> passives_;
};

TEST_F(SkillExecutionTest, AUseWithoutTargetsIsRefusedAndPaysNothingUnlessForced) {
  const skillinf_t head = Head(kSkill);
  Begin({head});
  auto player = AddPlayer(0x21000100, {0, 0}, 30.0);
  unit::set_player_mp(10);
  const auto nobody = Given({3, 1, 4, 2}, {});
  EXPECT_EQ(Execute(*player, head, 0, nobody), 0);
  EXPECT_TRUE(orders_.empty()) << "no act order appended";
  ASSERT_NE(act_, nullptr) << "the caller still holds it";
  EXPECT_EQ(unit::get_player_mp(), 10);
  // The focus is written into the action even though the use was refused, so the refusal comes
  // after the aim is set.
  EXPECT_EQ(act_->aim_area, (grid_rect_t{3, 1, 4, 2}));

  // The same empty target again, with only the forced argument changed. Now the order is appended
  // and the 3 MP are paid, 10 - 3 = 7.
  EXPECT_EQ(Execute(*player, head, 1, nobody), 1);
  ASSERT_EQ(orders_.size(), 1u);
  EXPECT_EQ(orders_[0], act_);
  EXPECT_EQ(unit::get_player_mp(), 7);
}

TEST_F(SkillExecutionTest, TheRandomAndObjectAreasAreAlwaysForced) {
  // The first three areas are performed although the caller passes forced as 0. The last one,
  // 0x220000f1, is the counterexample: with the same empty targets it stays refused.
  for (std::int32_t area : {0x220000f6, 0x220000f7, 0x220000fd, 0x220000f1}) {
    const skillinf_t head = Head(kSkill, area);
    Begin({head});
    auto user = Place({1, 1}, 0x0100);
    orders_.clear();
    // No entry at all here, not even a focus, so nothing in the target list could be the reason
    // the use is performed.
    const auto nobody = std::make_shared<logic::skill_targets_t>();
    const std::int32_t expected = area == 0x220000f1 ? 0 : 1;
    EXPECT_EQ(Execute(*user, head, 0, nobody), expected) << std::hex << area;
    EXPECT_EQ(orders_.size(), static_cast<std::size_t>(expected)) << std::hex << area;
  }
}

TEST_F(SkillExecutionTest, AConfusedUserNeverKeepsItsDirection) {
  const skillinf_t head = Head(kSkill);
  Begin({head});
  auto user = Place({1, 1}, 0x0100);
  // Only the second flag is set. It alone both turns the user and forces the use.
  const logic::use_flags_t confused{false, true};
  // Eight seed words against all eight directions. Low, high and mixed words make it likely that
  // some draws hit the direction the user already has, which is the case that needs the
  // replacement.
  for (std::uint32_t word : {1u, 2u, 0x13572468u, 0x80000000u, 0xdeadbeefu, 0xffffffffu, 12345u, 777u}) {
    for (std::int32_t dir = 0; dir < 8; ++dir) {
      // Set again before every use, because the use itself draws from this stream. The test's own
      // generator starts from the same word and so must produce the same first number.
      velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::facing) = word;
      xorshift32_t stream(word);
      // Adapts the generator to the next() that the drawing function calls. It must hand out the
      // 31-bit numbers, which match the 0x7fffffff limit given below.
      struct source_t {
        xorshift32_t& generator;
        std::uint32_t next() { return generator.next31(); }
      } source{stream};
      std::int32_t expected = velkor::draw_uniform_int_from(source, 0, 6, 0x7fffffffu);
      // The draw covers 0 to 6 and direction 7 stands in for a hit on the old one. With the old
      // direction 3, a draw of 5 gives 5 and a draw of 3 gives 7. With the old direction 7 no draw
      // can match, so one draw is enough and the result still differs.
      if (expected == dir) expected = 7;
      user->dir = dir;
      EXPECT_EQ(Execute(*user, head, 0, Given({3, 1, 4, 2}, {}), &confused), 1) << "the roll forces the use";
      EXPECT_NE(user->dir, dir) << word;
      EXPECT_EQ(user->dir, expected) << word;
      EXPECT_EQ(redirected_, 1);
      EXPECT_TRUE(act_->user.redirected);
    }
  }
}

TEST_F(SkillExecutionTest, EveryActionFinishesTheFirstTargetBeforeTheSecondStarts) {
  rules_test::RuleHooksGuard guard;
  std::vector<std::pair<std::int32_t, std::size_t>> calls;
  // Notes which unit is being computed and how many target records exist at that moment. The
  // lambda refers to the local list, so the hook must not stay set once this test is over.
  logic::rule_hooks().compose_change_log = [&](act::action_t& order, const unit::unit_t& unit,
                                               const std::vector<std::int32_t>&,
                                               const std::vector<std::int32_t>&, std::int32_t) {
    calls.emplace_back(unit.serial, order.subjects.size());
  };
  const skillinf_t head = Head(kSkill);
  skillinf_t second = Poisoning(kSkill);
  // Both effect records carry the same id and differ only in this order, so each target has two
  // actions to go through. With a single action the two ways of nesting the loops could not be
  // told apart.
  second.order = 1;
  Begin({head, Poisoning(kSkill), second});
  auto user = Place({0, 0}, 0x0100);
  auto near = Place({1, 0}, 0x0001);
  auto far = Place({3, 0}, 0x0001);
  // The units are handed over far first. The user stands at (0, 0), so the one at (1, 0) has to be
  // sorted ahead of the one at (3, 0).
  EXPECT_GE(Execute(*user, head, 0, Given({0, 0, 6, 4}, {far, near})), 1);
  ASSERT_EQ(act_->subjects.size(), 2u);
  EXPECT_EQ(act_->subjects[0].serial, near->serial) << "nearest first";
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), std::make_pair(near->serial, std::size_t{1}));
  EXPECT_EQ(calls.back().first, far->serial);
  EXPECT_EQ(calls.back().second, 2u);
  // Near is computed while there is 1 record, far while there are 2. Had the first action run over
  // both targets before the second action began, near's second call would already have seen 2
  // records.
  for (const auto& call : calls)
    EXPECT_EQ(call.second, call.first == near->serial ? 1u : 2u)
        << "the first target's compute ends before the second";
  EXPECT_TRUE(near->has_condition(kPoison));
  EXPECT_TRUE(far->has_condition(kPoison));
}

TEST_F(SkillExecutionTest, AUnitTheWarpAddsBeforeTheComputePhaseIsHandled) {
  const skillinf_t head = Head(kSkill);
  // Kind 7 is the warp. Only the player is handed to the use below, so the companion's record can
  // come from nowhere but the action itself.
  skillinf_t warp = rules_test::Effect(kSkill | 0x800000, 7);
  Begin({head, warp});
  auto player = AddPlayer(0x21000100, {0, 0}, 30.0);
  auto companion = Companion({1, 0}, 0);
  auto user = Place({5, 3}, 0x0100);
  Execute(*user, head, 1, Given({0, 0, 1, 1}, {player}));
  std::vector<std::int32_t> handled;
  for (const act::subject_t& subject : act_->subjects) handled.push_back(subject.serial);
  EXPECT_NE(std::find(handled.begin(), handled.end(), companion->serial), handled.end())
      << "the companion joined in before-compute and got its record";
}

// Fifty uses, confused now and then, against two targets from fixed seeds.
struct run_state_t {
  // The user's direction after each use, followed by the final directions of both targets, which
  // makes 52 entries in a run.
  std::vector<std::int32_t> dirs;
  std::vector<std::uint32_t> words;
  // Three numbers for each target record: 1 or 2 for the target, its hit level and its facing.
  // Serials are reduced to 1 and 2 so that two runs stay comparable even if their serials differ.
  std::vector<std::int32_t> records;
};

TEST_F(SkillExecutionTest, FixedSeedsGiveTheSameFiftyUses) {
  const skillinf_t head = Head(kSkill);
  // Pushed once, before either run, because both runs hand out a pointer to this same element.
  passives_.push_back(game_tables::Passive(0x21000777, 26));
  auto run = [&] {
    Begin({head, Poisoning(kSkill)});
    auto user = Place({0, 0}, 0x0100);
    user->table->append(velkor::data::passive_kind(26),
                        {velkor::data::passive_t{0x21000777, 0, &passives_[0]}, 1u});
    auto first = Place({2, 1}, 0x0001);
    auto second = Place({4, 2}, 0x0001);
    run_state_t state;
    for (int use = 0; use < 50; ++use) {
      orders_.clear();
      Execute(*user, head, 0, Given({0, 0, 6, 4}, {first, second}));
      state.dirs.push_back(user->dir);
      for (const act::subject_t& subject : act_->subjects) {
        state.records.push_back(subject.serial == first->serial ? 1 : 2);
        state.records.push_back(subject.hit_level);
        state.records.push_back(subject.facing);
      }
      // Only the first target is cleared after a use. The second keeps what it got, so the later
      // uses meet a target without conditions as well as one that may still be poisoned.
      first->conditions.clear();
    }
    // Covers the streams numbered 0 up to and including drop. A stream with a higher number would
    // not be compared unless this bound moves with it.
    for (int stream = 0; stream <= static_cast<int>(rule_stream_t::drop); ++stream)
      state.words.push_back(StreamWord(static_cast<rule_stream_t>(stream)));
    state.dirs.push_back(first->dir);
    state.dirs.push_back(second->dir);
    return state;
  };
  const run_state_t one = run();
  const run_state_t two = run();
  // Fifty uses, two targets and three numbers make 300. Without this check two runs that both lost
  // a target would still count as equal.
  EXPECT_EQ(one.records.size(), 50u * 2u * 3u);
  EXPECT_EQ(one.dirs, two.dirs);
  EXPECT_EQ(one.words, two.words);
  EXPECT_EQ(one.records, two.records);
}

TEST_F(SkillExecutionTest, APerformedItemUseNotesItsBagSlotInTheActOrder) {
  const skillinf_t head = Head(kSkill);
  Begin({head});
  auto player = AddPlayer(0x21000100, {0, 0}, 30.0);
  velkor::data::item_t herb;
  herb.id = 0x21100501;
  herb.stack_count = 2;
  // Slot 0 holds an empty item and the herb lies in slot 1, so the index noted below cannot be
  // right merely because it was left at 0.
  velkor::data::bag_section().modify() = {velkor::data::item_t{}, herb};
  struct case_t {
    std::int32_t forced;
    bool noted;
    const char* why;
  };
  for (const case_t& c : {case_t{0, false, "not performed: no record"}, case_t{1, true, "performed"}}) {
    logic::use_context_t context(&head, 0, {}, 0);
    context.bag_item_id = herb.id;
    context.bag_item_index = 1;
    const std::uint8_t options = 0;
    // Dropped so that the second case cannot pass on an action left by the first.
    act_.reset();
    (void)logic::execute_skill(orders_, act_, *player, redirected_, context, nullptr, c.forced, 0, nullptr,
                               &options, nullptr, nullptr, Given({3, 1, 4, 2}, {}), nullptr, 2, 2);
    ASSERT_NE(act_, nullptr) << c.why;
    ASSERT_EQ(act_->item_use != nullptr, c.noted) << c.why;
    if (!c.noted) continue;
    EXPECT_EQ(act_->item_use->item_id, herb.id);
    EXPECT_EQ(act_->item_use->bag_index, 1);
  }
}

// A throw shows its flight whether or not the use was performed: its object lands near the
// focus, or vanishes when no cell takes it, and the act order carrying that is appended once.
TEST_F(SkillExecutionTest, AThrowAppendsItsActOrderWithTheObjectsFlight) {
  // Effect kind 1 is what makes the use a throw. The head is otherwise the ordinary one, so the
  // differences from a plain refused use come from this field.
  skillinf_t head = Head(kSkill);
  head.effect_kind = 1;
  Begin({head});
  auto user = Place({0, 0}, 0x0100);
  // Each object keeps a pointer to its info record, and a deque leaves the earlier records in
  // place as more are added.
  std::deque<velkor::info::unitinf_t> infos;
  struct case_t {
    std::int32_t forced;
    bool placeable;
    std::int32_t result;
    const char* why;
  };
  const case_t cases[] = {{0, true, 0, "not performed, lands"},
                          {0, false, 0, "not performed, vanishes"},
                          {1, true, 1, "performed, lands"}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.why);
    system_t& system = *current_system();
    unit::litem_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    // An object without an info record is the one that finds no cell, which gives the vanishing
    // case.
    args.info = c.placeable ? &infos.emplace_back(game_tables::Item(0x21100901, 6)) : nullptr;
    args.cell = {5, 3};
    auto object = std::make_shared<unit::litem_t>(args);
    system.lowers.add(std::shared_ptr<unit::lower_t>(object));
    logic::use_context_t context(&head, 0, {}, 0);
    context.floor_item = object;
    const std::uint8_t options = 0;
    orders_.clear();
    act_.reset();
    EXPECT_EQ(logic::execute_skill(orders_, act_, *user, redirected_, context, nullptr, c.forced, 0, nullptr,
                                   &options, nullptr, nullptr, Given({3, 1, 4, 2}, {}), nullptr, 2, 2),
              c.result);
    ASSERT_EQ(orders_.size(), 1u) << "appended once either way";
    EXPECT_EQ(orders_[0], act_);
    ASSERT_NE(act_->move, nullptr) << "the object's flight";
    EXPECT_EQ(act_->move->unit, object->serial);
    EXPECT_EQ(act_->move->outcome, c.placeable ? 0 : 1);
    if (c.placeable) {
      EXPECT_EQ(act_->move->landing_cell, object->point);
      // The focus is (3, 1) and the object starts at (5, 3), four steps away, so staying where it
      // was would fail. A landing on (4, 2) is two steps away and passes.
      EXPECT_LE(std::abs(object->point.x - 3) + std::abs(object->point.z - 1), 2) << "beside the focus";
    }
  }
}

// A money taking that reached its target notes the unit's id in the target record and turns the
// target toward the taker; a taking that found no money notes nothing.
class SkillExecutionTakingTest : public belongings_test::BelongingsTest {
 protected:
  std::map<std::int32_t, game_tables::ConfigValue> Config() const override { return {{9, 100}}; }
};

TEST_F(SkillExecutionTakingTest, ATakingThatReachedItsTargetNotesTheUnitInTheRecord) {
  const skillinf_t head = Head(kSkill);
  skillinf_t take = rules_test::Effect(kSkill | 0x800000, 62);
  // With 50 here and 30 in the purse the whole 30 goes, so the purse ends at 0 and not below.
  take.params[1] = 50;
  // Writing a table reloads them all: the player made before it is made again.
  Write<skillinf_t>("btSkill", {head, take});
  current_system()->units.erase(player_->serial);
  player_ = AddPlayer(belongings_test::kPlayerRace, {0, 0}, 10.0);
  for (const std::int32_t money : {30, 0}) {
    SCOPED_TRACE(money);
    SetMoney(money);
    // A new thief each round, taken out again at the end of it, so the second round finds the cell
    // (2, 0) free.
    auto thief = Enemy({2, 0});
    player_->dir = 0;
    logic::use_context_t context(&head, 0, {}, 0);
    act::orders_t orders;
    std::shared_ptr<act::action_t> act;
    std::uint8_t redirected = 0;
    const std::uint8_t options = 0;
    auto found = std::make_shared<logic::skill_targets_t>();
    found->targets.push_back({});
    found->targets.back().rect = player_->area;
    found->targets.back().area.push_back({player_->area.x0, player_->area.z0});
    found->targets.back().units = {player_};
    // Not forced: the player in the entry is reason enough to perform the use. Even the round
    // without money leaves one target record, so a missing note cannot be explained by a missing
    // record.
    logic::execute_skill(orders, act, *thief, redirected, context, nullptr, 0, 0, nullptr, &options, nullptr,
                         nullptr, found, nullptr, 2, 2);
    ASSERT_NE(act, nullptr);
    ASSERT_EQ(act->subjects.size(), 1u);
    const act::subject_t& record = act->subjects[0];
    if (money > 0) {
      EXPECT_EQ(Money(), 0);
      // Checked apart from the comparison below, because 0 also means that nothing was noted and
      // an id of 0 would make that comparison pass.
      EXPECT_NE(record.indirect_value, 0);
      EXPECT_EQ(record.indirect_value, unit::info_int(player_->info, 0));
      EXPECT_NE(record.facing, -1) << "turned toward the taker";
    } else {
      EXPECT_EQ(record.indirect_value, 0);
    }
    current_system()->units.erase(thief->serial);
  }
}

}  // namespace skill_execution_test
