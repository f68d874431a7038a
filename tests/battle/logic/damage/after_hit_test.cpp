// What a hit queues: a split by the HP ratio and reinforcements by the hits taken.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/logic/damage/after_hit.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/passives/passive_source.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using velkor::data::rule_stream_t;

// kCopy and kHelper are given unit records in SetUp; kSplitter and kCaller serve as owners that
// Victim looks up passives by.
constexpr std::int32_t kCopy = 0x21000701;
constexpr std::int32_t kHelper = 0x21000702;
constexpr std::int32_t kSplitter = 0x21000a10;
constexpr std::int32_t kCaller = 0x21000a11;

// Builds the passive of kind 48 by filling the fields the Passive helper has no argument for
// through their byte offsets. From `minimum` hits on there is a chance, `first` at the minimum and
// `second` at `full` hits, on a straight line that continues past `full`. The second unit id is
// left unresolvable so that the test can see it skipped.
velkor::info::passiveinf_t Reinforcement(std::int32_t minimum, float full, float first, float second) {
  auto passive = game_tables::Passive(kCaller, 48, kHelper, full, first);
  const std::int32_t none = 0x21000799;  // names no record
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &none, 4);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 28, &minimum, 4);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 40, &second, 4);
  return passive;
}

// An HP drain entry of the attacker: key, chance for every category, percent of the damage.
velkor::info::passiveinf_t Drain(std::int32_t key, float chance, std::int32_t percent) {
  // The helper fills two of the chance fields; the third, at offset 40, has to be written by hand
  // or one category would keep another chance.
  auto passive = game_tables::Passive(0x21000a12, 19, key, chance, chance);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &percent, 4);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 40, &chance, 4);
  return passive;
}

// The victims have a maximum HP of 100, so a raw HP of 35 reads directly as a ratio of 0.35.
class AfterHitTest : public rules_test::UseTest {
 protected:
  AfterHitTest() : UseTest(0x10000070) {}
  // Calls the RulesTest step by name and then Start itself, because the unit and passive tables
  // are to be in place before Start and before a unit collects its passives.
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kCopy), battle_test::UnitInfo(kHelper)});
    // The order of the split entries matters. The 0.9 entry comes first but names no record, and
    // 0.5 stands before 0.3, so a ratio of 0.25 lies below both usable thresholds and shows that
    // position decides, not the closest value.
    Write<velkor::info::passiveinf_t>(
        "btPassive", {game_tables::Passive(kSplitter, 49, 0x21000799, 0.9f),  // names no record
                      game_tables::Passive(kSplitter, 49, kCopy, 0.5f), game_tables::Passive(kSplitter, 49, kCopy, 0.3f),
                      Reinforcement(3, 5.0f, 0.1f, 0.5f), Drain(0, 1.0f, 4), Drain(1, 1.0f, 50),
                      game_tables::Passive(0x21000a13, 53, 4, 1.0f), game_tables::Passive(0x21000a13, 53, 6, 1.0f)});
    Start();
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    record_ = Effect(0x10000100, 2);
    reinterpret_cast<std::uint8_t*>(&record_)[32] = 0x01;
    // The action is given addresses of fixture members, so the record and the user entry must stay
    // in place while it is in use.
    action_ = std::make_unique<logic::attack_t>(&act_, user_entry_.get(), &touched_, &context_, &record_, nullptr);
  }
  // Makes a fresh unit with its own AI state for each call, so hit counters do not carry over
  // between cases. An owner without entries in the passive table, such as 0, gives a plain victim.
  std::unique_ptr<logic::target_entry_t> Victim(double hp, std::int32_t owner) {
    auto unit = Place({2, 2});
    // infos_.back() is the record of the unit just placed, so this must come before another Place.
    infos_.back().base[0] = 100.0f;
    unit->raw_hp = hp;
    unit->AddPassivesOf(owner);
    unit->ai = std::make_shared<logic::ai_t>();
    return std::make_unique<logic::target_entry_t>(unit);
  }

  velkor::info::skillinf_t record_;
  std::unique_ptr<logic::attack_t> action_;
};

TEST_F(AfterHitTest, ASplitTakesTheFirstThresholdAboveTheRatio) {
  for (const auto& [hp, share] : {std::pair{35.0, 0.7}, std::pair{25.0, 0.5}}) {
    SCOPED_TRACE(hp);
    auto victim = Victim(hp, kSplitter);
    logic::queue_split(*action_, *victim, 10.0);
    const logic::split_record_t* record = logic::split_record_of(*victim);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->units.size(), 2u) << "the unit twice";
    EXPECT_EQ(record->units[0]->id, kCopy);
    EXPECT_DOUBLE_EQ(record->share, share);
    EXPECT_FLOAT_EQ(record->passive->addend, 0.5f) << "the first entry still wins";
  }
  auto high = Victim(60.0, kSplitter);
  logic::queue_split(*action_, *high, 10.0);
  EXPECT_EQ(logic::split_record_of(*high), nullptr) << "no threshold above 0.6 names a record";
  auto unhurt = Victim(35.0, kSplitter);
  logic::queue_split(*action_, *unhurt, 0.0);
  EXPECT_EQ(logic::split_record_of(*unhurt), nullptr) << "no damage";
  // Less than one HP counts as dead here, although the ratio of 0.005 lies below each threshold.
  auto dead = Victim(0.5, kSplitter);
  logic::queue_split(*action_, *dead, 10.0);
  EXPECT_EQ(logic::split_record_of(*dead), nullptr);
}

// With a minimum of 3 and a full count of 5, each hit beyond the third adds 0.2. Seven hits give
// 0.1 + 0.4 * 2 = 0.9, so the full count is no ceiling.
TEST_F(AfterHitTest, TheReinforcementChanceGrowsWithTheHitsBeyondTheFullCount) {
  for (const auto& [hits, p] : {std::pair{3, 0.1}, std::pair{4, 0.3}, std::pair{5, 0.5}, std::pair{7, 0.9}}) {
    SCOPED_TRACE(hits);
    int successes = 0;
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
      SeedStreams(seed * 6151u);
      // Peeks at the roll: the stream word is saved, one number is drawn, and the word is put
      // back, so the call below draws the same number and its outcome can be predicted for each
      // seed.
      const std::uint32_t saved = StreamWord(rule_stream_t::reinforcement);
      const double draw = logic::draw_real(rule_stream_t::reinforcement);
      velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::reinforcement) = saved;
      auto victim = Victim(80.0, kCaller);
      victim->unit->ai->attack_streak = hits;
      logic::queue_reinforcements(*action_, *victim, 10.0);
      const logic::reinforcement_record_t* record = logic::reinforcement_record_of(*victim);
      // Widens the float constants to double in the same way as the stored values, since 0.1f and
      // 0.1 differ and a draw close to the limit could otherwise be judged differently.
      const double exact = 0.1f + (static_cast<double>(0.5f) - static_cast<double>(0.1f)) * ((hits - 3) / 2.0);
      EXPECT_EQ(record != nullptr, exact > draw) << seed;
      if (record != nullptr) {
        ++successes;
        ASSERT_EQ(record->units.size(), 1u) << "only ids that name records";
        EXPECT_EQ(record->units[0]->id, kHelper);
        EXPECT_EQ(victim->unit->ai->attack_streak, 0) << "reset";
      } else {
        EXPECT_EQ(victim->unit->ai->attack_streak, hits);
      }
    }
    // Checks the overall rate as well; with 100 seeds the standard deviation is at most 0.05, so
    // 0.15 leaves three of them.
    EXPECT_NEAR(successes / 100.0, p, 0.15);
  }
  SeedStreams(9);
  const std::uint32_t before = StreamWord(rule_stream_t::reinforcement);
  auto victim = Victim(80.0, kCaller);
  victim->unit->ai->attack_streak = 2;
  logic::queue_reinforcements(*action_, *victim, 10.0);
  EXPECT_EQ(StreamWord(rule_stream_t::reinforcement), before) << "below the minimum nothing is rolled";
}

TEST_F(AfterHitTest, AnHpDrainOfLessThanOneHealsOne) {
  // Adds both drain entries: key 0 takes 4 percent of the damage on any hit, key 1 takes 50
  // percent on a standard attack.
  user_->AddPassivesOf(0x21000a12);
  user_->raw_hp = 30.0;
  logic::passive_source_t source{nullptr, user_.get()};
  auto victim = Victim(80.0, 0);
  SeedStreams(4);
  std::uint32_t before = StreamWord(rule_stream_t::drain);
  logic::drain_hp_on_hit(*action_, *user_entry_, *victim, false, source, false, 10.0);
  EXPECT_EQ(user_->raw_hp, 31.0) << "0.4 of the keyless entry raised to 1; the keyed one needs a standard attack";
  EXPECT_TRUE(act_.user.hp.set);
  EXPECT_EQ(act_.user.hp.hp, 31.0);
  EXPECT_EQ(act_.log_suborders.size(), 1u);
  logic::draw_real(rule_stream_t::drain);
  EXPECT_NE(StreamWord(rule_stream_t::drain), before);
  // Rewinds the stream to measure what exactly one draw does to it, then rewinds again and lets
  // the drain run. Equal words mean the drain used one draw, even though both chances are 1.
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::drain) = before;
  logic::draw_real(rule_stream_t::drain);
  const std::uint32_t one_draw = StreamWord(rule_stream_t::drain);
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::drain) = before;
  logic::drain_hp_on_hit(*action_, *user_entry_, *victim, false, source, false, 10.0);
  EXPECT_EQ(StreamWord(rule_stream_t::drain), one_draw) << "certain rolls draw nothing; one discarded draw";

  // The repeated drain above has healed the user again, so the HP is set back before the next
  // amount is checked.
  user_->raw_hp = 30.0;
  logic::drain_hp_on_hit(*action_, *user_entry_, *victim, true, source, false, 10.0);
  EXPECT_EQ(user_->raw_hp, 35.0) << "a standard attack adds the keyed entry: 0.4 + 5, floored";

  user_->raw_hp = 30.0;
  logic::drain_hp_on_hit(*action_, *user_entry_, *victim, true, source, false, 0.0);
  logic::drain_hp_on_hit(*action_, *user_entry_, *user_entry_, true, source, false, 10.0);
  EXPECT_EQ(user_->raw_hp, 30.0) << "no damage, or a hit on oneself, drains nothing";
}

// The roles are turned round here: the enemy owns the passives and attacks, and the fixture's user
// is the victim because the TP belongs to the player.
TEST_F(AfterHitTest, TpDrainTakesOnlyFromThePlayerWithItsCues) {
  WriteConfig({{3, 100}, {4, 100}});
  // The player's TP lives outside the fixture, so it is saved here and put back at the end.
  const std::int32_t saved_tp = unit::get_player_raw_tp();
  auto enemy = Place({3, 3}, 0x0000);
  enemy->AddPassivesOf(0x21000a13);
  logic::target_entry_t enemy_entry(enemy);
  logic::passive_source_t source{nullptr, enemy.get()};
  reinterpret_cast<std::uint8_t*>(const_cast<velkor::info::unitinf_t*>(user_->info))[70] = 0x20;
  struct Case {
    std::int32_t old_tp, new_tp;
    std::vector<std::int32_t> cues;
  };
  // The two entries take 4 + 6 = 10 each time. Cue 33 comes with 20, 10 or 5 left, none with 40,
  // and cue 34 once the value falls to -5, which is stored without being raised to zero.
  for (const Case& c : {Case{30, 20, {33}}, Case{15, 5, {33}}, Case{5, -5, {34}}, Case{50, 40, {}}, Case{20, 10, {33}}}) {
    SCOPED_TRACE(c.old_tp);
    unit::set_player_tp(c.old_tp);
    act::subject_t snapshot;
    snapshot.info = user_->info;
    logic::drain_tp_on_hit(*action_, snapshot, enemy_entry, *user_entry_, source, 10.0);
    EXPECT_EQ(unit::get_player_raw_tp(), c.new_tp) << "4 + 6 drained";
    EXPECT_EQ(snapshot.cues, c.cues);
    EXPECT_EQ(snapshot.gauges.groups[1].value, c.new_tp);
  }
  unit::set_player_tp(30);
  auto companion = Victim(80.0, 0);
  companion->unit->type = 0x0002;
  act::subject_t snapshot;
  logic::drain_tp_on_hit(*action_, snapshot, enemy_entry, *companion, source, 10.0);
  logic::drain_tp_on_hit(*action_, snapshot, enemy_entry, *user_entry_, source, 0.0);
  EXPECT_EQ(unit::get_player_raw_tp(), 30) << "never a companion; never without damage";
  unit::set_player_tp(saved_tp);
}

}  // namespace
