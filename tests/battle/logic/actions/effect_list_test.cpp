// The effect list of a use: the record order around the effective record, the built-in records
// byte for byte, the actions with the weapon flick and the built-ins in their order, and the
// companion-first target order.
#include "battle/logic/actions/effect_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/logic/actions/action.h"
#include "battle/logic/conditions/condition_actions.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/records/info_lookups.h"

namespace effect_list_test {

using namespace velkor::battle;
using rules_test::Effect;

// Builds the complete list of effects for one use and checks its order, its contents and its use
// of the heap. The records come from the btSkill table, from which collect_effect_records arranges
// them around the effective record; the actions made from them are followed by built-in ones that
// depend on attacks and on passives of the user or a target. Tests write the table first and then
// call Make, which fills use_.actions and returns the flags of the list. Targets are held as plain
// pointers, so their owners live in the fixture.
constexpr std::int32_t kSkill = 0x22000740;
// Effect records share the head's id apart from bit 0x800000, so 0x22000740 has its effects under
// 0x22800740.
constexpr std::int32_t kEffects = kSkill | 0x800000;

class EffectListTest : public rules_test::PlacedUseTest {
 protected:
  EffectListTest() : PlacedUseTest(kSkill) {}
  // The head record as the table holds it.
  const velkor::info::skillinf_t& Head() { return *velkor::info::find_skillinf(kSkill); }
  // The head stands in for both records that the call takes, so no other record replaces it as the
  // effective one. A header is passed only for a throw.
  logic::effect_list_t Make(const velkor::info::skillinf_t* header = nullptr) {
    return logic::make_use_actions(use_, touched_, Head(), Head(), header);
  }
  // The effect kind of every action, in list order.
  std::vector<std::int32_t> Kinds() const {
    std::vector<std::int32_t> kinds;
    for (const auto& action : use_.actions) kinds.push_back(action->record->effect_kind);
    return kinds;
  }

  // Owns the entries to which use_.targets points. They are held by unique_ptr so that their
  // addresses survive growth of the vector.
  std::vector<std::unique_ptr<logic::target_entry_t>> targets_;
};

TEST_F(EffectListTest, FlaggedRecordsComeFirstThenTheEffectiveRecordThenTheOthers) {
  auto head = Effect(kSkill, 2);
  auto r1 = Effect(kEffects, 3, 0, 0, 0x20);
  auto r2 = Effect(kEffects, 4);
  auto r3 = Effect(kEffects, 5, 0, 0, 0x20);
  // In the file the head is second and the flagged r3 is last. The flag 0x20 moves r1 and r3 to
  // the front in file order, the head follows, and r2 comes after it: kinds 3, 5, 2, 4.
  Write<velkor::info::skillinf_t>("btSkill", {r1, head, r2, r3});
  logic::effect_records_t records;
  logic::collect_effect_records(records, Head());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0]->effect_kind, 3) << "r1";
  EXPECT_EQ(records[1]->effect_kind, 5) << "r3";
  EXPECT_EQ(records[2], &Head()) << "E at the boundary";
  EXPECT_EQ(records[3]->effect_kind, 4) << "r2";

  Write<velkor::info::skillinf_t>("btSkill", {Effect(kEffects, 3), head, Effect(kEffects, 4)});
  // The same list is filled again without being cleared. It goes from four records to three, so
  // old entries must be dropped and not added to.
  logic::collect_effect_records(records, Head());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], &Head()) << "nothing flagged: the head record first";
  EXPECT_EQ(records[1]->effect_kind, 3);
  EXPECT_EQ(records[2]->effect_kind, 4);

  Write<velkor::info::skillinf_t>("btSkill", {r1, head, r2, r3});
  // Looked up once more after the table was written, and before counting starts so that the lookup
  // isn't part of the count.
  const velkor::info::skillinf_t& effective = Head();
  // Counts heap allocations from here on. The list already held four records once, so its room
  // must be enough for these four.
  const test_support::AllocationCount count;
  logic::collect_effect_records(records, effective);
  EXPECT_EQ(count.count(), 0) << "a use's list again in the same room";
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2], &effective);
}

TEST_F(EffectListTest, BuiltInRecordsHoldTheirBytesAndAreMadeOnce) {
  // Four built-in kinds are compared as raw bytes, since field comparison would fail on the NaN
  // values and miss bytes that no field covers.
  for (const std::int32_t kind : {28, 60, 64, 74}) {
    SCOPED_TRACE(kind);
    std::array<std::uint8_t, 88> expected{};
    expected[28] = static_cast<std::uint8_t>(kind);
    // Four little-endian words of 0x80000000, from offset 36 to 51.
    for (int offset = 36; offset < 52; offset += 4) expected[offset + 3] = 0x80;
    // Four words of 0x7fc00000, from offset 52 to 67; as floats they are quiet NaNs, which don't
    // compare equal even to themselves.
    for (int offset = 52; offset < 68; offset += 4) {
      expected[offset + 2] = 0xc0;
      expected[offset + 3] = 0x7f;
    }
    expected[84] = 0x20;
    const velkor::info::skillinf_t& record = logic::builtin_effect_record(kind);
    std::array<std::uint8_t, 88> bytes{};
    std::memcpy(bytes.data(), &record, bytes.size());
    EXPECT_EQ(bytes, expected);
    // Actions keep the address of their record, so each request must return the same object and
    // not a fresh copy.
    EXPECT_EQ(&record, &logic::builtin_effect_record(kind));
    EXPECT_EQ(&record, &logic::built_in_record(kind)) << "one record for every maker";

    velkor::info::skillinf_t filled;
    // The record is filled with 0xAB first, so any byte that the maker leaves alone shows up in
    // the comparison.
    std::memset(&filled, 0xAB, sizeof filled);
    logic::make_builtin_effect_record(filled, kind);
    std::memcpy(bytes.data(), &filled, bytes.size());
    EXPECT_EQ(bytes, expected) << "every other byte cleared";
  }
}

TEST_F(EffectListTest, TheWeaponFlickComesFromAnyAttackRecordAndTheBuiltInsFollowInOrder) {
  auto head = Effect(kSkill, 2);
  auto second_attack = Effect(kEffects, 2);
  // Only the second attack has bit 0 set. The head's parameter is 0, so the flick is found only if
  // all attack records are searched.
  second_attack.params[0] = 0x01;
  Write<velkor::info::skillinf_t>("btSkill", {head, second_attack, Effect(kEffects, 7)});
  Write<velkor::info::passiveinf_t>(
      "btPassive", {game_tables::Passive(0x21000a40, 114), game_tables::Passive(0x21000a40, 120)});
  user_->AddPassivesOf(0x21000a40);
  const logic::effect_list_t list = Make();
  EXPECT_TRUE(list.attacks);
  EXPECT_TRUE(list.weapon_flick) << "the head has no flick bit, the second attack has";
  // The first three actions come from the table in file order and the last four are built in. The
  // index checks below rely on this: 3 is kind 28, 4 is kind 60 and 5 is kind 64.
  EXPECT_EQ(Kinds(), (std::vector<std::int32_t>{2, 2, 7, 28, 60, 64, 74}));
  EXPECT_NE(dynamic_cast<logic::inflict_t*>(use_.actions[3].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::bad_condition_t*>(use_.actions[4].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::hug_condition_t*>(use_.actions[5].get()), nullptr);
  EXPECT_EQ(use_.actions[4]->record, &logic::builtin_effect_record(60));
}

TEST_F(EffectListTest, AWarmUseMakesTheSameActionsWithoutTheHeap) {
  auto head = Effect(kSkill, 2);
  head.params[0] = 0x01;
  Write<velkor::info::skillinf_t>("btSkill", {head, Effect(kEffects, 4), Effect(kEffects, 7)});
  Write<velkor::info::passiveinf_t>(
      "btPassive", {game_tables::Passive(0x21000a40, 114), game_tables::Passive(0x21000a40, 120)});
  user_->AddPassivesOf(0x21000a40);
  logic::effect_list_t list;
  logic::make_use_actions_into(list, use_, touched_, Head(), Head(), nullptr);
  const std::vector<std::int32_t> first = Kinds();
  std::vector<std::int32_t> serials;
  for (const auto& action : use_.actions) serials.push_back(action->serial);
  // The actions are released before counting begins. While they lived, their blocks could not be
  // reused and the second round would have to allocate.
  use_.actions.clear();

  const test_support::AllocationCount count;
  logic::make_use_actions_into(list, use_, touched_, Head(), Head(), nullptr);
  EXPECT_EQ(count.count(), 0) << "the last use's actions gave their blocks back";
  EXPECT_EQ(Kinds(), first);
  EXPECT_EQ(first, (std::vector<std::int32_t>{2, 4, 7, 28, 60, 64, 74}));
  // Serials go on counting across uses: seven actions were made, so each one in the second round
  // is exactly 7 above its counterpart in the first.
  for (std::size_t i = 0; i < use_.actions.size(); ++i)
    EXPECT_EQ(use_.actions[i]->serial, serials[i] + static_cast<std::int32_t>(serials.size())) << i;
}

TEST_F(EffectListTest, ASpecialUserFlicksOnTheSecondBitOnly) {
  auto head = Effect(kSkill, 2);
  // A special user takes two bits together: 0x80 in the record's flags_84 and 0x40 in byte 72 of
  // the unit's own record, set just below.
  head.flags_84 = 0x80;
  head.params[0] = 0x01;
  Write<velkor::info::skillinf_t>("btSkill", {head});
  auto& info = const_cast<velkor::info::unitinf_t&>(*user_->info);
  reinterpret_cast<std::uint8_t*>(&info)[72] = 0x40;
  EXPECT_FALSE(Make().weapon_flick) << "bit 0 does not count for a special user";
  use_.actions.clear();
  head.params[0] = 0x02;
  // The local head is only a copy, so the changed parameter counts only once the table is written
  // again.
  Write<velkor::info::skillinf_t>("btSkill", {head});
  EXPECT_TRUE(Make().weapon_flick);
  use_.actions.clear();
  // A floor object in the context cancels the special case even though both bits are still set.
  // Bit 0 decides again, and with a parameter of 0x02 it is clear.
  context_.floor_object_record = user_->info;
  EXPECT_FALSE(Make().weapon_flick) << "a trap's use is no special use: bit 0 again";
  context_.floor_object_record = nullptr;
}

TEST_F(EffectListTest, AThrowsHeadMakesNoActionAndATargetsPassive114AddsTheBadCondition) {
  // Kind 1 makes no action and isn't an attack, so the built-ins that come with attacks are
  // missing. Kind 60 is there solely because the target has passive 114.
  auto head = Effect(kSkill, 1);
  Write<velkor::info::skillinf_t>("btSkill", {head, Effect(kEffects, 7)});
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000a41, 114)});
  auto target = Place({2, 0}, 0x0100);
  target->AddPassivesOf(0x21000a41);
  targets_.push_back(std::make_unique<logic::target_entry_t>(target));
  use_.targets.push_back(targets_.back().get());
  const logic::effect_list_t list = Make(&Head());
  EXPECT_FALSE(list.attacks);
  EXPECT_EQ(Kinds(), (std::vector<std::int32_t>{7, 60})) << "no auto capture with a header record";
  EXPECT_EQ(use_.actions[0]->lead, &Head());
}

TEST_F(EffectListTest, CompanionsGoFirstKeepingTheirOrder) {
  auto head = Effect(kSkill, 2);
  head.params[0] = 0x1000;  // byte 33 bit 4
  Write<velkor::info::skillinf_t>("btSkill", {head});
  EXPECT_TRUE(Make().companions_first);
  // Type 0x0002 is the companion and alternates with the other type. Indexes 0 1 2 3 must become 1
  // 3 0 2, which shows that both groups keep their inner order.
  const std::int32_t types[] = {0x0100, 0x0002, 0x0100, 0x0002};
  for (int i = 0; i < 4; ++i) {
    targets_.push_back(std::make_unique<logic::target_entry_t>(Place({i, 1}, types[i])));
    use_.targets.push_back(targets_.back().get());
  }
  logic::sort_companions_first(use_.targets);
  const logic::target_entry_t* expected[] = {targets_[1].get(), targets_[3].get(), targets_[0].get(),
                                             targets_[2].get()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(use_.targets[i], expected[i]) << i;
}

}  // namespace effect_list_test
