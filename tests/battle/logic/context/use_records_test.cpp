// The use context, the target entry and its helpers, the target mask, the offensive test and
// the rule streams.
#include <gtest/gtest.h>

#include <cmath>

#include "battle_records/flag_mask.h"
#include "battle/logic/context/info_candidates.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/context/use_context.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/random/random_draws.h"

namespace {

using namespace velkor::battle;
using logic::rule_stream_t;
using rules_test::Effect;
using rules_test::RulesTest;

// Wraps a copy of the item in a floor object that is never put on a floor, so the test holds the
// only strong pointer to it.
std::shared_ptr<unit::litem_t> FloorItem(const velkor::data::item_t& item) {
  unit::litem_args_t args;
  args.item = item;
  return std::make_shared<unit::litem_t>(args);
}

// Three ways to build a context: from a skill alone, from a bag index and from a floor item. Only
// the last makes an item copy, and the item's flags decide which part of it is copied.
TEST_F(RulesTest, UseContextsKeepTheirItemCopyApartFromTheFloorItem) {
  const auto skill = Effect(0x10000040, 1);
  logic::use_context_t plain(&skill, 7, {}, 1);
  EXPECT_EQ(plain.point_or_index, logic::kNoPointOrIndex);
  EXPECT_EQ(plain.item_copy, nullptr);
  EXPECT_EQ(plain.item_id, 0);
  EXPECT_EQ(plain.dash, 1);
  EXPECT_EQ(plain.armed, 1);

  // The first argument is the bag index, so it lands in point_or_index, where the plain context
  // holds kNoPointOrIndex.
  logic::use_context_t bag(3, &skill, 9);
  EXPECT_EQ(bag.point_or_index, 3);
  EXPECT_EQ(bag.item_id, 0x10000040) << "the use record's key";
  EXPECT_EQ(bag.dash, 0);

  velkor::data::item_t sword;
  sword.id = 0x21000005;
  sword.flags = velkor::data::item_t::kEquipment;
  sword.wearer = 10;
  sword.level = 3;
  sword.abilities[0] = 4;
  sword.stack_count = 99;  // not the equipment part: not copied
  auto floor = FloorItem(sword);
  auto moved = std::make_shared<int>(5);
  // A second owner of the same int, so the test can still compare against moved after handed has
  // been given away.
  std::shared_ptr<void> handed = moved;
  logic::use_context_t thrown(floor, &skill, 4);
  // The copy and the second record are set by this step, which follows the constructor and takes
  // the same floor item and skill again.
  thrown.init_from_item(floor, &skill, &skill, std::move(handed));
  EXPECT_EQ(handed, nullptr) << "the caller's pointer is moved in";
  EXPECT_EQ(thrown.second_shared, moved);
  EXPECT_EQ(thrown.extra_value, 0);
  ASSERT_NE(thrown.item_copy, nullptr);
  EXPECT_EQ(thrown.item_copy->level, 3);
  EXPECT_EQ(thrown.item_copy->wearer, 10);
  EXPECT_EQ(thrown.item_copy->abilities[0], 4);
  EXPECT_EQ(thrown.item_copy->stack_count, 0);
  // Changes the floor item after the copy was made; a context that shared the item would now read
  // 8.
  floor->item.level = 8;
  EXPECT_EQ(thrown.item_copy->level, 3) << "the copy is independent";

  velkor::data::item_t herbs;
  herbs.id = 0x21000006;
  herbs.stack_count = 4;
  herbs.decay = 0.5f;
  herbs.level = 2;  // not the stack part
  // Without the equipment flag the item counts as a stack: its count of 4 and decay of 0.5 are
  // copied, and its level of 2 stays behind as 0.
  auto pile = FloorItem(herbs);
  logic::use_context_t picked(pile, &skill, 0);
  picked.init_from_item(pile, &skill, nullptr, {});
  EXPECT_EQ(picked.item_copy->stack_count, 4);
  EXPECT_EQ(picked.item_copy->decay, 0.5f);
  EXPECT_EQ(picked.item_copy->level, 0);
  // Drops the only strong pointer. The context refers to the floor item weakly, so it does not
  // keep a removed item alive.
  pile.reset();
  EXPECT_EQ(picked.floor_item.lock(), nullptr) << "a removed floor item reads as none";
}

// Bit 0 of the mask gives the sense: 0x03 accepts a unit whose first byte is 0x01, and 0x02
// rejects that same unit. Masks 0x00 and 0x01 name no flag, and both accept.
TEST(FlagMaskTest, MasksSelectUnitsBySideFlags) {
  struct Case {
    std::uint8_t mask;
    std::uint8_t a;
    std::uint8_t b;
    bool accepted;
  } cases[] = {
      {0x00, 0x01, 0x00, true},  {0x01, 0x00, 0x02, true},  {0x40, 0x01, 0x02, true},
      {0x41, 0x01, 0x02, false}, {0x03, 0x01, 0x00, true},  {0x03, 0x02, 0x00, false},
      {0x02, 0x01, 0x00, false}, {0x02, 0x00, 0x01, true},  {0x05, 0x02, 0x00, true},
      {0x09, 0x00, 0x01, true},  {0x11, 0x00, 0x01, false}, {0x11, 0x00, 0x02, true},
      {0x21, 0x04, 0x00, true},  {0x21, 0x08, 0x00, true},  {0x21, 0x00, 0x04, true},
      {0x21, 0x00, 0x01, false}, {0x20, 0x00, 0x04, false}, {0x3f, 0x00, 0x00, false},
  };
  for (const Case& c : cases) {
    const std::uint8_t flags[2] = {c.a, c.b};
    EXPECT_EQ(logic::flag_mask_accepts(c.mask, flags), c.accepted)
        << "mask " << int(c.mask) << " a " << int(c.a) << " b " << int(c.b);
  }
}

// Some kinds are offensive or not whatever their parameters. Kind 4 depends on the condition it
// names, and kind 8 on the values of its parameters.
TEST_F(RulesTest, OffensiveKindsAndTheirRecords) {
  // The second record has every bit of that byte set except bit 0, which shows that no other bit
  // makes a condition hostile.
  Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(0x24000001, 0, 0x01),
                                                      rules_test::Condition(0x24000002, 0, 0xfe)});
  auto record = [](std::int32_t kind, std::int32_t p0 = 0, std::int32_t p1 = 0, std::int32_t p2 = 0) {
    auto effect = Effect(0x10800001, kind);
    effect.params[0] = p0;
    effect.params[1] = p1;
    effect.params[2] = p2;
    return effect;
  };
  for (std::int32_t kind : {2, 9, 11, 18, 34}) EXPECT_TRUE(record(kind).is_offensive()) << kind;
  for (std::int32_t kind : {3, 5, 7, 28}) EXPECT_FALSE(record(kind).is_offensive()) << kind;
  EXPECT_TRUE(record(4, 0x24000001).is_offensive()) << "a hostile condition";
  EXPECT_FALSE(record(4, 0x24000002).is_offensive()) << "bit 0 of byte 51 clear";
  EXPECT_FALSE(record(4, 0x24000003).is_offensive()) << "no condition record";
  // A negative value in the third parameter makes kind 8 offensive, while 1, 0 and 2 do not.
  EXPECT_TRUE(record(8, 0, 0, -1).is_offensive());
  EXPECT_FALSE(record(8, 1, 0, 2).is_offensive());
}

// Checks the streams against separate generators started from the same words: equal values show
// the same drawing method, and equal end states show the same number of steps.
TEST_F(RulesTest, StreamsDrawAsTheDungeonStateGeneratorsAndAreSavedBack) {
  SeedStreams(2463534242u);
  // Each stream is seeded with the common seed plus its own number, so one seed gives every stream
  // a different start.
  xorshift32_t expected(2463534242u + static_cast<std::uint32_t>(rule_stream_t::general));
  // Holds the generator by reference, so the draws made through it advance expected itself and its
  // state can be compared afterwards.
  struct Source {
    xorshift32_t& generator;
    std::uint32_t next() { return generator.next31(); }
  } source{expected};
  for (std::int32_t n : {2, 7, 100, 0x7fffffff}) {
    EXPECT_EQ(logic::draw_below(rule_stream_t::general, n), velkor::draw_uniform_int_from(source, 0, n - 1, 0x7fffffff));
  }
  // The stream's word in the dungeon state must have moved on with the draws, or the next draw
  // would repeat the same values.
  EXPECT_EQ(StreamWord(rule_stream_t::general), expected.state());

  // Starts from the word as it is stored now, so this part does not depend on how the facing
  // stream was seeded.
  xorshift32_t facing(StreamWord(rule_stream_t::facing));
  Source facing_source{facing};
  EXPECT_EQ(logic::draw_between(rule_stream_t::facing, -3, 3),
            velkor::draw_uniform_int_from(facing_source, -3, 3, 0x7fffffff));
  EXPECT_EQ(logic::draw_between(rule_stream_t::facing, 0, 0x7fffffff), static_cast<std::int32_t>(facing.next31()))
      << "a span of 2^31 takes the 31-bit output as it is";
  // From -5 to 0x7fffffff there are 2^31 + 5 values, five more than a 31-bit output can tell
  // apart. The test asks only that the draw returns and stays within bounds.
  const std::int32_t wide = logic::draw_between(rule_stream_t::facing, -5, 0x7fffffff);
  EXPECT_GE(wide, -5) << "a span wider than the outputs still ends";
  EXPECT_LT(wide, 0x7fffffff - 5);

  // Taken before the certain cases: a range of one value, an empty range, the chances 1.0 and 0.0,
  // and a chance that is not a number, which counts as a failed roll.
  const std::uint32_t before = StreamWord(rule_stream_t::warp);
  EXPECT_EQ(logic::draw_below(rule_stream_t::warp, 1), 0);
  EXPECT_EQ(logic::draw_below(rule_stream_t::warp, 0), 0);
  EXPECT_TRUE(logic::roll_chance(rule_stream_t::warp, 1.0));
  EXPECT_FALSE(logic::roll_chance(rule_stream_t::warp, 0.0));
  EXPECT_FALSE(logic::roll_chance(rule_stream_t::warp, std::nan("")));
  EXPECT_EQ(StreamWord(rule_stream_t::warp), before) << "certain rolls draw nothing";

  xorshift32_t real(StreamWord(rule_stream_t::critical));
  EXPECT_EQ(logic::draw_real(rule_stream_t::critical), real.canonical_real());
  EXPECT_EQ(StreamWord(rule_stream_t::critical), real.state()) << "a real takes two draws";
  // The argument's 0x04 bit picks the stream, so the two sides draw their target rolls from
  // separate sequences.
  EXPECT_EQ(logic::target_stream(0), rule_stream_t::target_side_0);
  EXPECT_EQ(logic::target_stream(0x04), rule_stream_t::target_side_1);
}

// An entry copies kind, special and the hp snapshot when it is made, but is_down and set_hp go to
// the unit itself.
TEST_F(RulesTest, TargetEntriesTakeTheUnitOnceAndReadItsHp) {
  Start();
  auto boss = Place({1, 1}, 0x0200);
  auto marked = Place({2, 1}, 0x0100);
  auto plain = Place({3, 1}, 0x0001);
  logic::target_entry_t boss_entry(boss);
  logic::target_entry_t marked_entry(marked);
  logic::target_entry_t plain_entry(plain);
  EXPECT_EQ(boss_entry.kind, 2);
  EXPECT_EQ(boss_entry.special, 1);
  EXPECT_EQ(marked_entry.kind, 1);
  EXPECT_EQ(plain_entry.kind, 0);
  EXPECT_EQ(plain_entry.special, 0);
  EXPECT_EQ(plain_entry.unit_pointer, plain.get());
  // The unit was just placed with full hp, so the snapshot equals the maximum. It is the value at
  // the time the entry was made.
  EXPECT_EQ(plain_entry.hp_snapshot, plain->get_max_hp());

  // Changed on the unit after the entry was made, so is_down has to read the live hp; the snapshot
  // would still say the unit stands. The limit is 1.0, not 0.
  plain->raw_hp = 0.5;
  EXPECT_TRUE(plain_entry.is_down());
  plain->raw_hp = 1.0;
  EXPECT_FALSE(plain_entry.is_down()) << "exactly 1.0 stands";
  plain_entry.set_hp(7.0);
  EXPECT_EQ(plain->raw_hp, 7.0);
  EXPECT_FALSE(plain_entry.has_follow_up());
  // Only the second slot is set, which shows that any one slot is enough and that the first need
  // not be filled.
  plain_entry.follow_up[1] = 1;
  EXPECT_TRUE(plain_entry.has_follow_up());
  EXPECT_EQ(logic::serial_pair(*boss, *plain), (std::vector<std::int32_t>{boss->serial, plain->serial}));
}

// Puts back a process-wide source when the test ends, however it ends.
template <class Source>
class SourceGuard {
 public:
  // Keeps a reference to the source and a copy of its value, so the source has to outlive the
  // guard and be copyable.
  explicit SourceGuard(Source& source) : source_(source), saved_(source) {}
  ~SourceGuard() { source_ = saved_; }
  // Not copyable, since a second guard would write the saved value back at a moment of its own and
  // could undo what a test had set.
  SourceGuard(const SourceGuard&) = delete;
  SourceGuard& operator=(const SourceGuard&) = delete;

 private:
  Source& source_;
  Source saved_;
};

TEST_F(RulesTest, TargetEntriesTakeTheParametersOfTheirStatusOnce) {
  Start();
  auto unit = Place({1, 1});
  // Made before the source is replaced. The replacement refers to locals of this test, so it must
  // not stay installed after they are gone.
  SourceGuard guard(logic::parameter_source());
  logic::target_entry_t without(unit);
  EXPECT_EQ(without.base_parameters, nullptr) << "no parameter records installed";

  // Only the addresses of these two are used, as distinct marks. They are never read as parameter
  // records.
  static const int base_tag = 0;
  static const int computed_tag = 0;
  // Makes a shared pointer that points at the tag but owns nothing: the empty owner means no count
  // is kept and nothing is deleted at the end.
  auto handle = [](const int& tag) {
    return logic::parameter_pointer_t(std::shared_ptr<const int>(),
                                      reinterpret_cast<const logic::parameter_record_t*>(&tag));
  };
  std::vector<unit::status_t> asked;
  logic::parameter_source() = [&](const unit::unit_t& of, const unit::status_t& status) {
    EXPECT_EQ(&of, unit.get());
    asked.push_back(status);
    return logic::unit_parameters_t{handle(base_tag), handle(computed_tag)};
  };
  logic::target_entry_t entry(unit);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front(), entry.status) << "the parameters of the status the entry took";
  EXPECT_EQ(entry.base_parameters.get(), handle(base_tag).get());
  EXPECT_EQ(entry.computed_parameters.get(), handle(computed_tag).get());
  // Changing the hp both on the unit and through the entry must not ask the source again, so the
  // parameters stay the same for the whole use.
  unit->raw_hp = 3.0;
  entry.set_hp(4.0);
  EXPECT_EQ(asked.size(), 1u) << "taken once per use";
}

TEST_F(RulesTest, InfoCandidatesAreTheSelectorsListWithoutTheExcludedRecord) {
  const auto a = battle_test::UnitInfo(0x21000201);
  const auto b = battle_test::UnitInfo(0x21000202);
  const auto c = battle_test::UnitInfo(0x21000203);
  // The source is process-wide and is replaced below by one that refers to locals, so the guard
  // has to put it back.
  SourceGuard guard(logic::info_candidate_source());
  EXPECT_TRUE(logic::collect_info_candidates(0x10000042, 0).entries.empty()) << "no table, no candidates";

  std::vector<std::int32_t> asked;
  logic::info_candidate_source() = [&](std::int32_t id) {
    asked.push_back(id);
    // Record b appears twice, with weights 2.0 and 8.0, so leaving it out must remove both entries
    // and both weights.
    return logic::info_candidates_t{{1.0, &a}, {2.0, &b}, {4.0, &c}, {8.0, &b}};
  };
  // The total counts only what stays: without b it is 1.0 + 4.0 = 5.0, and without a it is 2.0 +
  // 4.0 + 8.0 = 14.0. An excluded id that matches nothing leaves all four and 15.0.
  struct Case {
    std::int32_t selector;
    std::int32_t excluded;
    std::vector<const velkor::info::unitinf_t*> records;
    double total;
  } cases[] = {
      {0x10000042, 0, {&a, &b, &c, &b}, 15.0},
      {0x10800042, 0x21000202, {&a, &c}, 5.0},
      {0x10800042, 0x21000999, {&a, &b, &c, &b}, 15.0},
      {0x10000042, 0x21000201, {&b, &c, &b}, 14.0},
  };
  for (const Case& one : cases) {
    const logic::info_candidate_list_t list = logic::collect_info_candidates(one.selector, one.excluded);
    std::vector<const velkor::info::unitinf_t*> records;
    for (const logic::info_candidate_t& entry : list.entries) records.push_back(entry.value);
    EXPECT_EQ(records, one.records) << std::hex << one.excluded;
    EXPECT_EQ(list.total, one.total) << std::hex << one.excluded;
  }
  // Two rows asked with 0x10800042 and two with 0x10000042, yet the source saw the same id four
  // times, once for each row.
  EXPECT_EQ(asked, std::vector<std::int32_t>(4, 0x10000042)) << "bit 0x800000 is ignored";
}

TEST(ShowLogTest, LinesShareOrTakeTheirTextKeepTheirOrderAndTheActionsEventSerial) {
  SourceGuard guard(act::event_serial());
  act::event_serial() = 17;
  act::action_t action;
  auto shared = std::make_shared<const std::string>("first");
  auto& first = logic::append_show_log(action, shared);
  // One owner is the test's handle and the other the new line.
  EXPECT_EQ(shared.use_count(), 2) << "the copying form shares the text";
  logic::log_text_t moved = std::make_shared<const std::string>("second");
  auto& second = logic::append_show_log_move(action, std::move(moved));
  EXPECT_EQ(moved, nullptr) << "the moving form leaves the caller's handle empty";
  // Raised after both lines were made. Their keys stay 17, so a line takes the serial when it is
  // appended and not when it is read.
  act::event_serial() = 18;
  ASSERT_EQ(action.log_suborders.size(), 2u);
  // The returned references are the stored lines themselves, and adding the second did not move
  // the first.
  EXPECT_EQ(action.log_suborders[0].get(), &first);
  EXPECT_EQ(action.log_suborders[1].get(), &second);
  EXPECT_EQ(*second.text, "second");
  EXPECT_EQ(first.log_key, 17u);
  EXPECT_EQ(second.log_key, 17u) << "the serial of the action the line was made in";
}

TEST_F(RulesTest, PassiveSumsSkipPassivesWhoseConditionTestFails) {
  constexpr std::int32_t kOwner = 0x21000777;
  constexpr std::int32_t kNeeded = 0x24000010;
  // Four passives of kind 40 under one owner: two without a condition, one that counts only while
  // kNeeded is held, and one whose 0x04 turns the test round so that it counts only while kNeeded
  // is absent.
  Write<velkor::info::passiveinf_t>(
      "btPassive", {game_tables::Passive(kOwner, 40, 0, 1.5f), game_tables::Passive(kOwner, 40, 0, 2.0f),
                    [] {
                      auto needs = game_tables::Passive(kOwner, 40, 0, 10.0f);
                      needs.required_id = kNeeded;
                      return needs;
                    }(),
                    [] {
                      auto blocked = game_tables::Passive(kOwner, 40, 0, 100.0f, 0.0f, 0x04);
                      blocked.required_id = kNeeded;
                      return blocked;
                    }(),
                    game_tables::Passive(kNeeded, 99)});
  Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kNeeded)});
  Start();
  auto unit = Place({1, 1});
  unit->AddPassivesOf(kOwner);
  EXPECT_EQ(logic::passive_value_sum(*unit, 41), 0.0) << "a kind the unit lacks";
  // Without the condition the sum is 1.5 + 2.0 + 100.0; the passive worth 10.0 is skipped.
  EXPECT_EQ(logic::passive_value_sum(*unit, 40), 103.5) << "the blocking condition is absent, the required one too";
  unit->add_condition(*velkor::info::find_conditioninf(kNeeded), 5.0);
  // With the condition held the two swap places: 1.5 + 2.0 + 10.0, and the 100.0 is skipped.
  EXPECT_EQ(logic::passive_value_sum(*unit, 40), 13.5);
}

TEST_F(RulesTest, PlayerDefeatRecordsTheKillerAndTheCause) {
  system_t& system = Start();
  auto boss = Place({4, 1}, 0x0200);
  auto companion = Place({2, 2}, 0x0002, 1, 20);
  // A recorded killer gives its id and flag 0x10, and causes 1, 4 and 5 add 0x20, 0x80 and 0x100,
  // so the boss with cause 1 gives 0x30. Where neither applies 0x40 is set, and the companion adds
  // 0x02 to it.
  struct Case {
    const unit::unit_t* killer;
    std::int32_t cause;
    std::int32_t value;
    std::uint32_t flags;
  } cases[] = {
      {boss.get(), 0, 0x21000100, 0x10},
      {companion.get(), 0, 0, 0x42},  // race 20 is not recorded
      {nullptr, 0, 0, 0x40},
      {boss.get(), 1, 0x21000100, 0x30},
      {nullptr, 1, 0, 0x20},
      {nullptr, 3, 0, 0x40},
      {boss.get(), 4, 0x21000100, 0x90},
      {nullptr, 5, 0, 0x100},
  };
  for (const Case& c : cases) {
    // Cleared for every row, because a result that is already decided is not written again, as the
    // check after the loop shows.
    velkor::data::latest_result() = {};
    logic::record_player_defeat(system, c.killer, nullptr, c.cause);
    const velkor::data::latest_result_t& result = velkor::data::latest_result();
    EXPECT_EQ(result.result, 3);
    EXPECT_TRUE(result.extra) << "a boss lives";
    EXPECT_EQ(result.value, c.value) << c.cause;
    EXPECT_EQ(result.flags, c.flags) << c.cause;
  }
  velkor::data::latest_result().result = 2;
  logic::record_player_defeat(system, boss.get(), nullptr, 1);
  EXPECT_EQ(velkor::data::latest_result().result, 2) << "a decided result stays";

  velkor::data::latest_result() = {};
  // With its hp under 1.0 the boss no longer counts as living, so extra stays false although the
  // unit is still in the system.
  boss->raw_hp = 0.5;
  logic::record_player_defeat(system, nullptr, nullptr, 0);
  EXPECT_FALSE(velkor::data::latest_result().extra);
}

// The set is keyed by the unit's info id, 0x21000123 here, and not by its serial. Setting the
// companion inactive removes the key again.
TEST_F(RulesTest, CompanionsEnterAndLeaveTheActiveSet) {
  Start();
  auto companion = Place({1, 1}, 0x0002, 1, 0x21000123);
  logic::set_companion_active(*companion, true);
  EXPECT_TRUE(velkor::data::active_valets().count(0x21000123));
  logic::set_companion_active(*companion, false);
  EXPECT_FALSE(velkor::data::active_valets().count(0x21000123));
}

}  // namespace
