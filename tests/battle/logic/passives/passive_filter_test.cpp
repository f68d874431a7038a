// The passive filter of skill candidates (87 for everyone; 117, 162, 165 and 122 for bosses), its
// once-used memory for NPCs, the follow-up check, and both at work on the reaction skills.
#include "battle/logic/passives/passive_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "battle/logic/execution/use_reactions.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/random/xorshift.h"

namespace passive_filter_test {

using namespace velkor::battle;
using velkor::info::masterinf_t;
using velkor::info::passiveinf_t;
using velkor::info::skill_ref_t;

// Gives units passives, conditions and memory, runs filter_skill_candidates over the same three
// candidates and compares the skill ids that are left. An NPC's ai_t carries what the filter
// consults or changes: the skills used once, the rolls kept for the turn, the hit flags and the
// random generator. PlainUnit adds none of this, which shows the rules for other units. The last
// tests reach the filter through queue_reaction_skill instead. Reservations live outside the
// fixture, so they are cleared before and after each test.
constexpr std::int32_t kSkillA = 0x10000501;
constexpr std::int32_t kSkillB = 0x10000502;
constexpr std::int32_t kCondition = 0x24000040;
constexpr std::int32_t kEnemy = 0x0100;
constexpr std::int32_t kBoss = 0x0300;
// An ordering comparison with NaN is false, so a band left at this default contains no ratio.
constexpr float kNoReal = std::numeric_limits<float>::quiet_NaN();

// A unit that is no NPC: its passives and conditions set by the test.
class PlainUnit : public unit::unit_t {
 public:
  using unit_t::unit_t;
  std::int32_t get_level() const override { return 1; }
  std::int32_t get_stored_level() const override { return 1; }
  std::int32_t get_peak_level() const override { return 1; }
  std::int32_t get_level_cap() const override { return 1; }
  velkor::info::level_result_t set_level(std::int32_t) override { return {}; }
  velkor::info::level_result_t add_exp(std::int32_t) override { return {}; }
  void normalize_exp(std::int32_t) override {}
  double get_raw_hp() const override { return 50.0; }
  bool set_hp(double, bool, double) override { return true; }
  bool add_hp(double, bool) override { return true; }
  unit::vision_t get_vision() const override { return {}; }
  unit::status_t compute_equipment_bonus(const unit::status_t&) const override { return {}; }
  void apply_equipment_bonus(unit::status_t&, const unit::status_t&) const override {}
  velkor::data::shared_passive_table_t get_passive_table() const override { return table; }
  velkor::data::condition_map_t* get_conditions_mut() override { return &conditions; }
  const velkor::data::condition_map_t* get_conditions() const override { return &conditions; }

  velkor::data::shared_passive_table_t table = std::make_shared<velkor::data::passive_table_t>();
  velkor::data::condition_map_t conditions;
};

// Filled by position, and whatever is left off keeps its default: {kSkillA} sets p1 alone, leaving
// the other integers 0 and both reals NaN.
struct Params {
  std::int32_t p1 = 0;
  std::int32_t p2 = 0;
  std::int32_t p3 = 0;
  std::int32_t p4 = 0;
  float r1 = kNoReal;
  float r2 = kNoReal;
};

class PassiveFilterTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Start();
    velkor::data::reserves().records.clear();
  }
  void TearDown() override {
    velkor::data::reserves().records.clear();
    rules_test::RulesTest::TearDown();
  }

  // Appends one passive of the given kind, with its parameters, to the unit's table. The table
  // keeps a pointer to the record, so the record lives in passives_, a deque whose elements stay
  // put as more are added.
  template <class Unit>
  void Give(Unit& unit, std::int32_t kind, const Params& p) {
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind, p.p1));
    const std::int32_t ints[3] = {p.p2, p.p3, p.p4};
    // The parameters after p1 are written by byte offset: p2, p3 and p4 at 20, 24 and 28, then r1
    // at 32 and r2 at 36. The offsets must match the layout of passiveinf_t; a moved field would
    // be filled wrongly without a compile error.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, ints, sizeof ints);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 32, &p.r1, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 36, &p.r2, 4);
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // Puts an entry straight into the unit's condition map instead of calling add_condition, which
  // would need a condition record to be passed in.
  template <class Unit>
  static void AddCondition(Unit& unit, std::int32_t id) {
    velkor::data::condition_entry_t entry;
    entry.condition_id = id;
    unit.conditions.emplace(velkor::info::passive{0}, entry);
  }
  std::shared_ptr<PlainUnit> PlacePlain() {
    system_t& system = *current_system();
    const velkor::info::unitinf_t& info = infos_.emplace_back(battle_test::UnitInfo(0x21000101));
    velkor::battle::unit::object_args_t args;
    args.owner = &system;
    args.serial = unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = {2, 2};
    auto unit = std::make_shared<PlainUnit>(args);
    unit->type = kEnemy;
    unit->area = {2, 2, 3, 3};
    system.units[unit->serial] = unit;
    return unit;
  }
  // Candidates A, B and one without an entry.
  std::vector<skill_ref_t> Candidates() {
    return {skill_ref_t{&entries_[0], 0, true}, skill_ref_t{&entries_[1], 0, true},
            skill_ref_t{nullptr, 0, true}};
  }
  static std::vector<std::int32_t> Ids(const std::vector<skill_ref_t>& candidates) {
    std::vector<std::int32_t> ids;
    for (const skill_ref_t& candidate : candidates) ids.push_back(logic::candidate_skill_id(candidate));
    return ids;
  }

  masterinf_t::entry_t entries_[2] = {{kSkillA, 0, 0, 50.0f}, {kSkillB, 0, 0, 50.0f}};
  std::deque<passiveinf_t> passives_;
};

// Passive 87 takes a condition, a skill, p3 and p4. With p3 at 1 the rule holds while the unit has
// the condition, with 0 while it lacks it. With p4 at 1 the skill goes at once; with 0 an NPC
// loses it only after using it.
TEST_F(PassiveFilterTest, Passive87ExcludesByConditionOutrightOrOnceUsed) {
  struct Case {
    const char* name;
    bool npc;
    bool has_condition;
    std::int32_t p3;
    std::int32_t p4;
    bool used;
    std::vector<std::int32_t> kept;
  };
  const std::vector<Case> cases = {
      {"with the condition, outright", true, true, 1, 1, false, {kSkillB, 0}},
      {"lacking the condition it asks for", true, false, 1, 1, false, {kSkillA, kSkillB, 0}},
      {"lacking it, when that is the rule", true, false, 0, 1, false, {kSkillB, 0}},
      {"once used: an NPC keeps an unused skill", true, true, 1, 0, false, {kSkillA, kSkillB, 0}},
      {"once used: an NPC loses a used skill", true, true, 1, 0, true, {kSkillB, 0}},
      {"once used: any other unit loses it outright", false, true, 1, 0, false, {kSkillB, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<skill_ref_t> candidates = Candidates();
    if (c.npc) {
      auto unit = Place({1, 1}, kEnemy);
      Give(*unit, 87, {kCondition, kSkillA, c.p3, c.p4});
      if (c.has_condition) AddCondition(*unit, kCondition);
      if (c.used) unit->get_ai()->used_once_skills.insert(kSkillA);
      logic::filter_skill_candidates(*unit, candidates);
      EXPECT_TRUE(unit->get_ai()->once_only_tracked);
    } else {
      auto unit = PlacePlain();
      Give(*unit, 87, {kCondition, kSkillA, c.p3, c.p4});
      if (c.has_condition) AddCondition(*unit, kCondition);
      logic::filter_skill_candidates(*unit, candidates);
    }
    EXPECT_EQ(Ids(candidates), c.kept);
  }
}

TEST_F(PassiveFilterTest, WithoutPassivesNothingChangesAndAMissingEntryCountsAsSkillZero) {
  auto unit = Place({1, 1}, kBoss);
  std::vector<skill_ref_t> candidates = Candidates();
  logic::filter_skill_candidates(*unit, candidates);
  EXPECT_EQ(Ids(candidates), (std::vector<std::int32_t>{kSkillA, kSkillB, 0}));

  // The rule names skill 0 and holds while the condition is missing, as it is here, so the
  // candidate without an entry goes.
  Give(*unit, 87, {kCondition, 0, 0, 1});
  logic::filter_skill_candidates(*unit, candidates);
  EXPECT_EQ(Ids(candidates), (std::vector<std::int32_t>{kSkillA, kSkillB}));
}

TEST_F(PassiveFilterTest, BossPassivesExcludeByHpReservationAndConditionAndOnlyForBosses) {
  struct Case {
    const char* name;
    std::int32_t kind;
    Params params;
    bool reserved;
    bool has_condition;
    bool excluded;
  };
  // HP 25 of 50: the ratio is 0.5.
  const std::vector<Case> cases = {
      {"ratio on the lower bound is outside", 117, {kSkillA, 0, 0, 0, 0.5f, 1.0f}, false, false, true},
      {"ratio on the upper bound is inside", 117, {kSkillA, 0, 0, 0, 0.2f, 0.5f}, false, false, false},
      {"ratio below the band", 117, {kSkillA, 0, 0, 0, 0.6f, 1.0f}, false, false, true},
      {"a band of NaN never holds", 117, {kSkillA}, false, false, true},
      {"only while reserved, reserved", 162, {kSkillA, 7, 1}, true, false, false},
      {"only while reserved, none", 162, {kSkillA, 7, 1}, false, false, true},
      {"only while none, reserved", 162, {kSkillA, 7, 0}, true, false, true},
      {"only with the condition, has it", 165, {kSkillA, kCondition, 1}, false, true, false},
      {"only with the condition, lacks it", 165, {kSkillA, kCondition, 1}, false, false, true},
      {"only without it, has it", 165, {kSkillA, kCondition, 0}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reserved)
      velkor::data::reserves().records.emplace(2, std::make_unique<velkor::data::reserve_t<2>>(99, 7, 3, 5));
    for (std::int32_t type : {kBoss, kEnemy}) {
      auto unit = Place({1, 1}, type);
      unit->raw_hp = 25.0;
      // The band cases rely on a ratio of exactly 0.5, so a fixture with another maximum stops the
      // test here.
      ASSERT_EQ(unit->get_max_hp(), 50.0);
      Give(*unit, c.kind, c.params);
      if (c.has_condition) AddCondition(*unit, kCondition);
      std::vector<skill_ref_t> candidates = Candidates();
      logic::filter_skill_candidates(*unit, candidates);
      // Only kSkillA is named by the rules and it comes first, so looking at the front is enough;
      // the other two candidates remain, so the list is not empty.
      const bool excluded = Ids(candidates).front() != kSkillA;
      EXPECT_EQ(excluded, c.excluded && type == kBoss) << "type " << type;
    }
    velkor::data::reserves().records.clear();
  }
}

// Passive 122 excludes the skill at once while no watched hit flag is set. p3 at 1 narrows the
// watch to bit 0, so flags of 0x002 count as clear. Once a watched flag is set, r1 is the chance:
// 0 or less keeps the skill, 1 excludes it. On the player side 0x0FF counts as clear and 0x100 as
// a hit.
TEST_F(PassiveFilterTest, Passive122AppliesDirectlyWhileTheWatchedHitsAreClear) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::uint32_t hit_flags;
    std::int32_t p3;
    float r1;
    bool excluded;
  };
  const std::vector<Case> cases = {
      {"no hits", kBoss, 0x000, 0, 0.0f, true},
      {"a hit, no chance", kBoss, 0x001, 0, 0.0f, false},
      {"a hit, a negative chance", kBoss, 0x004, 0, -1.0f, false},
      {"bit 0 only: another bit", kBoss, 0x002, 1, 0.0f, true},
      {"bit 0 only: bit 0", kBoss, 0x001, 1, 0.0f, false},
      {"a hit, a certain chance", kBoss, 0x001, 1, 1.0f, true},
      {"player side: only the second byte counts", kBoss | 0x02, 0x0FF, 0, 0.0f, true},
      {"player side: a hit in the second byte", kBoss | 0x02, 0x100, 0, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto unit = Place({1, 1}, c.type);
    logic::ai_t& ai = *unit->get_ai();
    ai.hit_flags = c.hit_flags;
    // p2 at 1 makes the exclusion immediate; at 0, as in the next test, it waits until the skill
    // has been used.
    Give(*unit, 122, {kSkillA, 1, c.p3, 0, c.r1});
    const std::uint64_t state = ai.skill_rng.state();
    std::vector<skill_ref_t> candidates = Candidates();
    logic::filter_skill_candidates(*unit, candidates);
    EXPECT_EQ(Ids(candidates).front() != kSkillA, c.excluded);
    EXPECT_EQ(ai.skill_rng.state(), state) << "no draw for a direct or a certain case";
    // A certain chance leaves a kept result for the turn although nothing was drawn; the direct
    // exclusion and a chance of 0 or less leave none.
    EXPECT_EQ(ai.turn_pairs.count(kSkillA), c.r1 >= 1.0f ? 1u : 0u);
  }
}

TEST_F(PassiveFilterTest, APassive122RollIsMadeOncePerSkillAndKeptForTheTurn) {
  for (std::uint64_t seed : {0x0123456789abcdefull, 0x0139408DCBBF7A44ull, 0xfeedfacecafebeefull}) {
    SCOPED_TRACE(seed);
    auto unit = Place({1, 1}, kBoss);
    logic::ai_t& ai = *unit->get_ai();
    ai.hit_flags = 0x01;
    ai.skill_rng.set_state(seed);
    Give(*unit, 122, {kSkillA, 0, 0, 0, 0.5f});
    // A second generator with the same seed foretells the draw: the roll succeeds when 0.5 is
    // above it. The test therefore holds for either outcome, and equal states afterwards mean that
    // one number was drawn.
    velkor::Xorshift::xorshift_t<64> expected(seed);
    const bool rolled = 0.5 > expected.canonical_real();

    std::vector<skill_ref_t> candidates = Candidates();
    logic::filter_skill_candidates(*unit, candidates);
    EXPECT_EQ(ai.skill_rng.state(), expected.state()) << "one uniform double";
    ASSERT_EQ(ai.turn_pairs.count(kSkillA), 1u);
    EXPECT_EQ(ai.turn_pairs[kSkillA], rolled ? 1 : 0);
    // p2 = 0 excludes once used: the skill goes only after it was used.
    EXPECT_EQ(Ids(candidates).front(), kSkillA);
    ai.used_once_skills.insert(kSkillA);
    // Run twice with full lists: the kept roll decides both times, so the state stays one draw
    // past the seed.
    for (int run = 0; run < 2; ++run) {
      candidates = Candidates();
      logic::filter_skill_candidates(*unit, candidates);
      EXPECT_EQ(Ids(candidates).front() != kSkillA, rolled);
      EXPECT_EQ(ai.skill_rng.state(), expected.state()) << "the kept result is reused";
    }
  }
  // A result kept from earlier in the turn decides without a draw.
  auto unit = Place({2, 1}, kBoss);
  logic::ai_t& ai = *unit->get_ai();
  ai.hit_flags = 0x01;
  // The kept 1 decides, although a fresh roll against 0.01 would nearly always fail; p2 at 1 then
  // excludes the skill without its having been used.
  ai.turn_pairs[kSkillA] = 1;
  Give(*unit, 122, {kSkillA, 1, 0, 0, 0.01f});
  const std::uint64_t state = ai.skill_rng.state();
  std::vector<skill_ref_t> candidates = Candidates();
  logic::filter_skill_candidates(*unit, candidates);
  EXPECT_EQ(Ids(candidates).front(), kSkillB);
  EXPECT_EQ(ai.skill_rng.state(), state);
}

TEST_F(PassiveFilterTest, TheFollowUpCheckReadsTheNpcsOnceOnlyMemory) {
  struct Case {
    std::int32_t requirement;
    bool used;
    bool npc_allowed;
  };
  // A requirement of 0 allows either way, above 0 needs the skill to have been used, and below 0
  // needs it unused.
  for (const Case& c : {Case{0, false, true}, Case{0, true, true}, Case{1, true, true}, Case{1, false, false},
                        Case{-1, false, true}, Case{-1, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.requirement << " used " << c.used);
    auto npc = Place({1, 1}, kEnemy);
    if (c.used) npc->get_ai()->used_once_skills.insert(kSkillA);
    EXPECT_EQ(logic::follow_up_allowed(*npc, kSkillA, c.requirement), c.npc_allowed);
    EXPECT_EQ(npc->get_ai()->once_only_tracked, c.requirement != 0);
    EXPECT_TRUE(logic::follow_up_allowed(*PlacePlain(), kSkillA, c.requirement));
  }
}

class ReactionSkillFilterTest : public PassiveFilterTest {
 protected:
  void SetUp() override {
    // Calls the SetUp of RulesTest, not that of PassiveFilterTest, because the latter starts the
    // battle and the skill table has to be written first.
    rules_test::RulesTest::SetUp();
    Write<velkor::info::skillinf_t>(
        "btSkill", {rules_test::Effect(kSkillA, 2, 0, 0x10), rules_test::Effect(kSkillB, 2, 0, 0x10)});
    Start();
    velkor::data::reserves().records.clear();
    // A fixed start for the reaction stream. It must not be zero, since an xorshift state of zero
    // never changes and a step could not be seen.
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(),
                                   velkor::data::rule_stream_t::reaction) = 0x2545f491u;
    user_ = Place({0, 0}, 0x0001);
    target_ = Place({1, 0}, kBoss);
  }
  void TearDown() override {
    current_system()->reactions.clear();
    PassiveFilterTest::TearDown();
  }
  const velkor::info::passiveinf_t* Queue() {
    return logic::queue_reaction_skill(*current_system(), user_, target_);
  }

  std::shared_ptr<battle_test::TestUnit> user_;
  std::shared_ptr<battle_test::TestUnit> target_;
};

TEST_F(ReactionSkillFilterTest, AnExcludedReactionSkillIsNeverQueuedAndTheStreamStillMovesOneStep) {
  Give(*target_, 140, {kSkillA, 0, 0, 0, 1.0f});
  // p3 at 0 makes the rule hold while the condition is missing, and p4 at 1 excludes at once, so
  // kSkillA does not get through.
  Give(*target_, 87, {kCondition, kSkillA, 0, 1});
  const std::uint32_t before = StreamWord(velkor::data::rule_stream_t::reaction);
  EXPECT_EQ(Queue(), nullptr);
  EXPECT_TRUE(current_system()->reactions.empty());
  xorshift32_t one_step(before);
  one_step.next();
  EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::reaction), one_step.state());

  // A second entry that passes is queued instead.
  Give(*target_, 140, {kSkillB, 0, 0, 0, 1.0f});
  const velkor::info::passiveinf_t* queued = Queue();
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->value_id, kSkillB);
}

TEST_F(ReactionSkillFilterTest, ARequirementOnTheMemorySkipsTheEntry) {
  // p2 > 0: only once used; the NPC has not used it.
  Give(*target_, 140, {kSkillA, 1, 0, 0, 1.0f});
  EXPECT_EQ(Queue(), nullptr);
  EXPECT_TRUE(target_->get_ai()->once_only_tracked);
  target_->get_ai()->used_once_skills.insert(kSkillA);
  EXPECT_NE(Queue(), nullptr);
}

}  // namespace passive_filter_test
