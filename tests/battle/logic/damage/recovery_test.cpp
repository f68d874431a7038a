// Restoring and lowering resources, the player's TP after a damaging use, taking over removable
// conditions, and the suitability tests of those kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "battle/logic/damage/recovery.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "data/party/player_status_record.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;

constexpr std::int32_t kPlayerRace = 0x21000001;
// The reverser has two kind-45 entries of -0.5 in the table; it takes their sum of -1 to turn a
// heal fully into damage.
constexpr std::int32_t kReverser = 0x21000a40;
// Passive 45 whose seal words refuse the standard attack on one side only: the first word for a
// healer of the healed unit's side, the second for the other side's.
constexpr std::int32_t kSealedForOwnSide = 0x21000a41;
constexpr std::int32_t kSealedForOtherSide = 0x21000a42;
// These three differ in the flags given in SetUp: 0x40 marks a removable condition, 0x44 adds bit
// 2, which refuses a companion, and 0x00 cannot be taken over.
constexpr std::int32_t kMovable = 0x24000040;
constexpr std::int32_t kKeptFromCompanions = 0x24000041;
constexpr std::int32_t kFixed = 0x24000042;

void SetInt(velkor::info::skillinf_t& record, std::size_t offset, std::int32_t value) {
  // Fields are written by byte offset through memcpy, which avoids aliasing and alignment trouble;
  // the offsets must follow the layout of skillinf_t.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}
void SetFloat(velkor::info::skillinf_t& record, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}

// A kind-3 record: resource, base kind, multiplier, addend, power.
velkor::info::skillinf_t Repair(std::int32_t resource, std::int32_t base, float multiplier, float addend) {
  auto record = Effect(0x10800400, 3);
  SetInt(record, 36, resource);
  SetInt(record, 40, base);
  SetFloat(record, 52, multiplier);
  SetFloat(record, 56, addend);
  // The power is fixed at 1, so base, multiplier and addend alone decide the amount.
  SetFloat(record, 60, 1.0f);
  return record;
}

class RecoveryTest : public rules_test::UseTest {
 protected:
  RecoveryTest() : UseTest(0x10000400) {}
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // Passive 45 rejects standard-attack records on the same side (filter bit 3) and sums to -1.
    auto reverse = game_tables::Passive(kReverser, 45, 0x08, -0.5f);
    auto other_side_seal = game_tables::Passive(kSealedForOtherSide, 45, 0, -1.0f);
    const std::int32_t refusing_word = 0x08;
    // The second seal word lies at offset 20, while the first is the argument passed to Passive.
    // The own-side entry has 0x08 in the first word and this one has it in the second.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&other_side_seal) + 20, &refusing_word, 4);
    Write<velkor::info::passiveinf_t>(
        "btPassive", {reverse, reverse, game_tables::Passive(kSealedForOwnSide, 45, 0x08, -1.0f),
                      other_side_seal, game_tables::Passive(kMovable, 99),
                      game_tables::Passive(kKeptFromCompanions, 99), game_tables::Passive(kFixed, 99)});
    Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kMovable, 0x40),
                                                        rules_test::Condition(kKeptFromCompanions, 0x44),
                                                        rules_test::Condition(kFixed, 0x00)});
    WriteConfig({{3, 50}, {4, 50}});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    Start();
    // The user is a companion, on the player's side. Tests that need an enemy as user change its
    // type to 0x0000 later.
    user_ = Place({0, 0}, 0x0002);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    act_.flags = 0x01;
  }
  // A unit of 80 maximum HP that reacts to cues (info byte 70 bit 5).
  std::unique_ptr<logic::target_entry_t> Target(double hp, std::int32_t type = 0x0002) {
    auto unit = Place({1, 1}, type);
    // infos_.back() is the record of the unit just placed, so it must be adjusted before anything
    // else is placed. The maximum of 80 is the basis of the amounts and ratios in these tests.
    infos_.back().base[0] = 80.0f;
    reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = 0x20;
    unit->raw_hp = hp;
    units_.push_back(unit);
    return std::make_unique<logic::target_entry_t>(unit);
  }
  static act::subject_t Hit(const logic::target_entry_t& entry) {
    // Level 2 is a hit that takes effect; the tests lower it to 1 or 0 to see apply refuse.
    act::subject_t subject;
    subject.hit_level = 2;
    subject.info = entry.unit->info;
    return subject;
  }
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record) {
    // The action receives the address of the record. A temporary record is fine when apply is
    // called in the same expression, but an action kept in a variable needs a record that outlives
    // it.
    return std::make_unique<Action>(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  }

  std::vector<std::shared_ptr<battle_test::TestUnit>> units_;
};

TEST_F(RecoveryTest, ARepairOfTheWholeMaximumAddsItUnroundedAndOthersRoundTowardZero) {
  auto target = Target(10.0);
  auto subject = Hit(*target);
  const auto full = Repair(23, 27, 0.0f, 0.0f);
  EXPECT_TRUE(Make<logic::repair_t>(full)->apply(subject, *target));
  EXPECT_EQ(subject.hp.hp, 90.0) << "10 + the maximum 80, before the unit's own limit";
  EXPECT_EQ(subject.hp.change, 80.0);
  EXPECT_EQ(act_.log_suborders.size(), 1u) << "the number line";
  EXPECT_TRUE(subject.cues.empty()) << "cue 37 only for a kind-1 user";

  auto fraction = Target(10.0);
  subject = Hit(*fraction);
  // 12.7 is cut to 12, giving 10 + 12 = 22; rounding to nearest would give 23.
  EXPECT_TRUE(Make<logic::repair_t>(Repair(23, 0, 0.0f, 12.7f))->apply(subject, *fraction));
  EXPECT_EQ(fraction->unit->get_raw_hp(), 22.0);

  auto tiny = Target(10.0);
  subject = Hit(*tiny);
  // A negative amount is raised to 1 rather than taken as damage; a heal turns harmful through
  // passive 45 instead, as the next test shows.
  EXPECT_TRUE(Make<logic::repair_t>(Repair(23, 0, 0.0f, -4.0f))->apply(subject, *tiny));
  EXPECT_EQ(tiny->unit->get_raw_hp(), 11.0) << "at least 1";

  auto dead = Target(0.5);
  subject = Hit(*dead);
  EXPECT_FALSE(Make<logic::repair_t>(full)->apply(subject, *dead));
  subject = Hit(*target);
  // The target itself is alive and was healed above, so this refusal comes from the hit level
  // alone.
  subject.hit_level = 1;
  EXPECT_FALSE(Make<logic::repair_t>(full)->apply(subject, *target));
}

TEST_F(RecoveryTest, AReversedHealHurtsWithMessage14AndCue12) {
  auto target = Target(50.0);
  target->hp_snapshot = 80.0;
  std::static_pointer_cast<battle_test::TestUnit>(target->unit)->AddPassivesOf(kReverser);
  auto record = Repair(23, 0, 0.0f, 30.0f);
  record.flags_84 = 0x80;  // a standard-attack record: the filter rejects it
  auto subject = Hit(*target);
  EXPECT_TRUE(Make<logic::repair_t>(record)->apply(subject, *target));
  EXPECT_EQ(target->unit->get_raw_hp(), 20.0) << "30 x (-0.5 - 0.5)";
  EXPECT_EQ(subject.hp.change, -30.0);
  EXPECT_EQ(subject.cues, std::vector<std::int32_t>{12});

  auto accepted = Target(50.0);
  std::static_pointer_cast<battle_test::TestUnit>(accepted->unit)->AddPassivesOf(kReverser);
  // Without the standard-attack flag the filter has nothing to reject, so the same passives leave
  // the heal alone: 50 + 30 = 80.
  record.flags_84 = 0;
  subject = Hit(*accepted);
  EXPECT_TRUE(Make<logic::repair_t>(record)->apply(subject, *accepted));
  EXPECT_EQ(accepted->unit->get_raw_hp(), 80.0) << "no entry rejects it: a plain heal";
}

TEST_F(RecoveryTest, APassive45SealReadsItsFirstWordForTheHealersSideAndItsSecondForTheOther) {
  auto record = Repair(23, 0, 0.0f, 30.0f);
  record.flags_84 = 0x80;  // the standard attack, which the word 0x08 refuses
  struct Case {
    const char* name;
    std::int32_t passive;
    std::int32_t healed_type;  // the healer is of the player's side
    double hp;
  };
  // Each passive is tried from both sides. Starting from 50, a reversed heal of 30 ends at 20 and
  // a plain one at 80, so the HP alone tells which word was read.
  const std::vector<Case> cases = {
      {"own side, first word refuses: reversed", kSealedForOwnSide, 0x0002, 20.0},
      {"other side, second word allows: healed", kSealedForOwnSide, 0x0000, 80.0},
      {"own side, first word allows: healed", kSealedForOtherSide, 0x0002, 80.0},
      {"other side, second word refuses: reversed", kSealedForOtherSide, 0x0000, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = Target(50.0, c.healed_type);
    std::static_pointer_cast<battle_test::TestUnit>(target->unit)->AddPassivesOf(c.passive);
    auto subject = Hit(*target);
    EXPECT_TRUE(Make<logic::repair_t>(record)->apply(subject, *target));
    EXPECT_EQ(target->unit->get_raw_hp(), c.hp);
  }
}

TEST_F(RecoveryTest, TpComesAfterADamagingUseEvenWithoutThePlayerAmongTheTargets) {
  auto player = AddPlayer(kPlayerRace, {5, 3}, 50.0);
  velkor::data::player_status().get_for_write().tp = 10;
  auto record = Effect(0x10800401, 58);
  // The 7 at offset 32 is the TP the player gains, from 10 to 17.
  SetInt(record, 32, 7);
  auto missed = Target(40.0, 0x0000);
  logic::targets_t targets = {missed.get()};
  auto action = Make<logic::add_tp_t>(record);
  action->use_targets = &targets;
  action->after_compute(targets, 2);
  EXPECT_EQ(unit::get_player_tp(), 10) << "nothing was damaged";
  EXPECT_EQ(targets.size(), 1u);

  missed->damage_total = 12.0;
  // One subject for the one target, so that the player's appended subject and target entry both
  // land at index 1.
  act_.subjects.resize(1);
  action->after_compute(targets, 2);
  EXPECT_EQ(unit::get_player_tp(), 17);
  ASSERT_EQ(targets.size(), 2u) << "the player's entry appended";
  EXPECT_EQ(targets[1]->unit, player);
  ASSERT_EQ(act_.subjects.size(), 2u);
  EXPECT_EQ(act_.subjects[1].gauges.groups[1].sum, 7);
  EXPECT_EQ(act_.log_suborders.size(), 1u);

  // The target still has its damage and the action is the same one, so only the user's side can
  // explain that TP stays at 17.
  user_->type = 0x0000;
  action->after_compute(targets, 2);
  EXPECT_EQ(unit::get_player_tp(), 17) << "an enemy's use gives the player nothing";
}

TEST_F(RecoveryTest, LoweringTpRespectsTheDifficultyAndTheImmunities) {
  auto player = AddPlayer(kPlayerRace, {5, 3}, 50.0);
  auto& status = velkor::data::player_status().get_for_write();
  status.tp = 25;
  auto record = Effect(0x10800402, 26);
  SetInt(record, 32, 25);
  // The amount to lower is 10, which takes TP from 25 to 15 and so across the limit that sets off
  // cue 33.
  SetFloat(record, 52, 10.0f);
  logic::target_entry_t entry(player);
  act::subject_t subject = Hit(entry);
  subject.info = player->info;
  // The bit for reacting to cues is set on a copy of the player's record. The subject is pointed
  // at that copy, and the player's own info stays unchanged.
  reinterpret_cast<std::uint8_t*>(&infos_.emplace_back(*player->info))[70] = 0x20;
  subject.info = &infos_.back();
  EXPECT_TRUE(Make<logic::down_mtg_t>(record)->apply(subject, entry));
  EXPECT_EQ(unit::get_player_tp(), 15);
  EXPECT_EQ(subject.cues, std::vector<std::int32_t>{33}) << "from 21 or more to 11..20";
  EXPECT_EQ(entry.reacted, 1);

  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  difficulty.flags = 0x20;
  current_system()->difficulty = &difficulty;
  // A new subject at hit level 2 makes sure that the difficulty flag, and not a leftover state,
  // causes the refusal.
  subject = Hit(entry);
  EXPECT_FALSE(Make<logic::down_mtg_t>(record)->apply(subject, entry));
  EXPECT_EQ(unit::get_player_tp(), 15) << "the player's TP never lowers under difficulty bit 5";
  // difficulty is a local variable, so the shared pointer to it has to be cleared before the test
  // ends.
  current_system()->difficulty = nullptr;
}

TEST_F(RecoveryTest, TakingOverMovesOnlyTheRemovableConditions) {
  auto target = Target(40.0, 0x0000);
  for (std::int32_t id : {kMovable, kFixed})
    target->unit->add_condition(*velkor::info::find_conditioninf(id), 5.0);
  auto record = Effect(0x10800403, 23);
  auto action = Make<logic::oust_t>(record);
  auto subject = Hit(*target);
  // Of the two conditions only kMovable changes hands; kFixed stays with the target, and the
  // target's entry notes one change.
  EXPECT_TRUE(action->apply(subject, *target));
  EXPECT_EQ(user_->get_condition_ids(), std::vector<std::int32_t>{kMovable});
  EXPECT_EQ(target->unit->get_condition_ids(), std::vector<std::int32_t>{kFixed});
  EXPECT_EQ(target->changed, 1);
  EXPECT_EQ(logic::oust_suitability(*user_, *target->unit, record), 2) << "nothing removable is left";

  auto kept = Target(40.0, 0x0000);
  kept->unit->add_condition(*velkor::info::find_conditioninf(kKeptFromCompanions), 5.0);
  subject = Hit(*kept);
  // The level is lowered first to show that a failed hit takes nothing, then restored so that bit
  // 2 of the condition is the only obstacle left.
  subject.hit_level = 0;
  EXPECT_FALSE(action->apply(subject, *kept));
  subject.hit_level = 2;
  EXPECT_FALSE(action->apply(subject, *kept)) << "bit 2 keeps it from a companion user";
  EXPECT_EQ(kept->unit->get_condition_ids(), std::vector<std::int32_t>{kKeptFromCompanions});
  // The same condition now suits the user because it is no longer a companion. In these
  // suitability tests 0 means suitable and 2 not.
  user_->type = 0x0000;
  EXPECT_EQ(logic::oust_suitability(*user_, *kept->unit, record), 0) << "any other user may take it";
}

TEST_F(RecoveryTest, RepairSuitabilityRollsTheNpcsOwnGeneratorByHowEmptyTheResourceIs) {
  WriteConfig({{3, 50}, {4, 50}, {34, 0.9}, {35, 1.0}, {36, 0.0}, {37, 1.0}});
  auto record = Repair(23, 0, 0.0f, 10.0f);
  auto full = Target(80.0);
  EXPECT_EQ(logic::repair_suitability(*user_, *full->unit, record), 2) << "above setting 34";
  // A copy of the user's generator moved on by three steps matches the controller's search_rng.
  // From there it serves as the prediction for the roll below.
  velkor::Xorshift::xorshift_t<64> expected = user_->generator();
  expected.discard(3);
  auto& controller = dynamic_cast<velkor::battle::logic::ai_t&>(user_->get_controller());
  EXPECT_EQ(controller.search_rng.state(), expected.state()) << "no roll";

  auto hurt = Target(20.0);
  // At 20 of 80 HP the chance is 1 - 0.25 = 0.75. The same draw is made on the copy first, and
  // equal states afterwards show that the function rolled exactly once.
  const double p = 1.0 - 20.0 / 80.0;
  const bool success = expected.test_probability(p);
  EXPECT_EQ(logic::repair_suitability(*user_, *hurt->unit, record), success ? 0 : 2);
  EXPECT_EQ(controller.search_rng.state(), expected.state());

  // The unit is as hurt as before, but a reversed heal of a standard-attack record is unsuitable
  // however empty the resource is.
  std::static_pointer_cast<battle_test::TestUnit>(hurt->unit)->AddPassivesOf(kReverser);
  record.flags_84 = 0x80;
  EXPECT_EQ(logic::repair_suitability(*user_, *hurt->unit, record), 2) << "the heal would hurt";
  auto special = Target(20.0);
  reinterpret_cast<std::uint8_t*>(&infos_.back())[70] |= 0x02;  // the special test: info byte 70 bit 1
  EXPECT_EQ(logic::repair_suitability(*user_, *special->unit, record), 2);
}

TEST_F(RecoveryTest, WarpSuitabilityBySideAndDanger) {
  auto player = AddPlayer(kPlayerRace, {5, 3}, 50.0);
  const auto record = Effect(0x10800404, 7);
  auto enemy = Target(80.0, 0x0000);
  auto ally = Target(80.0, 0x0002);
  // The first argument is the one who warps and the second the one sent away; the next call swaps
  // the sides.
  EXPECT_EQ(logic::warp_suitability(*user_, *ally->unit, record), 2) << "same side, nobody in danger";
  EXPECT_EQ(logic::warp_suitability(*enemy->unit, *user_, record), 0)
      << "an enemy sends the player's side away";
  EXPECT_EQ(logic::warp_suitability(*user_, *enemy->unit, record), 0) << "a companion sends an enemy away";
  auto special = Target(80.0, 0x0000);
  // This changes the record of the newest unit only, so the ordinary enemy above keeps its answer
  // of 0 and the special bit alone makes the difference.
  reinterpret_cast<std::uint8_t*>(&infos_.back())[70] |= 0x02;
  EXPECT_EQ(logic::warp_suitability(*user_, *special->unit, record), 2) << "a special enemy stays";
}

}  // namespace
