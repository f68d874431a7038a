// The attack action: gang attacks, subduing, the log lines of a hit, reflection lines and the
// reaction cues.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/controllers.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;

// Copies the rule hooks when built and puts them back when destroyed; as a fixture member it keeps
// a test's changes to them from reaching the next test.
struct HooksGuard {
  logic::rule_hooks_t saved = logic::rule_hooks();
  ~HooksGuard() { logic::rule_hooks() = saved; }
};

// Sets one byte of the record by its offset, for the packed parameters that start at byte 32.
void SetByte(velkor::info::skillinf_t& record, std::size_t offset, std::uint8_t value) {
  reinterpret_cast<std::uint8_t*>(&record)[offset] = value;
}

// The user's status value of 100 and a factor of 1 make an ordinary hit worth 100 damage, the
// number behind the HP values chosen in the tests.
class AttackTest : public rules_test::UseTest {
 protected:
  AttackTest() : UseTest(0x10000070) {}
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000333, 101)});
    Start();
    user_ = Place({2, 1}, 0x0001, 1, 0x21000111);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    // This value belongs to the entry, not to the unit, so a test that builds a new user entry has
    // to set it again.
    user_entry_->status[1] = 100.0;
    record_ = Effect(0x10000100, 2, 0, 0x80);
    SetByte(record_, 32, 0x01);
    record_.factors[0] = 1.0f;
    record_.factors[2] = 1.0f;
    record_.params[0] |= 0;
    std::int32_t none = -1;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record_) + 68, &none, 4);
    // Starts without action flags; with bit 0x01 set, a hit would add cue 12 to the expected
    // lists.
    act_.flags = 0;
  }
  // An enemy with maximum HP 100 and its info bytes 69 and 70.
  std::unique_ptr<logic::target_entry_t> Enemy(velkor::battle::grid_point_t cell, double hp, std::uint8_t byte_69,
                                               std::uint8_t byte_70, std::int32_t type = 0x0000) {
    auto unit = Place(cell, type, 1, 0x21000222);
    // The record of the unit placed last, so these edits must directly follow Place.
    infos_.back().base[0] = 100.0f;
    reinterpret_cast<std::uint8_t*>(&infos_.back())[69] = byte_69;
    reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = byte_70;
    unit->raw_hp = hp;
    unit->ai = std::make_shared<logic::ai_t>();
    // Keeps the concrete test unit within reach, so that a test can change raw_hp through
    // units_.back() after the entry has been made.
    units_.push_back(unit);
    return std::make_unique<logic::target_entry_t>(unit);
  }
  // The action refers to the caller's record and the current user entry, so pass a record that
  // outlives it and call this only after any replacement of user_entry_. The null last argument
  // means there is no lead record.
  std::unique_ptr<logic::attack_t> Attack(const velkor::info::skillinf_t& record) {
    return std::make_unique<logic::attack_t>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  }
  // A hit level of 2 is one that lands; the test of blocks lowers it to 1.
  static act::subject_t Hit(const logic::target_entry_t& entry) {
    act::subject_t subject;
    subject.hit_level = 2;
    subject.info = entry.unit->info;
    return subject;
  }
  double RawHp(const logic::target_entry_t& entry) { return entry.unit->get_raw_hp(); }

  HooksGuard guard_;
  velkor::info::skillinf_t record_;
  std::vector<std::shared_ptr<battle_test::TestUnit>> units_;
};

// The levels are chosen so that the sum tells who struck: 10 and 20 stand diagonally next to the
// target, 40 is two cells away, 80 is adjacent but an enemy, and 7 is the user. Only 10 + 20 = 30
// may come off the 100 HP.
TEST_F(AttackTest, AdjacentCompanionsStrikeInsteadOfTheUserInAGangAttack) {
  auto record = record_;
  // Without defence the damage equals the level exactly, which lets the HP be compared without a
  // tolerance.
  SetByte(record, 32, 0x81);  // no defence
  SetByte(record, 33, 0x10);  // gang attack, the attacker's level as base
  auto target = Enemy({3, 1}, 100.0, 0, 0);
  auto near_a = Place({2, 0}, 0x0002);
  auto near_b = Place({4, 2}, 0x0002);
  auto far = Place({5, 3}, 0x0002);
  auto enemy_near = Place({3, 2}, 0x0000);
  near_a->level = 10;
  near_b->level = 20;
  far->level = 40;
  enemy_near->level = 80;
  user_->level = 7;
  std::vector<std::unique_ptr<logic::target_entry_t>> entries;
  logic::targets_t targets;
  // The entries own the objects while the target list holds bare pointers, so `entries` has to
  // live as long as the list. The distant companion and the enemy sit between the two strikers, so
  // a search that stops at the first unsuitable unit would miss the second.
  for (const auto& unit : {near_a, far, enemy_near, near_b}) {
    entries.push_back(std::make_unique<logic::target_entry_t>(unit));
    targets.push_back(entries.back().get());
  }
  targets.push_back(target.get());
  auto subject = Hit(*target);
  EXPECT_TRUE(Attack(record)->compute(subject, *target, targets));
  EXPECT_EQ(RawHp(*target), 70.0) << "10 + 20 from the two adjacent companions";
  EXPECT_EQ(target->damage_total, 30.0);

  // entries[1] is the distant companion. With nobody adjacent the user strikes alone, and 70 - 7 =
  // 63.
  targets = {entries[1].get(), target.get()};
  subject = Hit(*target);
  EXPECT_TRUE(Attack(record)->compute(subject, *target, targets));
  EXPECT_EQ(RawHp(*target), 63.0) << "no adjacent companion: the user's own level 7";
}

// Bit 0x40 of info byte 69 makes the enemy subduable. The 100 damage would kill it at 50 HP, but
// it is held at 1, ranked, and its serial is added to the system's list; the subject is marked
// subdued rather than dead.
TEST_F(AttackTest, ASubduedEnemyKeepsOneHpAndTakesNoMoreDamage) {
  auto target = Enemy({3, 1}, 50.0, 0x40, 0);
  auto subject = Hit(*target);
  EXPECT_TRUE(Attack(record_)->compute(subject, *target, {target.get()}));
  EXPECT_EQ(RawHp(*target), 1.0);
  EXPECT_EQ(target->unit->ai->subdue_rank, 1);
  EXPECT_TRUE(subject.hp.subdued);
  EXPECT_FALSE(subject.dead);
  ASSERT_TRUE(current_system()->subdued_units);
  EXPECT_EQ(current_system()->subdued_units->back(), target->unit->serial);
  EXPECT_EQ(target->unit->ai->hit_flags, 0x0001);

  subject = Hit(*target);
  EXPECT_FALSE(Attack(record_)->compute(subject, *target, {target.get()})) << "already subdued";
  EXPECT_EQ(RawHp(*target), 1.0);

  // A subduable unit hurting itself to 0 is only marked dead.
  auto self = Enemy({4, 1}, 20.0, 0x40, 0);
  // Calls apply_damage directly with the same entry as attacker and victim. 50 damage against 20
  // HP is fatal, yet only the dead mark is set: the HP is neither written to the unit nor to the
  // snapshot.
  logic::passive_source_t source{nullptr, self->unit.get()};
  act::subject_t snapshot = Hit(*self);
  logic::damage_hit_t hit;
  hit.victim_hp = 20.0;
  hit.amount = 50.0;
  // Earlier hits of this test have already written lines, so the count is compared with this value
  // instead of zero.
  const std::size_t lines = act_.log_suborders.size();
  auto action = Attack(record_);
  EXPECT_TRUE(logic::apply_damage(*action, snapshot, *self, *self, source, hit));
  EXPECT_TRUE(snapshot.dead);
  EXPECT_FALSE(snapshot.hp.set);
  EXPECT_EQ(RawHp(*self), 20.0);
  EXPECT_EQ(act_.log_suborders.size(), lines);
}

// The chances are set to 0 or 100 percent, so the number of lines does not depend on a roll.
TEST_F(AttackTest, CriticalsWriteOneLineStrongHitsTwoAndEachNumberLineSupersedesTheLast) {
  struct Case {
    const char* what;
    std::size_t critical_percent, strong_percent;
    std::size_t lines;
  };
  for (const Case& c : {Case{"plain", 0, 0, 1}, Case{"critical", 100, 0, 1}, Case{"strong", 0, 100, 2}}) {
    SCOPED_TRACE(c.what);
    act_.log_suborders.clear();
    auto record = record_;
    SetByte(record, 42, static_cast<std::uint8_t>(c.critical_percent));
    SetByte(record, 40, static_cast<std::uint8_t>(c.strong_percent));
    auto target = Enemy({3, 1}, 5000.0, 0, 0);
    auto subject = Hit(*target);
    EXPECT_TRUE(Attack(record)->compute(subject, *target, {target.get()}));
    EXPECT_EQ(act_.log_suborders.size(), c.lines);
    EXPECT_EQ(subject.critical, c.critical_percent != 0);
  }
  act_.log_suborders.clear();
  auto target = Enemy({3, 1}, 5000.0, 0, 0);
  auto subject = Hit(*target);
  EXPECT_TRUE(Attack(record_)->compute(subject, *target, {target.get()}));
  // Holds the flag of the first number line, since the next hit gives the target a flag of its
  // own. Setting the old one tells the earlier line that a newer number has replaced it.
  const std::shared_ptr<bool> first = target->superseded;
  ASSERT_TRUE(first);
  EXPECT_FALSE(*first);
  units_.back()->raw_hp = 5000.0;  // a fallen target is always missed
  subject = Hit(*target);
  EXPECT_TRUE(Attack(record_)->compute(subject, *target, {target.get()}));
  EXPECT_TRUE(*first) << "the earlier number line is superseded";
  EXPECT_FALSE(*target->superseded);

  act_.log_suborders.clear();
  // Bit 0x02 of info byte 70 is set for attacker and victim alike. The hit still counts as landed,
  // but it writes no log line.
  reinterpret_cast<std::uint8_t*>(const_cast<velkor::info::unitinf_t*>(user_->info))[70] = 0x02;
  auto inert = Enemy({4, 1}, 5000.0, 0, 0x02);
  subject = Hit(*inert);
  EXPECT_TRUE(Attack(record_)->compute(subject, *inert, {inert.get()}));
  EXPECT_TRUE(act_.log_suborders.empty()) << "both units inert";
}

// Reflection needs both the reflectable bit on the record and passive 101 on the target. The
// damage then goes to the user, so the user is given enough HP to survive several hits.
TEST_F(AttackTest, OneReflectionLinePerUnitAndCell) {
  auto record = record_;
  record.flags_84 |= 0x20;  // reflectable
  auto target = Enemy({3, 1}, 5000.0, 0, 0);
  units_.back()->AddPassivesOf(0x21000333);  // passive 101: reflects always
  user_->raw_hp = 5000.0;
  // A new entry is built after the HP change, and the action is created later still, because it
  // takes the address of the current entry.
  user_entry_ = std::make_unique<logic::target_entry_t>(user_);
  user_entry_->status[1] = 100.0;
  user_entry_->hp_snapshot = 10000.0;
  // One action serves all three hits. The reflection lines already written are remembered in act_,
  // by unit and cell, so the second hit adds just a number line: 1 + 2 = 3.
  auto action = Attack(record);
  for (int i = 0; i < 2; ++i) {
    auto subject = Hit(*target);
    EXPECT_TRUE(action->compute(subject, *target, {target.get()}));
    EXPECT_TRUE(subject.reflected);
  }
  EXPECT_EQ(RawHp(*target), 5000.0) << "the target is untouched";
  EXPECT_LT(user_->raw_hp, 5000.0);
  EXPECT_EQ(act_.reflection_lines.size(), 1u);
  EXPECT_EQ(act_.log_suborders.size(), 3u) << "one reflection line, two number lines";
  // Moving the same unit is enough to make the next reflection count as new.
  target->unit->area = {4, 1, 5, 2};
  auto subject = Hit(*target);
  EXPECT_TRUE(action->compute(subject, *target, {target.get()}));
  EXPECT_EQ(act_.reflection_lines.size(), 2u) << "a new cell writes a new line";
}

// Each hit takes 10 of 100 HP. Falling from 30 to 20 gives cue 15, so ending at exactly 20 percent
// counts; starting at 20 gives none, as the limit was already reached. Reaching 0 gives the death
// cue instead, 17 for an enemy and 16 for a companion.
TEST_F(AttackTest, CuesMarkTheFallBelowTwentyPercentAndDeaths) {
  auto record = record_;
  record.factors[0] = 0.1f;  // 10 damage
  struct Case {
    double hp;
    std::int32_t type;
    std::uint8_t act_flags;
    std::vector<std::int32_t> cues;
  };
  const Case cases[] = {
      {30.0, 0x0000, 0, {15}},      {20.0, 0x0000, 0, {}},       {10.0, 0x0000, 0, {17}},
      {10.0, 0x0002, 0, {16}},      {30.0, 0x0000, 0x01, {12, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    act_.flags = c.act_flags;
    // Bit 0x20 of info byte 70 lets the unit react. `reacted` becomes 1 even in the case that
    // yields no cue.
    auto target = Enemy({3, 1}, c.hp, 0, 0x20, c.type);
    auto subject = Hit(*target);
    EXPECT_TRUE(Attack(record)->compute(subject, *target, {target.get()}));
    EXPECT_EQ(subject.cues, c.cues);
    EXPECT_EQ(target->reacted, 1);
  }
  // The action flags still hold 0x01 from the last case, so this also shows that cue 12 is
  // withheld from a unit that does not react.
  auto quiet = Enemy({3, 1}, 30.0, 0, 0x00);
  auto subject = Hit(*quiet);
  EXPECT_TRUE(Attack(record)->compute(subject, *quiet, {quiet.get()}));
  EXPECT_TRUE(subject.cues.empty()) << "a unit that does not react";
}

// Evasion and a block both make compute return false, and the streak is still 0 after the two;
// only the hit that lands raises it to 1.
TEST_F(AttackTest, MissesBlocksAndHitsTaken) {
  auto target = Enemy({3, 1}, 5000.0, 0, 0);
  target->evaded = 1;
  auto subject = Hit(*target);
  EXPECT_FALSE(Attack(record_)->compute(subject, *target, {target.get()})) << "an evaded target is missed";
  EXPECT_TRUE(act_.evaded);
  target->evaded = 0;

  subject = Hit(*target);
  subject.hit_level = 1;
  EXPECT_FALSE(Attack(record_)->compute(subject, *target, {target.get()})) << "blocked";
  EXPECT_EQ(target->unit->ai->attack_streak, 0);

  subject = Hit(*target);
  EXPECT_TRUE(Attack(record_)->compute(subject, *target, {target.get()}));
  EXPECT_EQ(target->unit->ai->attack_streak, 1);
  // One more hit at the largest value must leave it unchanged, since adding to it would overflow a
  // signed integer.
  target->unit->ai->attack_streak = std::numeric_limits<std::int32_t>::max();
  units_.back()->raw_hp = 5000.0;  // a fallen target is always missed
  subject = Hit(*target);
  EXPECT_TRUE(Attack(record_)->compute(subject, *target, {target.get()}));
  EXPECT_EQ(target->unit->ai->attack_streak, std::numeric_limits<std::int32_t>::max()) << "saturates";
}

// The parameters must point into the caller's record at byte 32, not at a copy, so the record has
// to outlive the action.
TEST_F(AttackTest, TheFactoryMakesAnAttackForKindTwo) {
  logic::use_t use;
  use.act = &act_;
  use.user = user_entry_.get();
  use.context = &context_;
  auto action = logic::make_action(record_, use, touched_, nullptr);
  auto* attack = dynamic_cast<logic::attack_t*>(action.get());
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->parameters, reinterpret_cast<const std::uint8_t*>(&record_) + 32);
  EXPECT_FALSE(attack->wants_state());
}

// The ratio is taken after the damage. 100 HP falls to 0.9, which only the 0.95 entry covers. 60
// HP falls to 0.5: the 0.8 entry is reached but names no record, and the 0.5 entry, matched at
// equality, comes before 0.95. 10 HP falls to 0 and gets no form.
TEST_F(AttackTest, PassiveEightyOneChoosesTheFormByTheHpRatio) {
  Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(0x21000444), battle_test::UnitInfo(0x21000445)});
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000555, 81, 0x21000999, 0.8f),
                                                  game_tables::Passive(0x21000555, 81, 0x21000444, 0.5f),
                                                  game_tables::Passive(0x21000555, 81, 0x21000445, 0.95f)});
  auto record = record_;
  record.factors[0] = 0.1f;  // 10 damage
  struct Case {
    double hp;
    std::int32_t chosen;  // 0 none
  };
  for (const Case& c : {Case{100.0, 0x21000445}, Case{60.0, 0x21000444}, Case{10.0, 0}}) {
    SCOPED_TRACE(c.hp);
    auto target = Enemy({3, 1}, c.hp, 0, 0);
    units_.back()->AddPassivesOf(0x21000555);
    auto subject = Hit(*target);
    EXPECT_TRUE(Attack(record)->compute(subject, *target, {target.get()}));
    EXPECT_EQ(target->transformation_record != nullptr ? target->transformation_record->id : 0, c.chosen)
        << "the first entry reached whose id names a record; none once dead";
  }
}

// Entries of kind 58 and 59 are read in table order and the last one that applies decides. The
// amount is cut to a whole number, so 0.5 counts as no effect and 7.0 as effect 7.
TEST_F(AttackTest, BeforeComputePlaysTheEffectOfTheLastMatchingPassive) {
  constexpr std::int32_t kSword = 0x07000021;
  constexpr std::int32_t kPlayerRace = 0x0b;
  constexpr std::int32_t kOwner = 0x21000666;
  auto conditioned = game_tables::Passive(kOwner, 59, kSword, -3.0f);  // wants the sword worn
  Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kSword, 7)});
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kOwner, 58, 0, 0.5f),
                                                  game_tables::Passive(kOwner, 58, 0, 7.0f), conditioned});
  user_->AddPassivesOf(kOwner);
  // The bag and the variable holding the player's race are shared beyond the fixture, so both are
  // saved here and put back at the end.
  const std::vector<velkor::data::item_t> saved_bag = velkor::data::bag().records();
  const std::int32_t saved_race = velkor::data::get_signed(0);
  velkor::data::set_ivalue(0, kPlayerRace);

  EXPECT_TRUE(Attack(record_)->before_compute({}));
  ASSERT_EQ(act_.log_suborders.size(), 1u);
  auto* singly = dynamic_cast<act::singly_so*>(act_.log_suborders[0].get());
  ASSERT_NE(singly, nullptr) << "0.5 truncates to 0: the second passive-58 entry";
  EXPECT_EQ(singly->effect, 7);
  EXPECT_EQ(singly->serial, user_->serial);

  velkor::data::item_t sword;
  // The lookup finds the sword in the unit table written above. Setting the wearer to the player's
  // race is what makes it count as worn.
  sword.init(velkor::info::find_unitinf(kSword), 2);
  sword.wearer = kPlayerRace;
  velkor::data::bag().modify() = {sword};
  act_.log_suborders.clear();
  EXPECT_TRUE(Attack(record_)->before_compute({}));
  ASSERT_EQ(act_.log_suborders.size(), 1u);
  auto* effect = dynamic_cast<act::effect_so*>(act_.log_suborders[0].get());
  ASSERT_NE(effect, nullptr) << "passive 59 overrides with the sword worn";
  // The stored amount is -3.0, but the suborder carries 3; it names the user by the unit's kind
  // id, where the other form used the serial.
  EXPECT_EQ(effect->effect, 3);
  EXPECT_EQ(effect->kind_id, 0x21000111);

  act_.log_suborders.clear();
  // The sword is still worn, so the lead record alone accounts for the empty log.
  const auto lead = Effect(0x10800100, 1);
  logic::attack_t with_lead(&act_, user_entry_.get(), &touched_, &context_, &record_, &lead);
  EXPECT_TRUE(with_lead.before_compute({}));
  EXPECT_TRUE(act_.log_suborders.empty()) << "nothing with a lead record";

  velkor::data::bag().modify() = saved_bag;
  velkor::data::set_ivalue(0, saved_race);
}

}  // namespace
