// The passive visitors of the NPC turns over records written by the test and walked over a
// unit's table: the skill and target forms of 116/130, the hiding ids of 121, the once-only
// collector, the forwarding applier, boldness (52) and the step tactics' collectors.
#include "battle/npc/npc_passive_visitors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>
#include <set>
#include <vector>

#include "battle/unit/enemy.h"
#include "tests/battle/logic/rules_fixture.h"

namespace npc_passive_visitors_test {

using namespace velkor::battle;
using velkor::info::passiveinf_t;

// Builds passive records by hand and checks what the visitors read from them, partly by direct
// calls and partly by a walk over a unit's passive table. Give appends a record to the table under
// its own kind, and each_passive then hands the records of that kind to the visitor. The walk
// answers true when a visitor matches, so visitors that only collect return false and get to see
// the whole list. Parameters left out of a record hold the absent integer or NaN, and several
// tests depend on how these are read.
constexpr std::int32_t kAbsent = static_cast<std::int32_t>(0x80000000u);
constexpr float kNoReal = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kSkill = 0x10000701;
constexpr std::int32_t kCondition = 0x24000041;

// Fills in p2 to p4 and r1 to r3 by byte offset, the integers from byte 20 and the reals from byte
// 32. The offsets must follow the layout of passiveinf_t: if its fields move, the tests would
// write into the wrong ones without a compile error.
passiveinf_t Record(std::int32_t kind, std::int32_t p1, std::int32_t p2 = kAbsent, std::int32_t p3 = kAbsent,
                    std::int32_t p4 = kAbsent, float r1 = kNoReal, float r2 = kNoReal, float r3 = kNoReal) {
  passiveinf_t record = game_tables::Passive(0x21000778, kind, p1);
  const std::int32_t ints[3] = {p2, p3, p4};
  const float reals[3] = {r1, r2, r3};
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, ints, sizeof ints);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 32, reals, sizeof reals);
  return record;
}

class NpcPassiveVisitorsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Start();
    unit_ = Place({1, 1}, 0x0100);
  }
  void Give(const passiveinf_t& record) {
    // The table keeps a pointer to this record. A deque doesn't move its elements when it grows at
    // the end, so earlier pointers stay valid; a vector could reallocate and leave them dangling.
    const passiveinf_t& kept = records_.emplace_back(record);
    unit_->table->append(velkor::data::passive_kind(kept.kind),
                         {velkor::data::passive_t{0x21000778, 0, &kept}, 1u});
  }

  std::shared_ptr<battle_test::TestUnit> unit_;
  std::deque<passiveinf_t> records_;
};

TEST_F(NpcPassiveVisitorsTest, Kinds116And130NameTheSkillAndTestTheCandidatesCondition) {
  auto candidate = Place({2, 1}, 0x0001);
  velkor::data::condition_entry_t entry;
  entry.condition_id = kCondition;
  candidate->conditions.emplace(velkor::info::passive{0}, entry);
  auto bare = Place({3, 1}, 0x0001);
  struct Case {
    std::int32_t skill;
    std::int32_t sense;
    bool with_condition;
    bool matches;
  };
  // p1 is the condition, p2 the skill and p3 the sense: 1 asks that the candidate has the
  // condition, 0 that it lacks it. In the last case the condition fits but the skill is another,
  // so there is no match.
  for (const Case& c :
       {Case{kSkill, 1, true, true}, Case{kSkill, 1, false, false}, Case{kSkill, 0, false, true},
        Case{kSkill, 0, true, false}, Case{kSkill + 1, 1, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.skill << " sense " << c.sense << " with " << c.with_condition);
    const passiveinf_t record = Record(116, kCondition, c.skill, c.sense);
    // This form looks at the skill alone, so its answer stays the same whatever the sense and the
    // candidate's conditions are.
    EXPECT_EQ(npc::names_skill(record, kSkill), c.skill == kSkill);
    EXPECT_EQ(npc::names_skill_for(record, kSkill, c.with_condition ? *candidate : *bare), c.matches);
  }
  // The walked unit's own conditions do not count.
  unit_->conditions.emplace(velkor::info::passive{0}, entry);
  Give(Record(130, kCondition, kSkill, 1));
  // The walked unit now has the condition but the candidate doesn't. A visitor that tested the
  // owner of the record would answer true here.
  EXPECT_FALSE(unit_->each_passive(
      130, [&](const passiveinf_t& record) { return npc::names_skill_for(record, kSkill, *bare); }));
  // The same record matches once only the skill is asked for, which shows that the walk above did
  // reach it.
  EXPECT_TRUE(
      unit_->each_passive(130, [&](const passiveinf_t& record) { return npc::names_skill(record, kSkill); }));
}

TEST_F(NpcPassiveVisitorsTest, Kind121MatchesAnyOfSixIdsWithAbsentOnesCountingAsZero) {
  struct Case {
    const char* name;
    passiveinf_t record;
    std::int32_t object_id;
    bool matches;
  };
  // p1 is the skill, and the object id may stand in p2, p3, p4, r1, r2 or r3. Reals are cut toward
  // zero, so 500.9 gives 500 and -7.5 gives -7. Since an absent slot reads as 0, a record with one
  // matches object id 0; cases about other ids therefore mostly fill the slots. A real of 3.0e10
  // doesn't fit 32 bits, where a plain C++ cast is undefined, and has to give 0x80000000.
  const std::vector<Case> cases = {
      {"another skill", Record(121, kSkill + 1, 500), 500, false},
      {"p2", Record(121, kSkill, 500, 0, 0, 0.0f, 0.0f, 0.0f), 500, true},
      {"p4", Record(121, kSkill, 1, 2, 500, 0.0f, 0.0f, 0.0f), 500, true},
      {"r2 truncated", Record(121, kSkill, 1, 2, 3, 4.0f, 500.9f, 6.0f), 500, true},
      {"r3 truncated toward zero", Record(121, kSkill, 1, 2, 3, 4.0f, 5.0f, -7.5f), -7, true},
      {"no id is the object's", Record(121, kSkill, 1, 2, 3, 4.0f, 5.0f, 6.0f), 500, false},
      {"absent integer ids count as 0", Record(121, kSkill, 1, 2, kAbsent, 4.0f, 5.0f, 6.0f), 0, true},
      {"NaN reals count as 0", Record(121, kSkill, 1, 2, 3, kNoReal, 5.0f, 6.0f), 0, true},
      {"a huge real truncates as the processor does", Record(121, kSkill, 1, 2, 3, 4.0f, 5.0f, 3.0e10f),
       kAbsent, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    // The match is reported twice, by the return value and through found, and the two must agree.
    // A mismatch leaves found at false.
    EXPECT_EQ(npc::hides_object(c.record, kSkill, c.object_id, found), c.matches);
    EXPECT_EQ(found, c.matches);
  }
}

TEST_F(NpcPassiveVisitorsTest, CollectorsAndAppliersSeeEveryRecordAndTheWalkAnswersFalse) {
  Give(Record(141, 11));
  Give(Record(141, 12));
  Give(Record(141, 11));
  std::set<std::int32_t> once_only;
  EXPECT_FALSE(
      unit_->each_passive(141, [&](const passiveinf_t& r) { return npc::collect_once_only(r, once_only); }));
  // The value 11 was given twice and the set holds it once.
  EXPECT_EQ(once_only, (std::set<std::int32_t>{11, 12}));

  std::vector<std::int32_t> forwarded;
  EXPECT_FALSE(unit_->each_passive(
      141, npc::forward_each([&](const passiveinf_t& r) { forwarded.push_back(r.value_id); })));
  // The forwarder passes records on in the order they were appended, duplicates included. The
  // wrapped function returns nothing, so the false that keeps the walk going comes from
  // forward_each.
  EXPECT_EQ(forwarded, (std::vector<std::int32_t>{11, 12, 11}));

  // The step tactic data: the non-zero first values, and the largest chance.
  Give(Record(158, 0, kAbsent, kAbsent, kAbsent, 0.3f));
  // The NaN must not become the largest chance: once stored, it would compare false with the 0.8
  // that follows and never be replaced.
  Give(Record(158, 0x24000004, kAbsent, kAbsent, kAbsent, kNoReal));
  Give(Record(158, 0x24000002, kAbsent, kAbsent, kAbsent, 0.8f));
  Give(Record(158, 0x24000004, kAbsent, kAbsent, kAbsent, 0.5f));
  std::vector<std::int32_t> blocking;
  double rate = 0.0;
  EXPECT_FALSE(unit_->each_passive(
      158, [&](const passiveinf_t& r) { return npc::collect_nonzero_first(r, blocking); }));
  EXPECT_FALSE(
      unit_->each_passive(158, [&](const passiveinf_t& r) { return npc::raise_to_first_real(r, rate); }));
  // The first record is skipped for its value of 0, though its chance still counts below. Unlike
  // the once-only set, this list keeps the repeated 0x24000004.
  EXPECT_EQ(blocking, (std::vector<std::int32_t>{0x24000004, 0x24000002, 0x24000004}));
  // The rate is a double raised from a float, so the expected value is 0.8f widened, which differs
  // from the double 0.8.
  EXPECT_DOUBLE_EQ(rate, 0.8f);
  double none = 0.0;
  EXPECT_FALSE(
      unit_->each_passive(157, [&](const passiveinf_t& r) { return npc::raise_to_first_real(r, none); }));
  EXPECT_EQ(none, 0.0) << "without records the rate stays 0";
}

TEST(NpcPassiveVisitors, Kind52ShiesFromCombatByTheRecordOrWhatTheUnitCarries) {
  struct Case {
    const char* name;
    std::int32_t p1;
    std::int32_t side_word;
    bool carries_items;
    bool money_set;
    std::int32_t money;
    bool shies;
  };
  // A p1 of 0 decides alone, even for the boss word 0x0300. Otherwise carried items count only
  // without the 0x0200 bit, while a positive amount that was set counts with it too. An amount of
  // 30 that is not marked as set is ignored.
  const std::vector<Case> cases = {
      {"p1 of 0 always", 0, 0x0300, false, false, 0, true},
      {"carrying items", 1, 0x0100, true, false, 0, true},
      {"a boss carrying items", 1, 0x0300, true, false, 0, false},
      {"a set amount", 1, 0x0300, false, true, 30, true},
      {"a set amount of 0", 1, 0x0100, false, true, 0, false},
      {"a negative amount counts as 0", 1, 0x0100, false, true, -5, false},
      {"an amount never set", 1, 0x0100, false, false, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unit::npc_status_t status;
    if (c.carries_items) status.carried.emplace_back();
    status.money_set = c.money_set;
    status.money = c.money;
    EXPECT_EQ(npc::shies_from_combat(Record(52, c.p1), c.side_word, &status), c.shies);
  }
  // Without a status there are no items or money to look at, so only a p1 of 0 can still answer
  // true.
  EXPECT_TRUE(npc::shies_from_combat(Record(52, 0), 0x0100, nullptr));
  EXPECT_FALSE(npc::shies_from_combat(Record(52, 1), 0x0100, nullptr));
}

}  // namespace npc_passive_visitors_test
