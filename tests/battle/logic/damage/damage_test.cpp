// The damage of one hit: the modifier steps in their order, criticals, strong hits and the
// draws they take from their streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "battle/logic/damage/damage.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/controllers.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using velkor::data::rule_stream_t;

constexpr std::int32_t kAttackerId = 0x21000200;
constexpr std::int32_t kTargetId = 0x21000300;
constexpr std::int32_t kAttackerPassives = 0x21000a01;
constexpr std::int32_t kTargetPassives = 0x21000a02;
constexpr std::int32_t kRace = 0x28000005;

struct Row {
  const char* what;
  std::function<void(velkor::info::skillinf_t&)> record;
  std::vector<velkor::info::passiveinf_t> passives;  // owned by kAttackerPassives or kTargetPassives
  double target_hp;
  double expected;
};

// Offsets count bytes from the start of the raw record. Single bytes can be written through a byte
// pointer; the wider fields below go through memcpy, which needs neither alignment nor a matching
// type.
void SetByte(velkor::info::skillinf_t& record, std::size_t offset, std::uint8_t value) {
  reinterpret_cast<std::uint8_t*>(&record)[offset] = value;
}
void SetFloat(velkor::info::skillinf_t& record, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}
void SetInt(velkor::info::skillinf_t& record, std::size_t offset, std::int32_t value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}

// A passive limited to a skill id by its second key.
velkor::info::passiveinf_t ForSkill(velkor::info::passiveinf_t passive, std::int32_t skill_id) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &skill_id, 4);
  return passive;
}

// An attack of the attacker's status value 2: flags A bit 0, multiplier and power 1.
velkor::info::skillinf_t Attack() {
  // With the attack of 100 and the defence of 40 from Setup() this record deals 100 - 40 / 2 = 80,
  // the figure the expectations below vary from.
  auto record = Effect(0x10000100, 2);
  SetByte(record, 32, 0x01);
  SetFloat(record, 52, 1.0f);
  SetFloat(record, 60, 1.0f);
  // -1 means no attribute. 0 is a real one: the weakness row sets it and expects 80 x 1.5 = 120.
  SetInt(record, 68, -1);
  return record;
}

class DamageTest : public rules_test::RulesTest {
 protected:
  // Attack 100 against defence 40 and the target's maximum HP; passives by owner.
  void Setup(const std::vector<velkor::info::passiveinf_t>& passives, float target_max_hp = 50.0f) {
    Write<velkor::info::passiveinf_t>("btPassive", passives);
    Start();
    attacker_ = Place({0, 0}, 0x0000, 1, kAttackerId);
    target_ = Place({1, 0}, 0x0000, 1, kTargetId);
    // infos_.back() has to be the target's record here, so the target is placed last; with the two
    // Place() calls swapped, the maximum HP and the race would land on the attacker.
    infos_.back().base[0] = target_max_hp;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&infos_.back()) + 28, &kRace, 4);
    attacker_->AddPassivesOf(kAttackerPassives);
    target_->AddPassivesOf(kTargetPassives);
    attacker_entry_ = std::make_unique<logic::target_entry_t>(attacker_);
    target_entry_ = std::make_unique<logic::target_entry_t>(target_);
    // Set after the entries are built, so these numbers replace whatever the entries took from the
    // units. Index 1 is the attack and index 2 the defence.
    attacker_entry_->status[1] = 100.0;
    target_entry_->status[2] = 40.0;
    source_.unit = attacker_.get();
  }
  double Damage(const velkor::info::skillinf_t& record, double target_hp, act::subject_t* subject = nullptr,
                const logic::action_t* action = nullptr, bool* critical = nullptr) {
    logic::damage_request_t request;
    request.target_hp = target_hp;
    request.attacker = attacker_entry_.get();
    request.source = &source_;
    request.target = target_entry_.get();
    request.record = &record;
    request.subject = subject;
    request.action = action;
    request.critical = critical;
    // A start value that no test expects, so an amount the function leaves unwritten shows up as a
    // mismatch.
    double amount = -12345.0;
    bool standard = false;
    EXPECT_TRUE(logic::compute_damage(amount, standard, request));
    return amount;
  }
  // The outputs p rolls would give on a stream, the stream left as it was.
  static std::vector<bool> Predict(rule_stream_t stream, double p, int rolls, int discards = 0) {
    // The stream word is saved, the draws are made with the strict comparison p > draw, and the
    // word is put back. The code under test then meets the very draws predicted here.
    const std::uint32_t saved = StreamWord(stream);
    for (int i = 0; i < discards; ++i) logic::draw_real(stream);
    std::vector<bool> outcomes;
    for (int i = 0; i < rolls; ++i) outcomes.push_back(p > logic::draw_real(stream));
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), stream) = saved;
    return outcomes;
  }

  std::shared_ptr<battle_test::TestUnit> attacker_;
  std::shared_ptr<battle_test::TestUnit> target_;
  std::unique_ptr<logic::target_entry_t> attacker_entry_;
  std::unique_ptr<logic::target_entry_t> target_entry_;
  logic::passive_source_t source_;
};

TEST_F(DamageTest, EachStepChangesTheAmountInItsOrder) {
  using game_tables::Passive;
  // The lowest 32-bit integer stands in a key for "any": any skill in the passives built by
  // ForSkill(), any attribute in those of number 5.
  const std::int32_t wildcard = static_cast<std::int32_t>(0x80000000u);
  // The amounts are worked from 80. A multiplier of 1.5 and an addend of 10 give 100 x 1.5 + 10 -
  // 20 = 140. In the skill rate row the other skill id and key 3 do not count, the weaker positive
  // is dropped, and 80 x (1 + 0.5 - 0.25) = 100. The two second rates add up: 80 x 1.75 = 140. The
  // category bonus takes the later entry: 80 x 1.5 + 5 = 125. Fractions are cut: 80.75 gives 80.
  const std::vector<Row> rows = {
      {"defence halved", [](auto&) {}, {}, 50.0, 80.0},
      {"multiplier and addend", [](auto& r) { SetFloat(r, 52, 1.5f), SetFloat(r, 56, 10.0f); }, {}, 50.0, 140.0},
      {"defence above the attack ends at 1", [](auto& r) { SetFloat(r, 52, 0.1f); }, {}, 50.0, 1.0},
      {"an amount below 1 is raised to 1 before the rate", [](auto& r) {
         // 100 x 0.1 + 5 - 20 = -5, raised to 1, then times the rate of 3 gives 3. Applying the
         // rate first would give -15 and end at 1.
         SetFloat(r, 52, 0.1f), SetFloat(r, 56, 5.0f), SetFloat(r, 60, 3.0f);
       }, {}, 50.0, 3.0},
      {"ignoring defence", [](auto& r) { SetByte(r, 32, 0x81); }, {}, 50.0, 100.0},
      {"fixed amount", [](auto& r) { SetByte(r, 32, 0x11), SetFloat(r, 56, 60.0f); }, {}, 50.0, 40.0},
      {"attacker level", [](auto& r) { SetByte(r, 33, 0x10), SetByte(r, 32, 0x81); }, {}, 50.0, 1.0},
      {"power below 1 scales the rate", [](auto& r) { SetFloat(r, 60, 0.5f); }, {}, 50.0, 40.0},
      {"power above 1 adds to the rate", [](auto& r) { SetFloat(r, 60, 2.0f); }, {}, 50.0, 160.0},
      {"race rate", [](auto&) {}, {Passive(kAttackerPassives, 57, kRace, 0.0f, 0.5f)}, 50.0, 120.0},
      {"race rate needs the category bit", [](auto& r) { SetByte(r, 32, 0x00); },
       {Passive(kAttackerPassives, 57, kRace, 0.0f, 0.5f)}, 50.0, 80.0},
      {"race bonus setting", [](auto& r) { SetByte(r, 34, 0x20), SetInt(r, 36, kRace); }, {}, 50.0, 120.0},
      {"skill rate: lowest negative plus highest positive", [](auto&) {},
       {ForSkill(Passive(kAttackerPassives, 6, 1, 0.0f, 0.25f), wildcard),
        ForSkill(Passive(kAttackerPassives, 6, 1, 0.0f, 0.5f), 0x10000100),
        ForSkill(Passive(kAttackerPassives, 6, 1, 0.0f, -0.25f), wildcard),
        ForSkill(Passive(kAttackerPassives, 6, 1, 0.0f, -5.0f), 0x10000101),
        ForSkill(Passive(kAttackerPassives, 6, 3, 0.0f, 2.0f), wildcard)},
       50.0, 100.0},
      {"target's skill rate", [](auto&) {}, {ForSkill(Passive(kTargetPassives, 7, 1, 0.0f, -0.5f), wildcard)}, 50.0, 40.0},
      {"resistance to the attacker's kind", [](auto&) {},
       {Passive(kTargetPassives, 31, kAttackerId, 0.0f, -0.25f)}, 50.0, 60.0},
      {"resistance to another kind", [](auto&) {}, {Passive(kTargetPassives, 31, kTargetId, 0.0f, -0.25f)}, 50.0,
       80.0},
      {"attribute resistance", [](auto& r) { SetInt(r, 68, 1); }, {Passive(kTargetPassives, 5, 1, 0.5f)}, 50.0,
       40.0},
      {"any-attribute resistance and own attribute rate", [](auto& r) { SetInt(r, 68, 2); },
       {Passive(kTargetPassives, 5, wildcard, 0.5f), Passive(kAttackerPassives, 4, 2, 0.25f)}, 50.0, 60.0},
      {"no attribute", [](auto&) {}, {Passive(kTargetPassives, 5, wildcard, 0.5f)}, 50.0, 80.0},
      {"second rate", [](auto&) {},
       {Passive(kAttackerPassives, 8, 2, 0.0f, 0.5f), Passive(kTargetPassives, 9, 0, 0.0f, 0.25f)}, 50.0, 140.0},
      {"second rate key 1 only on standard attacks", [](auto&) {}, {Passive(kAttackerPassives, 8, 1, 0.0f, 0.5f)},
       50.0, 80.0},
      {"category bonus: the last entry", [](auto&) {},
       {Passive(kAttackerPassives, 96, 0, 100.0f, 1.0f), Passive(kAttackerPassives, 96, 0, 5.0f, 0.5f)}, 50.0,
       125.0},
      {"target's category bonus", [](auto&) {}, {Passive(kTargetPassives, 88, 0, -10.0f, 0.0f)}, 50.0, 70.0},
      {"halved", [](auto& r) { SetByte(r, 33, 0x04); }, {}, 50.0, 40.0},
      {"attribute weakness", [](auto& r) { SetInt(r, 68, 0); }, {Passive(kTargetPassives, 44, 0, 1.5f)}, 50.0,
       120.0},
      {"rounded toward zero", [](auto& r) { SetFloat(r, 56, 0.75f); }, {}, 50.0, 80.0},
      {"always 1", [](auto& r) { SetFloat(r, 52, 5.0f), SetByte(r, 33, 0x40); }, {}, 50.0, 1.0},
      {"lethal protection", [](auto& r) { SetByte(r, 34, 0x01); }, {}, 30.0, 30.0 - 1.0000000000000002},
      {"lethal protection at 1 HP", [](auto& r) { SetByte(r, 34, 0x01); }, {}, 1.0, 1.0 - 1.0000000000000002},
      {"lethal protection of a hit equal to the HP", [](auto& r) { SetByte(r, 34, 0x01); }, {}, 80.0,
       80.0 - 1.0000000000000002},
      {"negative scaling keeps the base and protects", [](auto& r) { SetByte(r, 32, 0x41), SetFloat(r, 52, 3.0f); },
       {}, 50.0, 50.0 - 1.0000000000000002},
      {"positive scaling with passive 37", [](auto& r) { SetByte(r, 32, 0x41), SetFloat(r, 52, 3.0f); },
       {Passive(kAttackerPassives, 37)}, 500.0, 280.0},
      {"no damage", [](auto& r) { SetByte(r, 32, 0x21); }, {}, 50.0, 0.0},
      {"immunity of the race", [](auto&) {}, {Passive(kAttackerPassives, 67, kRace)}, 50.0, 0.0},
  };
  // Each row's passives under owners of their own.
  std::vector<velkor::info::passiveinf_t> all;
  // Shifting by 0x1000 x (row + 1) keeps the rows apart. The two base ids differ by 1, so the
  // shifted pairs cannot meet, and row 0 already moves to 0x21001a01, away from the plain id that
  // Setup() loads.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (auto passive : rows[i].passives) {
      passive.owner_id += static_cast<std::int32_t>(0x1000 * (i + 1));
      all.push_back(passive);
    }
  WriteConfig({{69, 0.5}});
  // Rows list attacker and target passives in mixed order, so the sort gathers them by owner. It
  // must be stable: the category bonus row depends on its 5 / 0.5 entry staying last, and with the
  // two swapped it would give 80 x 2 + 100 = 260.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.owner_id < b.owner_id; });
  Setup(all);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.what);
    const auto shift = static_cast<std::int32_t>(0x1000 * (i + 1));
    // Both tables are emptied first, or the passives of the previous rows would still count in
    // this one.
    attacker_->table->clear();
    target_->table->clear();
    attacker_->AddPassivesOf(kAttackerPassives + shift);
    target_->AddPassivesOf(kTargetPassives + shift);
    auto record = Attack();
    row.record(record);
    // Compared exactly, with no tolerance. The protected amounts follow double rounding: 30 -
    // 1.0000000000000002 is 29, since the tail is lost at that size, while 1 - 1.0000000000000002
    // keeps it and lies slightly below zero.
    EXPECT_EQ(Damage(record, row.target_hp), row.expected);
  }
}

TEST_F(DamageTest, InstantKillLeavesTheLargestDoubleBelowMaxHpPlusOne) {
  Setup({}, 57.0f);
  auto record = Attack();
  SetByte(record, 33, 0x08);
  // Defence far above the attack: the ordinary sum would end at 1 here, so the result below cannot
  // come from it.
  target_entry_->status[2] = 10000.0;
  act::subject_t subject;
  // Maximum HP 57 plus 1 is 58; nextafter toward 0 gives the double just below it, so the amount
  // exceeds full HP without reaching 58.
  EXPECT_EQ(Damage(record, 57.0, &subject), std::nextafter(58.0, 0.0));
  EXPECT_FALSE(subject.critical) << "an instant kill is never a critical";
  SetByte(record, 34, 0x01);
  EXPECT_EQ(Damage(record, 57.0), 57.0 - 1.0000000000000002) << "lethal protection still applies";
}

TEST_F(DamageTest, ACriticalBecomesNinesWithTheDigitsOfTheLargestValue) {
  // The amount of 40 has two digits and the HP of 350 has three. The result just under 1000
  // therefore takes its length from the HP; taken from the amount it would be just under 100.
  Setup({}, 350.0f);
  auto record = Attack();
  SetFloat(record, 52, 0.6f);  // 60 - 20 = 40
  SetByte(record, 42, 100);
  act::subject_t subject;
  bool critical = false;
  EXPECT_EQ(Damage(record, 350.0, &subject, nullptr, &critical), 999.9999999999999);
  EXPECT_TRUE(subject.critical);
  EXPECT_TRUE(critical);

  auto boss = Attack();
  SetByte(boss, 42, 100);
  target_->type = 0x0200;
  subject = {};
  // Both flags go in as true, this one set by hand and the other left over from the first hit, so
  // reading false afterwards proves that they were written.
  subject.critical = true;
  EXPECT_EQ(Damage(boss, 350.0, &subject, nullptr, &critical), 80.0) << "bosses take no criticals";
  EXPECT_FALSE(critical);
  EXPECT_FALSE(subject.critical) << "the subject's flag is written either way";
}

TEST_F(DamageTest, CriticalChanceSharesTheStrongHitShareAboveAHundred) {
  auto record = Attack();
  // The three percentages add up to 120. The test tells a chance of 30 / 90, about 0.333, from one
  // of 30 / 100, which is 0.3; a draw outside the gap between them fits both.
  SetByte(record, 40, 60);  // strong hit
  SetByte(record, 41, 30);  // miss
  SetByte(record, 42, 30);  // critical: 30 / 90
  Setup({});
  bool saw_between = false;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SeedStreams(seed * 7919u);
    // Looks at the next draw and rewinds, so Damage() starts from the same word and its outcome
    // can be checked against that draw.
    const std::uint32_t saved = StreamWord(rule_stream_t::critical);
    const double draw = logic::draw_real(rule_stream_t::critical);
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::critical) = saved;
    saw_between = saw_between || (draw >= 0.3 && draw < 30.0 / 90.0);
    act::subject_t subject;
    Damage(record, 50.0, &subject);
    EXPECT_EQ(subject.critical, 30.0 / 90.0 > draw) << seed;
  }
  EXPECT_TRUE(saw_between) << "no draw told 30/90 from 30/100";
}

TEST_F(DamageTest, PassiveCriticalsRollPerCountAndNonStandardRecordsDiscardADraw) {
  using game_tables::Passive;
  Setup({Passive(kAttackerPassives, 20, 0, 0.0f)});
  auto record = Attack();
  act::subject_t subject;
  SeedStreams(11);
  // Draws are counted by comparing words: run the hit, note the word, rewind, draw once by hand
  // and compare. Equal words mean that the hit advanced the stream by one draw.
  std::uint32_t before = StreamWord(rule_stream_t::critical);
  Damage(record, 50.0, &subject);
  const std::uint32_t after_use = StreamWord(rule_stream_t::critical);
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::critical) = before;
  logic::draw_real(rule_stream_t::critical);
  EXPECT_EQ(after_use, StreamWord(rule_stream_t::critical)) << "one draw discarded though no roll follows";

  SetByte(record, 84, 0x80);
  before = StreamWord(rule_stream_t::critical);
  Damage(record, 50.0, &subject);
  EXPECT_EQ(StreamWord(rule_stream_t::critical), before) << "a standard attack with p = 0 draws nothing";
}

TEST_F(DamageTest, APassiveCriticalOfCountThreeRollsUntilTheFirstSuccess) {
  using game_tables::Passive;
  Setup({Passive(kAttackerPassives, 20, 0, 0.2f)});
  // Setup() has already added the passives once, so without clearing the count would be 4.
  attacker_->table->clear();
  attacker_->AddPassivesOf(kAttackerPassives);
  attacker_->AddPassivesOf(kAttackerPassives);
  attacker_->AddPassivesOf(kAttackerPassives);
  ASSERT_EQ(attacker_->collect_passives(20).begin()->second, 3);
  auto record = Attack();
  // A standard attack discards no draw, so Predict() can start at the first one.
  SetByte(record, 84, 0x80);
  int criticals = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SeedStreams(seed * 104729u);
    const auto outcomes = Predict(rule_stream_t::critical, 0.2, 3);
    // One success in three is enough, a chance of 1 - 0.8 x 0.8 x 0.8 = 0.488. A seed whose
    // outcomes are false, true, false is a critical.
    const bool expected = outcomes[0] || outcomes[1] || outcomes[2];
    act::subject_t subject;
    Damage(record, 50.0, &subject);
    EXPECT_EQ(subject.critical, expected) << seed;
    criticals += expected ? 1 : 0;
  }
  EXPECT_GT(criticals, 0);
}

TEST_F(DamageTest, AStrongHitSkipsDefenceAndAddsTheSettings) {
  WriteConfig({{156, 0.5}, {157, 5.0}});
  Setup({});
  auto record = Attack();
  SetByte(record, 40, 100);
  velkor::info::skillinf_t skill = Effect(0x10000070, 1);
  logic::use_context_t context{&skill, 0, {}, 0};
  act::action_t act;
  logic::touched_items_t touched;
  logic::action_t action(&act, attacker_entry_.get(), &touched, &context, &record, nullptr);
  act::subject_t subject;
  SeedStreams(5);
  const std::uint32_t before = StreamWord(rule_stream_t::strong_hit);
  // The exact product is 157.5, cut to 157. With defence in the sum it would be (105 - 20) x 1.5 =
  // 127.5, cut to 127.
  EXPECT_EQ(Damage(record, 500.0, &subject, &action), 157.0) << "(100 + 5) x 1.5";
  EXPECT_EQ(subject.hit_level, 3);
  logic::draw_real(rule_stream_t::strong_hit);
  EXPECT_NE(before, StreamWord(rule_stream_t::strong_hit));
  // The word goes back to its seeded value twice, once for a second hit and once for a single draw
  // by hand. Equal words at the end mean that a chance of 100 takes no draw beyond the discarded
  // one.
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::strong_hit) = before;
  Damage(record, 500.0, &subject, &action);
  const std::uint32_t after_use = StreamWord(rule_stream_t::strong_hit);
  velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::strong_hit) = before;
  logic::draw_real(rule_stream_t::strong_hit);
  EXPECT_EQ(after_use, StreamWord(rule_stream_t::strong_hit)) << "a certain roll after one discarded draw";

  subject = {};
  EXPECT_EQ(Damage(record, 500.0, &subject), 80.0) << "no action, no strong hit";
  EXPECT_EQ(subject.hit_level, 0);
}

TEST_F(DamageTest, ATrapStrikesWithItsOwnStatusAndSkipsTheAttackersRates) {
  using game_tables::Passive;
  // Three rates, one of which should count. The attacker's 1.0 and the resistance to the
  // attacker's kind are there to be ignored, and the target's own 0.5 to remain.
  Setup({Passive(kAttackerPassives, 8, 2, 0.0f, 1.0f), Passive(kTargetPassives, 31, kAttackerId, 0.0f, -0.5f),
         Passive(kTargetPassives, 9, 0, 0.0f, 0.5f)});
  auto trap = battle_test::UnitInfo(0x21000901);
  trap.base[1] = 70.0f;
  auto record = Attack();
  SetByte(record, 42, 100);
  // Built by hand, since Damage() has no parameter for a trap. The attacker and the source are
  // still filled in, so the attack of 100 is on offer and the result proves it unused.
  logic::damage_request_t request;
  request.target_hp = 500.0;
  request.attacker = attacker_entry_.get();
  request.source = &source_;
  request.target = target_entry_.get();
  request.record = &record;
  request.trap = &trap;
  act::subject_t subject;
  request.subject = &subject;
  double amount = 0.0;
  bool standard = false;
  ASSERT_TRUE(logic::compute_damage(amount, standard, request));
  EXPECT_EQ(amount, 75.0) << "(70 - 20) x 1.5: the target's own rate alone";
  EXPECT_FALSE(subject.critical) << "a trap never strikes critically";
}

TEST_F(DamageTest, PassiveSeventyNineCountsWhileTheControllerCounterIsAboveZero) {
  using game_tables::Passive;
  // The attacker's values sit in the first float and the target's in the second. The attacker's
  // two entries are summed: 80 x (1 + 0.5 - 0.25) = 100.
  Setup({Passive(kAttackerPassives, 79, 0, 0.5f, 0.0f), Passive(kAttackerPassives, 79, 0, -0.25f, 0.0f),
         Passive(kTargetPassives, 79, 0, 0.0f, 0.25f)});
  const auto record = Attack();
  EXPECT_EQ(Damage(record, 500.0), 80.0) << "no controllers yet";
  EXPECT_FALSE(attacker_->ai) << "reading the counter makes no controller";
  attacker_->ai = std::make_shared<logic::ai_t>();
  attacker_->ai->sense_turns = 1;
  EXPECT_EQ(Damage(record, 500.0), 100.0) << "1 + 0.5 - 0.25";
  target_->ai = std::make_shared<logic::ai_t>();
  target_->ai->sense_turns = 2;
  EXPECT_EQ(Damage(record, 500.0), 120.0) << "and the target's 0.25";
  // With the attacker's counter at 0 the 100 now comes from the target alone, 80 x 1.25; it merely
  // happens to equal the earlier figure.
  attacker_->ai->sense_turns = 0;
  EXPECT_EQ(Damage(record, 500.0), 100.0);
}

TEST_F(DamageTest, ThePlayersWornGearNamesEachImmunityOfTheRace) {
  using game_tables::Passive;
  constexpr std::int32_t kPlayerRace = 0x0a;
  constexpr std::int32_t kCharm = 0x07000011;
  constexpr std::int32_t kLoose = 0x07000012;
  Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kCharm, 7), game_tables::Item(kLoose, 7)});
  Setup({Passive(kCharm, 67, kRace), Passive(kLoose, 67, kRace), Passive(kAttackerPassives, 67, kRace)});
  // The bag and variable 0 are global state, kept here and put back at the end. The checks in
  // between are EXPECTs, so a failed one still reaches the lines that restore them.
  const std::vector<velkor::data::item_t> saved_bag = velkor::data::bag().records();
  const std::int32_t saved_race = velkor::data::get_signed(0);
  velkor::data::set_ivalue(0, kPlayerRace);
  velkor::data::item_t charm, loose;
  charm.init(velkor::info::find_unitinf(kCharm), 2);
  // Worn means that the wearer equals the player's race in variable 0. The loose item keeps the
  // wearer that init() gave it.
  charm.wearer = kPlayerRace;
  loose.init(velkor::info::find_unitinf(kLoose), 2);
  velkor::data::bag().modify() = {charm, loose};

  const auto record = Attack();
  EXPECT_EQ(Damage(record, 50.0), 0.0);
  EXPECT_TRUE(target_entry_->pending_lines.empty()) << "only the player's attacks name the gear";
  // Type 0x0001 turns the attacker into the player. The damage was 0 before as well, so what
  // changes is the naming of the gear.
  attacker_->type = 0x0001;
  EXPECT_EQ(Damage(record, 50.0), 0.0);
  EXPECT_EQ(target_entry_->pending_lines.size(), 1u) << "the worn charm; the loose one is not worn";

  velkor::data::bag().modify() = saved_bag;
  velkor::data::set_ivalue(0, saved_race);
}

TEST_F(DamageTest, RollChanceDrawsOnlyBetweenTheBounds) {
  Setup({});
  SeedStreams(3);
  const std::uint32_t before = StreamWord(rule_stream_t::general);
  EXPECT_FALSE(logic::roll_chance(0.0));
  EXPECT_FALSE(logic::roll_chance(-1.0));
  EXPECT_TRUE(logic::roll_chance(1.0));
  EXPECT_EQ(StreamWord(rule_stream_t::general), before);
  const bool expected = Predict(rule_stream_t::general, 0.5, 1)[0];
  EXPECT_EQ(logic::roll_chance(0.5), expected);
  EXPECT_NE(StreamWord(rule_stream_t::general), before);
}

}  // namespace

namespace {

TEST_F(DamageTest, AnItemAttackTakesItsBaseFromTheItemAndAttacksWithTheItemsPassives) {
  constexpr std::int32_t kStone = 0x23000090;
  constexpr std::int32_t kCharm = 0x23000091;
  Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kStone, 9), game_tables::Item(kCharm, 9)});
  Setup({game_tables::Passive(kCharm, 67, kRace)});
  auto record = Attack();
  SetByte(record, 33, 0x20);  // item-based
  SetFloat(record, 52, 2.0f);
  SetFloat(record, 56, 30.0f);
  const auto lead = Effect(0x10000100 | 0x800000, 1);
  // For the stone the addend comes before the multiplier: (30 + 0) x 2 = 60, where adding it
  // afterwards would give 30. The charm has the same sum, but its own passive 67 names the
  // target's race and brings it to 0.
  for (const auto& [id, expected] : {std::pair{kStone, 60.0}, std::pair{kCharm, 0.0}}) {
    SCOPED_TRACE(id);
    velkor::data::item_t item;
    item.init(velkor::info::find_unitinf(id), 2);
    logic::passive_source_t source{nullptr, attacker_.get()};
    logic::damage_request_t request;
    request.target_hp = 50.0;
    request.attacker = attacker_entry_.get();
    request.source = &source;
    request.target = target_entry_.get();
    request.record = &record;
    request.lead = &lead;
    request.item = &item;
    double amount = -1.0;
    bool standard = false;
    ASSERT_TRUE(logic::compute_damage(amount, standard, request));
    EXPECT_EQ(amount, expected) << "(addend + the item's value 0) x multiplier, no defence with a lead";
    EXPECT_TRUE(standard);
    EXPECT_NE(source.table, nullptr) << "the item's own passive table";
  }
}

}  // namespace
