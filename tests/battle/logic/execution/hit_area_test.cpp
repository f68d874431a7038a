// The hit area and the per-target resolution: the choice of the focus among the resolution's
// entries, the target order, isolation with its cache, the hit level of every edge case, the
// turn toward the user, passive 160 and the after-compute renewal.
#include "battle/logic/execution/hit_area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/actions/rule_hooks.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/records/info_lookups.h"

namespace hit_area_test {

using namespace velkor::battle;
using rules_test::Effect;

constexpr std::int32_t kSkill = 0x22000760;
// The effect records carry the skill's id with bit 0x800000 set: 0x22000760 becomes 0x22800760.
constexpr std::int32_t kEffects = kSkill | 0x800000;
constexpr std::int32_t kFirst = 0x24000031;
constexpr std::int32_t kSecond = 0x24000032;

// An action whose hit test answers `passes`; it records the level it saw and answers `changes`.
class Checked : public logic::action_t, public logic::has_is_hit_t {
 public:
  using action_t::action_t;
  // The callback handed to cached_hit codes a pass as 0 and a failure as 1, the reverse of the
  // flag it reads.
  bool is_hit(logic::target_entry_t& target) override {
    return cached_hit(target.unit.get(), [&] { return passes ? 0 : 1; });
  }
  // The level is read from the subject at the moment of the call, so a test can tell that it was
  // settled before the action was applied.
  bool apply(act::subject_t& subject, logic::target_entry_t&) override {
    seen = subject.hit_level;
    return changes;
  }
  bool passes = false;
  bool changes = false;
  // No level is negative, so -1 left here means apply was not called.
  std::int32_t seen = -1;
};

class Counting : public logic::action_t, public logic::has_global_after_compute_t {
 public:
  using action_t::action_t;
  // Keeps only the number of targets; this is enough to show whether joined units were on the
  // list.
  void after_compute(const logic::targets_t& targets, std::int32_t stage_in) override {
    stage = stage_in;
    seen = targets.size();
  }
  std::int32_t stage = 0;
  std::size_t seen = 0;
};

velkor::info::passiveinf_t ListEntry(std::int32_t owner, std::int32_t kind, std::int32_t condition,
                                     std::int32_t skill) {
  auto entry = game_tables::Passive(owner, kind, condition);
  // The skill id goes into the first four bytes of a raw field; memcpy writes it without depending
  // on the field's type or alignment.
  std::memcpy(entry.unknown_20, &skill, 4);
  return entry;
}

// The area lists just the rect's first corner, however large the rect is, so tests of the choice
// vary the rect and the units.
logic::skill_target_t Entry(grid_rect_t rect, std::vector<std::shared_ptr<unit::unit_t>> units) {
  logic::skill_target_t entry;
  entry.rect = rect;
  entry.area = {{rect.x0, rect.z0}};
  entry.units = std::move(units);
  return entry;
}

// Fixture for one use and its target pass. A test calls NewUse first, then Add for the actions and
// Target for the entries, and only then resolves, because NewUse empties the use and the order.
// The tables written in SetUp must be in place before a passive or condition is looked up.
class HitAreaTest : public rules_test::UseTest {
 protected:
  HitAreaTest() : UseTest(kSkill) {}
  void SetUp() override {
    RulesTest::SetUp();
    Start();
    Write<velkor::info::conditioninf_t>("btCondition",
                                        {rules_test::Condition(kFirst), rules_test::Condition(kSecond)});
    // Owner 0x21000b16 lists two conditions for the skill and 0x21000b30 lists one. The entry of
    // 0x21000b31 names the next skill id, so for this skill its list is empty.
    Write<velkor::info::passiveinf_t>(
        "btPassive",
        {ListEntry(0x21000b16, 116, kFirst, kSkill), ListEntry(0x21000b16, 116, kSecond, kSkill),
         ListEntry(0x21000b30, 130, kFirst, kSkill), ListEntry(0x21000b31, 130, kFirst, kSkill + 1),
         game_tables::Passive(0x21000b39, 139, kSkill), game_tables::Passive(0x21000b60, 160),
         game_tables::Passive(kFirst, 7), game_tables::Passive(kSecond, 7)});
    // Both records are given to the same Checked class. A plain_ action whose check would fail
    // still hits, so it is the record that decides whether the check is asked.
    check_ = Effect(kEffects, 2, 0, 0, 0x10);
    plain_ = Effect(kEffects, 3);
    hostile_ = Effect(kEffects, 2, 0x01 | 0x08);  // reaches enemies only
  }
  // Rebuilds the user, the use and the pass, but leaves context_ and entries_ alone. What a test
  // puts in context_ therefore carries over to its next use, and old snapshots stay alive though
  // the new use no longer lists them.
  void NewUse(grid_point_t user_cell) {
    user_ = Place(user_cell, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    act_.clear();
    use_ = {};
    use_.act = &act_;
    use_.user = user_entry_.get();
    use_.context = &context_;
    pass_ = {};
    pass_.use = &use_;
    pass_.base = &skill_;
    pass_.effective = &skill_;
    // In filter_a, 2 switches the passive 116 list off. filter_b stays at 2 unless a case is about
    // passive 130.
    pass_.filter_a = 2;
    pass_.filter_b = 2;
  }
  // The returned reference stays good while more actions are added, since the list moves only the
  // owning pointers. The record is passed on by address, so hand in one that lives as long as the
  // action is used.
  template <class Action>
  Action& Add(const velkor::info::skillinf_t& record) {
    use_.actions.push_back(
        std::make_unique<Action>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr));
    return static_cast<Action&>(*use_.actions.back());
  }
  // The use holds bare pointers to the snapshots. Owning them through unique_ptr keeps those
  // addresses fixed when entries_ grows.
  logic::target_entry_t& Target(const std::shared_ptr<unit::unit_t>& unit) {
    entries_.push_back(std::make_unique<logic::target_entry_t>(unit));
    use_.targets.push_back(entries_.back().get());
    return *entries_.back();
  }
  // The lookup result is dereferenced unchecked, so the condition must be one that SetUp wrote to
  // the table.
  void Give(battle_test::TestUnit& unit, std::int32_t condition) {
    unit.add_condition(*velkor::info::find_conditioninf(condition), 5.0);
  }

  velkor::info::skillinf_t check_;
  velkor::info::skillinf_t plain_;
  velkor::info::skillinf_t hostile_;
  logic::use_t use_;
  logic::target_pass_t pass_;
  std::vector<std::unique_ptr<logic::target_entry_t>> entries_;
};

// The levels run from 0, a miss, through 1, a target shut out by a passive, a barrier or a
// disarmed trap, to 2, a hit. Each row makes a fresh use with one target and compares the level
// with what the subject, the actions, the outcome and the stage then show.
TEST_F(HitAreaTest, HitLevelEdgeCases) {
  // Actions: C checked and failing, K checked and passing, P without a check.
  struct Case {
    const char* name;
    // One letter for each action, in the order they are added; an empty string is a use without
    // actions.
    std::string actions;
    std::int32_t level;
    std::int32_t user_passives = 0;
    std::int32_t filter_a = 2, filter_b = 2;
    std::vector<std::int32_t> held{};
    bool user_on_barrier = false, target_on_barrier = false, immune = false, disarmed = false;
  };
  // A failed check gives 0 whether the plain record comes before or after it. For passive 116,
  // filter_a 1 wants both listed conditions: holding kFirst alone gives 1, holding both gives 2.
  // With filter_a 0, holding kFirst is what gives 1. For passive 130, filter_b 1 is met by the
  // single listed condition, and an empty list shuts nobody out. Passive 139 sits on the target
  // and turns even a passed check into 0.
  const Case cases[] = {
      {"a failed check", "C", 0},
      {"a failed check, then a record without one", "CP", 0},
      {"a record without a check, then a failed one", "PC", 0},
      {"a passed check after a plain record", "PK", 2},
      {"only a plain record", "P", 2},
      {"no action at all", "", 0},
      {"passive 139 for the skill", "K", 0, 0, 2, 2, {}, false, false, true},
      {"passive 116 with one of two conditions held", "P", 1, 0x21000b16, 1, 2, {kFirst}},
      {"passive 116 with both held", "P", 2, 0x21000b16, 1, 2, {kFirst, kSecond}},
      {"passive 116 in mode 0, held", "P", 1, 0x21000b16, 0, 2, {kFirst}},
      {"passive 116 list disabled by its mode", "P", 2, 0x21000b16, 2, 2, {}},
      {"passive 130 with none held", "P", 1, 0x21000b30, 2, 1, {}},
      {"passive 130 with one held", "P", 2, 0x21000b30, 2, 1, {kFirst}},
      {"passive 130 with an empty list", "P", 2, 0x21000b31, 2, 0, {}},
      {"a preset that does not evaluate", "K", 1, 0, 2, 2, {}, false, false, false, true},
      // Last: their traps stay on the floor.
      {"the user on a barrier", "P", 1, 0, 2, 2, {}, true},
      {"the target on a barrier", "P", 1, 0, 2, 2, {}, false, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // User and target share a column, two cells apart. The barrier rows are numbers 15 and 16, so
    // they fall in columns 3 and 4 and the trap left by the first cannot touch the second.
    const grid_point_t user_cell{row % 6, 3};
    const grid_point_t target_cell{row % 6, 1};
    ++row;
    if (c.user_on_barrier) LayTrap(user_cell, 5);
    if (c.target_on_barrier) LayTrap(target_cell, 5);
    NewUse(user_cell);
    if (c.user_passives != 0) user_->AddPassivesOf(c.user_passives);
    pass_.filter_a = c.filter_a;
    pass_.filter_b = c.filter_b;
    auto target = Place(target_cell, 0x0100);
    for (std::int32_t condition : c.held) Give(*target, condition);
    if (c.immune) target->AddPassivesOf(0x21000b39);
    // Written on every row, not just the disarmed one, because NewUse does not reset context_.
    context_.floor_object_record = c.disarmed ? user_->info : nullptr;
    context_.armed = c.disarmed ? 0 : 1;
    // Only K passes. P is left failing on purpose: its level 2 shows that the check was not asked.
    for (char kind : c.actions) Add<Checked>(kind == 'P' ? plain_ : check_).passes = kind == 'K';
    logic::target_entry_t& entry = Target(target);
    logic::resolve_target(pass_, entry);
    // Even a miss leaves a subject.
    ASSERT_EQ(act_.subjects.size(), 1u);
    EXPECT_EQ(act_.subjects[0].kind, target->info->id) << "the kind its death event names";
    EXPECT_EQ(act_.subjects[0].hit_level, c.level);
    EXPECT_EQ(act_.subjects[0].disarmed_trap, c.disarmed);
    for (const auto& action : use_.actions)
      EXPECT_EQ(static_cast<Checked&>(*action).seen, c.level) << "compute runs whatever the level";
    // Neither a miss nor a shut-out target raises the outcome; it stays at the 0 it had after the
    // clear.
    EXPECT_EQ(act_.outcome, c.level == 2 ? 2 : 0);
    const bool reached = c.level != 1;
    // Level 0 counts as reached: a miss still moves the stage to 2, and only level 1 leaves it at
    // 1.
    EXPECT_EQ(pass_.stage, reached ? 2 : 1);
  }
  context_.floor_object_record = nullptr;
  context_.armed = 1;
}

// Both rounds use a condition-only record under a floor object. Without an added condition the hit
// falls from 2 to 1, the trap is marked disarmed and the outcome is 1; with one, all three keep
// the values of a plain hit.
TEST_F(HitAreaTest, ATrapsConditionOnlyUseThatAddedNoConditionLeavesItsTargetUntouched) {
  const auto condition_only = Effect(kEffects, 4, 0, 0x04);
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added);
    NewUse({0, 0});
    context_.floor_object_record = user_->info;
    Add<Checked>(condition_only).passes = true;
    logic::target_entry_t& entry = Target(Place({2, 0}, 0x0100));
    // Set by hand before the call, because Checked itself adds no condition.
    entry.condition_added = added ? 1 : 0;
    logic::resolve_target(pass_, entry);
    EXPECT_EQ(act_.subjects[0].hit_level, added ? 2 : 1);
    EXPECT_EQ(act_.subjects[0].disarmed_trap, !added);
    EXPECT_EQ(act_.outcome, added ? 2 : 1);
  }
  // The floor object set in the loop is still in context_ here, so the second, plain action is
  // what keeps level 2 although no condition was marked as added.
  NewUse({0, 0});
  Add<Checked>(condition_only).passes = true;
  Add<Checked>(plain_);
  logic::target_entry_t& entry = Target(Place({3, 0}, 0x0100));
  logic::resolve_target(pass_, entry);
  EXPECT_EQ(act_.subjects[0].hit_level, 2) << "a record without the flag keeps the trap's hit";
  context_.floor_object_record = nullptr;
}

TEST_F(HitAreaTest, ATargetsSnapshotCarriesItsKindAndBothAreasForItsOutcomeLine) {
  NewUse({0, 0});
  Add<Checked>(plain_);
  const auto target = Place({2, 1}, 0x0100);
  logic::target_entry_t& entry = Target(target);
  logic::resolve_target(pass_, entry);
  ASSERT_EQ(act_.subjects.size(), 1u);
  const act::subject_t& subject = act_.subjects[0];
  // Checked first because the next line reads through the pointer.
  ASSERT_NE(target->info, nullptr);
  EXPECT_EQ(subject.kind, target->info->id) << "the log line names the unit by its kind";
  EXPECT_EQ(subject.area, target->area);
  EXPECT_EQ(subject.to_area, target->area) << "the death plays where the unit stands";
}

// Each hook writes its name to one list, so the comparison covers the order as well as which hooks
// ran. The entry is prepared with a theft, 4.0 damage and a pending condition log to give the
// follow-ups their cause.
TEST_F(HitAreaTest, TheFollowUpsOfATargetRunInTheirOrder) {
  NewUse({0, 0});
  auto target = Place({3, 0}, 0x0300);  // an enemy, breakable
  target->dir = 0;
  Add<Checked>(plain_);
  logic::target_entry_t& entry = Target(target);
  entry.theft_message = 1;
  entry.damage_total = 4.0;
  entry.condition_log_pending = 1;
  pass_.user_was_inactive = true;
  pass_.reactions_allowed = true;
  std::vector<std::string> calls;
  pass_.hooks.reactions = [&](act::subject_t&, logic::target_entry_t&) { calls.push_back("reactions"); };
  // The same hook serves both snapshots, so the address tells them apart. Only the target has a
  // pending log here, and "user log" must not appear.
  pass_.hooks.log_condition_change = [&](logic::target_entry_t& logged) {
    calls.push_back(&logged == &entry ? "target log" : "user log");
  };
  pass_.hooks.note_taken = [&](act::subject_t&, logic::target_entry_t&) { calls.push_back("taken"); };
  pass_.hooks.classify = [&](act::subject_t&, logic::target_entry_t&) {
    calls.push_back("classify");
    return false;
  };
  pass_.hooks.queue_removal = [&](const std::shared_ptr<unit::unit_t>& unit) {
    EXPECT_EQ(unit, target);
    calls.push_back("removal");
  };
  pass_.hooks.damaged_enemy = [&](act::subject_t&, logic::target_entry_t&, double damage) {
    EXPECT_EQ(damage, 4.0);
    calls.push_back("damaged enemy");
  };
  logic::resolve_target(pass_, entry);
  EXPECT_EQ(calls, (std::vector<std::string>{"reactions", "target log", "taken", "classify", "removal",
                                             "damaged enemy"}));
  // The hook above does not touch the flag, so resolve_target clears it.
  EXPECT_EQ(entry.condition_log_pending, 0);
  // The user at (0, 0) lies to the left of the target at (3, 0), and left is direction 6.
  EXPECT_EQ(act_.subjects[0].facing, 6) << "a theft turns the target toward the user";
  EXPECT_EQ(target->ai->targeted_turn, current_system()->turn.turn_count);
  // The old direction has to be noted before the turn to 6 overwrites it.
  EXPECT_EQ(target->ai->targeted_dir, 0) << "the NPC's own direction before the turn";
  // The removal hook only records its call, so the unit is taken off the map by the resolution
  // itself.
  EXPECT_EQ(current_system()->units.count(target->serial), 0u) << "a damaged breakable unit leaves the map";
}

TEST_F(HitAreaTest, AUseWithAResultOfItsOwnTakesTheFirstTargetAsItsCounterpart) {
  for (const std::int32_t own_result : {0, 1}) {
    NewUse({0, 0});
    // Must follow NewUse, which clears the order.
    act_.user.result_value = own_result;
    Add<Checked>(plain_);
    logic::target_entry_t& first = Target(Place({2, 0}, 0x0100));
    logic::target_entry_t& second = Target(Place({3, 0}, 0x0100));
    // The second target is resolved first, which separates the first in the list from the first
    // handled.
    logic::resolve_target(pass_, second);
    logic::resolve_target(pass_, first);
    EXPECT_EQ(act_.counterpart, own_result != 0 ? first.unit->serial : 0)
        << "the first of the targets, whichever is handled first; none without a result";
  }
}

// The answer is stored with the target's area. Standing still reuses it, while a changed area
// forces a new computation, which can come out either way.
TEST_F(HitAreaTest, IsolationIsCachedForTheCellItWasComputedAt) {
  NewUse({0, 0});
  LayTrap({3, 0}, 5);
  auto target = Place({3, 0}, 0x0100);
  logic::target_entry_t& entry = Target(target);
  EXPECT_TRUE(logic::is_isolated(entry, *user_entry_));
  LayTrap({0, 0}, 5);
  // A new user snapshot brings no earlier answer with it; the target's entry is the same one and
  // keeps its own.
  user_entry_ = std::make_unique<logic::target_entry_t>(user_);
  EXPECT_TRUE(logic::is_isolated(entry, *user_entry_)) << "the cached answer while the target stays";
  // The area is written directly, so the cache has no notice of the move other than the area
  // itself. The target has left its own barrier, and the one under the user now decides.
  target->area = {4, 0, 5, 0 + 1};
  EXPECT_TRUE(logic::is_isolated(entry, *user_entry_))
      << "moved: the user on a barrier isolates another area";
  // The barrier is still there, but both units now share the area it covers, so it no longer parts
  // them.
  target->area = user_->area;
  EXPECT_FALSE(logic::is_isolated(entry, *user_entry_)) << "moved onto the user's own area";
}

TEST_F(HitAreaTest, AHostileChangeTurnsTheTargetTowardTheUserAndTheResultMarkGivesTwo) {
  NewUse({0, 0});
  auto target = Place({3, 0}, 0x0100);
  target->dir = 0;
  Checked& first = Add<Checked>(hostile_);
  first.passes = true;
  first.changes = true;
  Checked& second = Add<Checked>(hostile_);
  second.changes = true;
  logic::target_entry_t& entry = Target(target);
  logic::resolve_target(pass_, entry);
  EXPECT_EQ(act_.subjects[0].facing, 6) << "toward the user on its left";
  EXPECT_EQ(target->dir, 6);
  // Set away from 6 before the second pass, with the subjects and outcome emptied so that it
  // starts clean.
  target->dir = 2;
  act_.subjects.clear();
  act_.outcome = 0;
  user_entry_->result_mark = 1;
  // This destroys the action that `first` refers to, so the name must not be used below. The one
  // left reports a change, and the user's mark makes the result 2.
  use_.actions.erase(use_.actions.begin());
  logic::resolve_target(pass_, entry);
  EXPECT_EQ(pass_.result, 2) << "the user snapshot's result mark";

  // A companion is out of the hostile records' mask: nothing applies, nothing turns it.
  auto friend_unit = Place({1, 1}, 0x0002);
  friend_unit->dir = 3;
  logic::target_entry_t& ally = Target(friend_unit);
  logic::resolve_target(pass_, ally);
  EXPECT_EQ(friend_unit->dir, 3);
  // The earlier target's record is still in the list, so the ally's is the last one. A facing of
  // -1 means no turn.
  EXPECT_EQ(act_.subjects.back().facing, -1);
}

// The choice narrows in steps: entries that overlap a living aim, then those in its direction, and
// without a usable aim the nearest. Among entries matching the aim the most units win; among
// equally near ones the earlier wins.
TEST_F(HitAreaTest, TheFocusIsTheAimedEntryWithTheMostUnitsElseTheNearestEarliest) {
  NewUse({0, 0});
  auto a = Place({3, 0}, 0x0100);
  auto b = Place({4, 0}, 0x0100);
  auto c = Place({0, 3}, 0x0100);
  logic::skill_targets_t found;
  EXPECT_EQ(logic::choose_hit_area(found, *user_, nullptr).focus, user_->area) << "no entry: the user's area";
  // An entry without units can still be the focus when it is the only one.
  found.targets = {Entry({2, 2, 3, 3}, {})};
  logic::hit_area_t area = logic::choose_hit_area(found, *user_, nullptr);
  EXPECT_EQ(area.focus, (grid_rect_t{2, 2, 3, 3}));
  EXPECT_TRUE(area.units.empty());

  // The cell of a lies in the first two rects, and the second wins with two units against one. The
  // cell of c lies only in the third.
  found.targets = {Entry({3, 0, 4, 1}, {a}), Entry({3, 0, 5, 1}, {a, b}), Entry({0, 3, 1, 4}, {c})};
  EXPECT_EQ(logic::choose_hit_area(found, *user_, a.get()).units.size(), 2u)
      << "overlapping the aim: most units";
  EXPECT_EQ(logic::choose_hit_area(found, *user_, c.get()).units.front(), c);
  // The far edges of a rect are exclusive: {3, 0, 5, 1} covers columns 3 and 4, so d in column 5
  // overlaps nothing. It lies along the same row from the user as the first two entries, and the
  // fuller one is taken.
  auto d = Place({5, 0}, 0x0100);
  EXPECT_EQ(logic::choose_hit_area(found, *user_, d.get()).units.size(), 2u)
      << "no entry overlaps: those in the aim's direction, most units";
  // With no hit points left c is ignored as the aim. All three rects start three cells from the
  // user, so list order decides and the first entry, which holds c, is chosen.
  c->raw_hp = 0.0;
  found.targets = {Entry({0, 3, 1, 4}, {c}), Entry({3, 0, 4, 1}, {a}), Entry({0, 3, 1, 4}, {b})};
  area = logic::choose_hit_area(found, *user_, c.get());
  EXPECT_EQ(area.units.front(), c) << "a dead aim counts for nothing: the nearest, the earlier on a tie";
}

// The foe's entry is by far the farthest, so it can only win if the companion's own entry and the
// empty one are dropped first.
TEST_F(HitAreaTest, ACompanionUserDropsCompanionOnlyAndEmptyEntriesWhenAFoeIsOffered) {
  NewUse({0, 0});
  user_->type = 0x0002;
  auto ally = Place({1, 0}, 0x0002);
  auto foe = Place({5, 3}, 0x0100);
  logic::skill_targets_t found;
  found.targets = {Entry({1, 0, 2, 1}, {ally}), Entry({0, 1, 1, 2}, {}), Entry({5, 3, 6, 4}, {foe})};
  EXPECT_EQ(logic::choose_hit_area(found, *user_, nullptr).units.front(), foe);
  // The same list is used again, and the ally's entry is still there to be chosen: the filtering
  // must not alter the list it was given.
  user_->type = 0x0001;
  EXPECT_EQ(logic::choose_hit_area(found, *user_, nullptr).units.front(), ally) << "the player keeps them";
}

// near and twin are both one cell away and keep their given order.
TEST_F(HitAreaTest, TargetsGoNearestFirstAndTheFlagReverses) {
  NewUse({0, 0});
  auto far = Place({5, 3}, 0x0100);
  auto near = Place({1, 0}, 0x0100);
  auto middle = Place({2, 2}, 0x0100);
  auto twin = Place({0, 1}, 0x0100);
  logic::unit_list_t units{far, near, middle, twin};
  logic::order_targets(units, *user_, skill_);
  EXPECT_EQ(units, (logic::unit_list_t{near, twin, middle, far})) << "equally near: in the order given";
  // The input is now the sorted list, and twin comes out ahead of near. The flag thus reverses the
  // finished order, ties included, instead of sorting by falling distance.
  skill_.flags_83 = 0x10;
  logic::order_targets(units, *user_, skill_);
  EXPECT_EQ(units, (logic::unit_list_t{far, middle, twin, near}));
  skill_.flags_83 = 0;
}

// Both steps work in the caller's area, so its lists can keep their storage from one use to the
// next.
TEST_F(HitAreaTest, AnAreaChosenAndOrderedAgainInTheSameListsAllocatesNothing) {
  NewUse({0, 0});
  auto a = Place({3, 0}, 0x0100);
  auto b = Place({4, 0}, 0x0100);
  auto c = Place({0, 3}, 0x0100);
  logic::skill_targets_t found;
  found.targets = {Entry({3, 0, 4, 1}, {a}), Entry({3, 0, 5, 1}, {b, a}), Entry({0, 3, 1, 4}, {c})};
  logic::hit_area_t area;
  const auto choose = [&](const unit::unit_t* aim) {
    logic::choose_hit_area_into(area, found, *user_, aim);
    logic::order_targets(area.units, *user_, skill_);
  };
  // This first choice gives two units, the most any entry holds, so the lists have grown enough
  // before counting starts.
  choose(a.get());
  const test_support::AllocationCount count;
  // The one-unit choice for c lies between the choices for a, so a list that gave up its storage
  // on shrinking would show in the count.
  const unit::unit_t* const aims[] = {a.get(), c.get(), nullptr, a.get()};
  for (const unit::unit_t* aim : aims) choose(aim);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(area.focus, (grid_rect_t{3, 0, 5, 1}));
  // The entry lists b before a; the ordering puts a at three cells ahead of b at four.
  EXPECT_EQ(area.units, (logic::unit_list_t{a, b})) << "the same as a fresh choice, nearest first";
}

// The join only widens the target list and calls linked_use. It makes no subjects, so the joined
// unit takes part in after_compute but has no record to be renewed.
TEST_F(HitAreaTest, Passive160JoinsTheOtherSideUnitsForAfterComputeOnly) {
  NewUse({0, 0});
  user_->AddPassivesOf(0x21000b60);
  auto ally = Place({1, 0}, 0x0002);
  auto other = Place({2, 0}, 0x0002);
  // A foe on the map that is not joined: owned would otherwise hold two snapshots.
  Place({3, 0}, 0x0100);
  Counting& after = Add<Counting>(plain_);
  logic::target_entry_t& entry = Target(ally);
  std::vector<const logic::target_entry_t*> linked;
  pass_.hooks.linked_use = [&](logic::target_entry_t& joined) { linked.push_back(&joined); };
  // use_.targets points into these snapshots, so owned has to outlive run_after_compute.
  std::vector<std::unique_ptr<logic::target_entry_t>> owned;
  logic::join_passive160(pass_, owned);
  ASSERT_EQ(owned.size(), 1u) << "only the unit not yet among the targets gets a snapshot";
  EXPECT_EQ(owned[0]->unit, other);
  EXPECT_EQ(use_.targets.size(), 2u);
  EXPECT_EQ(linked.size(), 3u) << "the user, the target and the new unit";
  EXPECT_TRUE(act_.subjects.empty()) << "no hit check, no record";

  // A record for the ally alone, made by hand and matched by serial. Of the two targets, only this
  // one can reach classify.
  act_.subjects.push_back({});
  act_.subjects.back().serial = ally->serial;
  int renewed = 0;
  pass_.hooks.classify = [&](act::subject_t& record, logic::target_entry_t& target) {
    EXPECT_EQ(record.serial, target.unit->serial);
    ++renewed;
    return false;
  };
  logic::run_after_compute(pass_);
  EXPECT_EQ(after.stage, 1);
  // The ally and the joined unit; the user was linked but is not a target.
  EXPECT_EQ(after.seen, 2u);
  EXPECT_EQ(renewed, 1) << "only a target with a record is renewed";
  (void)entry;
}

// The wired presentation hooks: a pending condition change of the target and of the user is
// worded once, from the ids noted when the use began to the ids now.
TEST_F(HitAreaTest, APendingConditionChangeIsWordedFromTheNotedIdsOnce) {
  // The hook set below captures this test's locals by reference and must not stay in place after
  // it, which is what the guard is held for.
  rules_test::RuleHooksGuard guard;
  struct call_t {
    std::int32_t serial;
    std::vector<std::int32_t> before;
    std::vector<std::int32_t> after;
  };
  std::vector<call_t> calls;
  logic::rule_hooks().compose_change_log = [&](act::action_t& order, unit::unit_t& unit,
                                               const std::vector<std::int32_t>& before,
                                               const std::vector<std::int32_t>& after, std::int32_t) {
    EXPECT_EQ(&order, &act_);
    calls.push_back({unit.serial, before, after});
  };
  NewUse({0, 0});
  auto target = Place({3, 0}, 0x0100);
  // Given before the ids are noted, so the target starts from kFirst and the user from an empty
  // list.
  Give(*target, kFirst);
  Add<Checked>(plain_);
  logic::target_entry_t& entry = Target(target);
  logic::worded_conditions_t worded;
  // Has to come before the two changes below: the noted ids are the "before" side of each wording.
  logic::note_worded_conditions(worded, {use_.user, &entry});
  logic::wire_presentation_hooks(pass_.hooks, act_, worded);
  target->remove_condition(kFirst);
  Give(*user_, kSecond);
  entry.condition_log_pending = 1;
  user_entry_->condition_log_pending = 1;
  logic::resolve_target(pass_, entry);
  // The target is worded first, then the user, although only the target was passed to
  // resolve_target.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].serial, target->serial);
  EXPECT_EQ(calls[0].before, std::vector<std::int32_t>{kFirst});
  EXPECT_TRUE(calls[0].after.empty());
  EXPECT_EQ(calls[1].serial, user_->serial);
  EXPECT_TRUE(calls[1].before.empty());
  EXPECT_EQ(calls[1].after, std::vector<std::int32_t>{kSecond});
  EXPECT_EQ(entry.condition_log_pending, 0);
  EXPECT_EQ(user_entry_->condition_log_pending, 0);

  // The flag is raised again with no real change. The hook still runs, but with two equal lists,
  // which shows that the noted ids were brought up to date by the first wording.
  calls.clear();
  entry.condition_log_pending = 1;
  logic::resolve_target(pass_, entry);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].before, calls[0].after) << "a change already worded is not worded again";
}

// The cue sequences run inside the target's follow-ups: a split target has left the floor before
// its record is classified.
TEST_F(HitAreaTest, APendingSplitRunsBeforeTheTargetIsClassified) {
  constexpr std::int32_t kPiece = 0x21000761;
  // The piece must be in the unit table before the lookup below, which otherwise has no record to
  // find.
  Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPiece)});
  NewUse({0, 0});
  auto target = Place({3, 1}, 0x0100);
  Add<Checked>(plain_);
  logic::target_entry_t& entry = Target(target);
  entry.transformation_record = velkor::info::find_unitinf(kPiece);
  ASSERT_NE(entry.transformation_record, nullptr);
  logic::worded_conditions_t worded;
  logic::wire_presentation_hooks(pass_.hooks, act_, worded);
  std::int32_t seen = 0;
  std::size_t records = 0;
  // Set after the wiring so that this hook stands whatever the wiring installs. It copies the
  // values during the call, because a look after resolve_target could not tell whether the split
  // came before or after classification.
  pass_.hooks.classify = [&](act::subject_t& record, logic::target_entry_t&) {
    seen = record.result_value;
    records = act_.subjects.size();
    return false;
  };
  logic::resolve_target(pass_, entry);
  EXPECT_EQ(seen, act::subject_t::kTakenOff);
  ASSERT_EQ(records, 2u) << "the new unit has its record";
  // The original target holds record 0, so the piece is record 1, and its serial already leads to
  // a unit on the map.
  EXPECT_EQ(current_system()->units.at(act_.subjects[1].serial)->info->id, kPiece);
}

}  // namespace hit_area_test
