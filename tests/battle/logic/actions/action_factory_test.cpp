// The action factory: the class and phase parts of every effect kind, the arguments it stores
// and the header record of a throw.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <typeinfo>

#include "battle/logic/actions/action.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/actions/inert_actions.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;

// Makes actions from effect records and checks which class each effect kind gets, which phases of
// a use it takes part in and which pointers it keeps. Phases are separate interfaces, so they are
// found by dynamic_cast on the finished action. Single records go straight to make_action; whole
// skills are written to the btSkill table and read back through create_actions, which fills
// use_.actions in table order. The last test covers the lookup beneath that, where the loader
// numbers the records by position.
class ActionFactoryTest : public rules_test::PlacedUseTest {
 protected:
  // The use is placed for skill 0x22000700, so the effect records in these tests have the id
  // 0x22800700, the same id with bit 0x800000 set.
  ActionFactoryTest() : PlacedUseTest(0x22000700) {}
};

TEST_F(ActionFactoryTest, EveryKindGetsItsClassAndPhasePartsOrNothing) {
  // Kind: H hit check, B before-compute, A after-compute. Kinds not listed make nothing (their
  // classes, where they have one, come with the rules that use them).
  const std::map<std::int32_t, const char*> made = {
      {20, "B"}, {21, "A"}, {36, "H"}, {37, "H"}, {49, ""},  {51, "B"}, {62, "H"},
      {2, "HB"}, {3, ""},  {4, "H"},  {5, "A"},  {6, ""},  {7, "B"},  {8, "H"},
      {9, "H"},  {23, "H"}, {24, ""},  {26, ""},  {28, "B"}, {30, "H"}, {47, ""},
      {58, "A"}, {61, ""},  {65, ""},  {79, "B"}, {80, "H"}, {83, "B"}, {84, "A"},
      {86, "A"}, {91, ""},
      {14, "B"}, {15, "B"}, {18, "B"}, {34, ""},  {38, ""},  {42, "A"}, {69, "B"}, {78, "B"},
      {32, ""},  {68, "B"}, {70, "H"}, {11, "H"},
      {16, "B"}, {17, "B"}, {19, "B"}, {25, ""},  {27, "B"}, {29, ""},  {31, "B"}, {52, "B"},
      {56, "B"}, {67, "B"}, {72, "B"}, {76, "B"}, {81, "B"}, {82, "B"},
      {12, "B"}, {13, ""},  {41, ""},  {71, "B"}, {73, ""},  {75, "B"}, {77, ""},
      {35, "H"}, {45, "B"}, {59, "B"}, {63, "B"}, {66, "B"}, {87, "B"}, {88, "B"}, {89, "B"}, {90, "B"},
      {22, ""},  {55, "BA"},
  };
  // The range runs past both ends of the table, from negative kinds to 95 where the highest listed
  // is 91, so unknown kinds are shown to give null and not a default action.
  for (std::int32_t kind = -3; kind <= 95; ++kind) {
    const auto record = Effect(0x22800700, kind);
    const std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, &skill_);
    const auto expected = made.find(kind);
    // A missing entry and an empty string differ: the first means that no action is made, the
    // second that there is an action without any phase part.
    if (expected == made.end()) {
      EXPECT_EQ(action, nullptr) << kind;
      continue;
    }
    ASSERT_NE(action, nullptr) << kind;
    // Letters are added in the fixed order H, B, A, so the table has to spell its combinations
    // that way: kind 2 is \"HB\" and kind 55 is \"BA\".
    std::string parts;
    if (dynamic_cast<logic::has_is_hit_t*>(action.get())) parts += 'H';
    if (dynamic_cast<logic::has_global_before_compute_t*>(action.get())) parts += 'B';
    if (dynamic_cast<logic::has_global_after_compute_t*>(action.get())) parts += 'A';
    EXPECT_EQ(parts, expected->second) << kind;
    // Addresses are compared because the action points at the record instead of copying it. The
    // record must therefore outlive the action, as it does here by being declared first.
    EXPECT_EQ(action->record, &record) << kind;
    EXPECT_EQ(action->lead, &skill_) << kind;
    EXPECT_EQ(action->act, &act_);
    EXPECT_EQ(action->touched, &touched_);
    EXPECT_EQ(action->context, &context_);
  }
}

TEST_F(ActionFactoryTest, TheInertKindsAnswerAsTheyMust) {
  auto target = Place({1, 0}, 0x0100);
  logic::target_entry_t entry(target);
  act::subject_t subject;
  const struct {
    // What compute must answer for the kind. These actions change nothing, but the answer still
    // tells the use whether the effect applied, so false and true aren't interchangeable.
    std::int32_t kind;
    bool applies;
  } cases[] = {{24, false}, {30, true}, {65, false}, {91, true}};
  for (const auto& c : cases) {
    const auto record = Effect(0x22800700, c.kind);
    const std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->compute(subject, entry, {&entry}), c.applies) << c.kind;
  }
  const auto record = Effect(0x22800700, 30);
  const std::unique_ptr<logic::action_t> hit = logic::make_action(record, use_, touched_, nullptr);
  // Kind 30 also takes part in the hit check and must answer that the target is hit. The reference
  // cast throws if the action lacks that part, which fails the test.
  EXPECT_TRUE(dynamic_cast<logic::has_is_hit_t&>(*hit).is_hit(entry));
  // The two makers are called directly, without the choice by kind, to pin the class each one
  // returns. The temporary action lives until the end of the expression, so the cast pointer is
  // still valid when it is compared.
  EXPECT_NE(
      dynamic_cast<logic::nothing_t*>(
          logic::make_nothing_action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr).get()),
      nullptr);
  EXPECT_NE(
      dynamic_cast<logic::inflict_t*>(
          logic::make_inflict_action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr).get()),
      nullptr);
}

TEST_F(ActionFactoryTest, RecordsWithoutAClassDoNotStopTheOnesAfterThemAndAThrowsHeadReachesEveryAction) {
  const std::int32_t effect_id = skill_.id | 0x800000;
  // Kinds 10, 33 and 85 make no action and stand in front of kinds that do. Three actions must
  // remain, for 30, 91 and 24; stopping at the first null would leave none.
  Write<velkor::info::skillinf_t>(
      "btSkill", {skill_, Effect(effect_id, 10), Effect(effect_id, 30), Effect(effect_id, 33),
                  Effect(effect_id, 91), Effect(effect_id, 85), Effect(effect_id, 24)});
  logic::create_actions(use_, touched_);
  ASSERT_EQ(use_.actions.size(), 3u);
  EXPECT_NE(dynamic_cast<logic::hit_t*>(use_.actions[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::nothing_t*>(use_.actions[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::mutant_t*>(use_.actions[2].get()), nullptr);
  // The head is looked up in the table, so the pointer differs from the address of skill_ although
  // both hold the same record. The actions must point at the table's copy.
  const velkor::info::skillinf_t* head = logic::lead_record(skill_.id);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->id, skill_.id) << "the head record, not an effect record";
  for (const auto& action : use_.actions) EXPECT_EQ(action->lead, head);
  // Serials rise in the order of creation, so they can be used to order actions.
  EXPECT_LT(use_.actions[0]->serial, use_.actions[2]->serial);
}

TEST_F(ActionFactoryTest, RecordsOfOneSkillKeepTheirFileOrderWhateverTheirOrdinalSaid) {
  auto first = Effect(0x22800710, 30);
  // The ordinals 99, 7 and -5 are deliberately wrong. Loading replaces them with the positions 0,
  // 1 and 2 in the file.
  first.order = 99;
  auto lower = Effect(0x22800700, 24);
  lower.order = 7;
  auto second = Effect(0x22800710, 91);
  second.order = -5;
  Write<velkor::info::skillinf_t>("btSkill", {first, lower, second});
  const auto records = velkor::info::equal_range_skillinf(0x22800710);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].effect_kind, 30);
  EXPECT_EQ(records[0].order, 0) << "the position in the file";
  EXPECT_EQ(records[1].effect_kind, 91);
  // Positions count through the whole file and not within one skill: the record of 0x22800700 lies
  // between these two and took 1.
  EXPECT_EQ(records[1].order, 2);
  EXPECT_EQ(velkor::info::equal_range_skillinf(0x22800700).front().order, 1);
}

}  // namespace
