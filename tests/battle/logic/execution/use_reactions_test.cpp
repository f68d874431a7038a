// The answers a use queues per target: a counter before any reaction skill, the reaction-skill
// rolls on a private generator, no answers to item uses or from pushed targets, and the
// attacker cells an NPC remembers.
#include "battle/logic/execution/use_reactions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/context/use_context.h"
#include "data/items/item_record.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/random/xorshift.h"

namespace use_reactions_test {

using namespace velkor::battle;
using velkor::data::rule_stream_t;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// Five ids written to btSkill in SetUp. The last Effect argument gives a reaction skill its
// direction: 0x20 sends the answer to the attacker, 0x10 keeps it on the reactor, and kNeither
// carries neither, so it can never be queued.
constexpr std::int32_t kAtAttacker = 0x10000401;
constexpr std::int32_t kOnSelf = 0x10000402;
constexpr std::int32_t kNeither = 0x10000403;
constexpr std::int32_t kAssistA = 0x10000404;
constexpr std::int32_t kAssistB = 0x10000405;
constexpr std::int32_t kPlayerRace = 0x21000140;

class UseReactionsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<skillinf_t>("btSkill",
                      {rules_test::Effect(kAtAttacker, 2, 0, 0x20), rules_test::Effect(kOnSelf, 2, 0, 0x10),
                       rules_test::Effect(kNeither, 2), Assist(kAssistA), Assist(kAssistB)});
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    world_ = &Start();
    SeedStreams(0x1234567u);
    // The reaction word is set after SeedStreams, so this value is the one in force when a test
    // starts.
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::reaction) =
        0x9e3779b9u;
    user_ = Place({0, 0}, 0x0001);
    target_ = Place({1, 0}, 0x0300);
  }
  void TearDown() override {
    // Queued entries hold raw skill pointers and weak links to units, so the queue is emptied
    // before the base fixture goes down.
    world_->reactions.clear();
    rules_test::RulesTest::TearDown();
  }
  // A passive entry of the kind with its skill id and the chance of the first column.
  void Give(battle_test::TestUnit& unit, std::int32_t kind, std::int32_t skill, float chance) {
    // The unit's table keeps a pointer to the record. passives_ is a deque because emplace_back
    // leaves earlier elements where they are; a growing vector would move them and leave dangling
    // pointers in the tables.
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind, skill, chance));
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  static skillinf_t Assist(std::int32_t id) {
    skillinf_t record = rules_test::Effect(id, 2);
    // An assist skill differs from a plain effect of kind 2 only in this attack id.
    record.attack_id = static_cast<std::int32_t>(0x22ffffffu);
    return record;
  }
  // A passive-126 entry: its 16-bit value and up to three assist skills.
  void GiveAssists(battle_test::TestUnit& unit, std::int16_t value, std::vector<std::int32_t> skills) {
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, 126, value));
    // The resize makes the list exactly three ids long, filling free places with 0x80000000, so
    // the copy of 12 bytes into offset 20 never reads past the vector. A fourth id would be cut
    // off.
    skills.resize(3, static_cast<std::int32_t>(0x80000000u));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, skills.data(), 12);
    unit.table->append(velkor::data::passive_kind(126),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // Passes skill_ in both skill places and marks the user as active (the last true).
  // reaction_skills is only a request: the context can still refuse it.
  logic::reaction_use_t Use(const logic::use_context_t& context, bool reaction_skills = true) {
    return logic::make_reaction_use(user_, skill_, skill_, context, reaction_skills, true);
  }
  // Gives the state an xorshift32 generator reaches from the word after a single draw, for
  // comparison with the stream.
  static std::uint32_t OneStep(std::uint32_t word) {
    xorshift32_t generator(word);
    generator.next();
    return generator.state();
  }

  skillinf_t skill_ = rules_test::Effect(0x10000400, 2, 0, 0x02);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  system_t* world_ = nullptr;
  std::shared_ptr<battle_test::TestUnit> user_;
  std::shared_ptr<battle_test::TestUnit> target_;
  std::deque<passiveinf_t> passives_;
};

// Both passives have a chance of 1, so either could answer alone. That only the counter is queued
// shows that kind 90 is settled first and that its success skips kind 140.
TEST_F(UseReactionsTest, ACertainCounterIsQueuedWithoutARollAndEndsTheTargetsAnswers) {
  Give(*target_, 90, 0, 1.0f);
  Give(*target_, 140, kOnSelf, 1.0f);
  logic::reaction_use_t use = Use(context_);
  // Read after the use is built, so the comparison below covers the queueing call alone.
  const std::uint32_t before = StreamWord(rule_stream_t::reaction);
  const logic::target_reactions_t result = logic::queue_target_reactions(*world_, use, target_, false, 1);
  EXPECT_TRUE(result.countered);
  EXPECT_FALSE(result.reaction_skill);
  EXPECT_EQ(result.assists, 0);
  EXPECT_EQ(StreamWord(rule_stream_t::reaction), before) << "a chance of 1 draws nothing";
  ASSERT_EQ(world_->reactions.size(), 1u);
  const system_t::reaction_t& counter = world_->reactions.front();
  EXPECT_EQ(counter.reactor.lock(), target_);
  EXPECT_EQ(counter.target.lock(), user_);
  EXPECT_EQ(counter.skill, nullptr) << "a counter is the standard attack";
  EXPECT_EQ(counter.extra, 0);
}

// The target holds a certain counter and a certain reaction skill throughout, so an empty queue
// can only come from the refusals tested here.
TEST_F(UseReactionsTest, ItemUsesPresetsAndPushedTargetsRaiseNothing) {
  Give(*target_, 90, 0, 1.0f);
  Give(*target_, 140, kOnSelf, 1.0f);
  logic::use_context_t item_use{&skill_, 0, {}, 0};
  // A default item is enough: with item_copy set, the use raises no answers, and the same holds
  // for a set floor_object_record.
  item_use.item_copy = std::make_shared<velkor::data::item_t>();
  logic::use_context_t trap_use{&skill_, 0, {}, 0};
  const auto trap = battle_test::UnitInfo(0x21000901);
  trap_use.floor_object_record = &trap;
  EXPECT_FALSE(logic::use_allows_reactions(item_use));
  EXPECT_FALSE(logic::use_allows_reactions(trap_use));
  for (const logic::use_context_t* context : {&item_use, &trap_use}) {
    logic::reaction_use_t use = Use(*context);
    // Use asked for reaction skills with its default true, so the false here was decided from the
    // context while the use was built.
    EXPECT_FALSE(use.reaction_skills_allowed);
    logic::queue_target_reactions(*world_, use, target_, false, 1);
  }
  logic::reaction_use_t use = Use(context_);
  // The fourth argument marks the target as pushed. The same kind of use with false there queues a
  // counter in the first test.
  logic::queue_target_reactions(*world_, use, target_, true, 1);
  EXPECT_TRUE(world_->reactions.empty());
  // A friend of the user never answers either.
  auto friend_unit = Place({0, 1}, 0x0002);
  // The certain counter rules out a missed roll as the reason for the silence.
  Give(*friend_unit, 90, 0, 1.0f);
  logic::queue_target_reactions(*world_, use, friend_unit, false, 1);
  EXPECT_TRUE(world_->reactions.empty());
}

TEST_F(UseReactionsTest, AHandledTargetMovedByTheUseDoesNotAnswer) {
  Give(*target_, 90, 0, 1.0f);
  logic::target_entry_t entry(target_);
  act::action_t act;
  // The record takes the target's area as it is now, before the move. Queueing later compares this
  // copy with the live area, so it has to be made first.
  const act::subject_t& record = logic::target_record_for(act, *target_);
  EXPECT_EQ(record.side_word, target_->type) << "the record keeps the target's side";
  target_->area = {2, 0, 3, 1};
  logic::reaction_use_t use = Use(context_);
  logic::queue_target_reactions(*world_, use, record, entry);
  EXPECT_TRUE(world_->reactions.empty());
  // Putting the area back makes the same use, record and entry produce the counter, so the
  // mismatch of areas was the only thing holding it back.
  target_->area = record.area;
  EXPECT_TRUE(logic::queue_target_reactions(*world_, use, record, entry).countered);
  EXPECT_EQ(world_->reactions.size(), 1u);
}

TEST_F(UseReactionsTest, AReactionEntryWithAMessageLeavesTheConditionChangePending) {
  Give(*target_, 140, kOnSelf, 1.0f);
  const std::int32_t message = 1;
  // The message is written at offset 24 of the record after Give. This still reaches the unit,
  // because its table points at the record in passives_.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passives_.back()) + 24, &message, sizeof message);
  logic::target_entry_t entry(target_);
  // In this overload the value that permits reaction skills comes from the entry rather than from
  // an argument; with 0 no reaction skill is rolled.
  entry.reaction_value = 1;
  act::action_t act;
  const act::subject_t& record = logic::target_record_for(act, *target_);
  logic::reaction_use_t use = Use(context_);
  EXPECT_TRUE(logic::queue_target_reactions(*world_, use, record, entry).reaction_skill);
  EXPECT_EQ(entry.condition_log_pending, 1);
}

// The battle stream only advances once per target, whether there are 1, 3 or 6 entries to shuffle
// and roll. The other draws come from a private generator, so adding a passive does not shift
// later results in the stream.
TEST_F(UseReactionsTest, ReactionSkillRollsMoveTheBattleStreamExactlyOneStep) {
  for (int entries : {1, 3, 6}) {
    SCOPED_TRACE(entries);
    auto target = Place({2, 0}, 0x0300);
    for (int i = 0; i < entries; ++i) Give(*target, 140, i % 2 == 0 ? kAtAttacker : kOnSelf, 0.5f);
    // None of the seeds is 0, a state that an xorshift generator can never leave.
    for (std::uint32_t seed : {1u, 0x80000001u, 0xdeadbeefu}) {
      velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::reaction) =
          seed;
      logic::reaction_use_t use = Use(context_);
      logic::queue_target_reactions(*world_, use, target, false, 1);
      EXPECT_EQ(StreamWord(rule_stream_t::reaction), OneStep(seed));
    }
    // The target is removed so the next round can place a fresh one, with its own number of
    // entries, on the same cell.
    world_->units.erase(target->serial);
  }
}

// The three entries are all certain, but kNeither has no direction and 0x10000499 was never
// written to btSkill. Only kOnSelf can be queued, so the result holds for every shuffle order.
TEST_F(UseReactionsTest, TheFirstShuffledCandidateWithADirectionIsQueued) {
  Give(*target_, 140, kNeither, 1.0f);
  Give(*target_, 140, 0x10000499, 1.0f);  // names no skill
  Give(*target_, 140, kOnSelf, 1.0f);
  logic::reaction_use_t use = Use(context_);
  const logic::target_reactions_t result = logic::queue_target_reactions(*world_, use, target_, false, 1);
  EXPECT_TRUE(result.reaction_skill);
  ASSERT_EQ(world_->reactions.size(), 1u);
  EXPECT_EQ(world_->reactions.front().reactor.lock(), target_);
  // Reactor and target are the same unit, since bit 0x10 aims the skill at the one who reacts.
  EXPECT_EQ(world_->reactions.front().target.lock(), target_);
  ASSERT_NE(world_->reactions.front().skill, nullptr);
  EXPECT_EQ(world_->reactions.front().skill->id, kOnSelf);
  EXPECT_EQ(world_->reactions.front().extra, logic::kReactionSkillExtra);

  // Aimed at the attacker across the sides.
  world_->reactions.clear();
  // This target's only entry has bit 0x20, so the queued answer must point back at user_.
  auto other = Place({2, 0}, 0x0300);
  Give(*other, 140, kAtAttacker, 1.0f);
  logic::queue_target_reactions(*world_, use, other, false, 1);
  ASSERT_EQ(world_->reactions.size(), 1u);
  EXPECT_EQ(world_->reactions.front().target.lock(), user_);
}

TEST_F(UseReactionsTest, ReactionSkillsNeedTheKeyBitTheValueAndTheContextByte) {
  struct Case {
    std::int32_t type;
    std::int32_t value;
    bool byte;
  };
  // Each case breaks one condition and keeps the other two: type 0x0100 lacks the 0x0200 bit that
  // 0x0300 has, then the value is 0, then the use is built without permission.
  for (const Case& c : {Case{0x0100, 1, true}, Case{0x0300, 0, true}, Case{0x0300, 1, false}}) {
    SCOPED_TRACE(c.type);
    auto target = Place({2, 0}, c.type);
    Give(*target, 140, kOnSelf, 1.0f);
    logic::reaction_use_t use = Use(context_, c.byte);
    const std::uint32_t before = StreamWord(rule_stream_t::reaction);
    logic::queue_target_reactions(*world_, use, target, false, c.value);
    EXPECT_TRUE(world_->reactions.empty());
    // The unchanged word shows that the conditions are checked before the stream takes its step,
    // so a barred target costs no draw.
    EXPECT_EQ(StreamWord(rule_stream_t::reaction), before);
    world_->units.erase(target->serial);
  }
}

TEST_F(UseReactionsTest, AnNpcRemembersTheLastFourAttackerCells) {
  skillinf_t reflectable = rules_test::Effect(0x10000400, 2, 0, 0x20);
  // Reaction skills are off and the value passed below is 0, yet the cells are still remembered:
  // the memory does not depend on the answers. The skill carries 0x20 here, unlike skill_.
  logic::reaction_use_t use =
      logic::make_reaction_use(user_, reflectable, reflectable, context_, false, true);
  // The area's far edges are exclusive, so {0, 0, 2, 2} covers the four cells from (0,0) to (1,1).
  user_->area = {0, 0, 2, 2};
  logic::queue_target_reactions(*world_, use, target_, false, 0);
  const auto cell = [](grid_point_t p) { return static_cast<logic::cell_t>(to_grid_no(p)); };
  // Cells are pushed to the front in the order (0,0), (1,0), (0,1), (1,1), so the last one visited
  // stands first.
  const std::deque<logic::cell_t> four{cell({1, 1}), cell({0, 1}), cell({1, 0}), cell({0, 0})};
  EXPECT_EQ(target_->get_ai()->attacker_cells, four);
  // 7 goes in front, then 8 before it. The memory holds four cells, so the two oldest, (1,0) and
  // (0,0), drop off the back.
  logic::remember_attacker_cells(*target_->get_ai(), {7, 8});
  EXPECT_EQ(target_->get_ai()->attacker_cells,
            (std::deque<logic::cell_t>{8, 7, cell({1, 1}), cell({0, 1})}));
  // An inactive user leaves no memory.
  auto other = Place({3, 3}, 0x0300);
  logic::reaction_use_t idle =
      logic::make_reaction_use(user_, reflectable, reflectable, context_, false, false);
  logic::queue_target_reactions(*world_, idle, other, false, 0);
  EXPECT_TRUE(other->get_ai()->attacker_cells.empty());
}

// The same object is filled twice, so whatever the first use collected must not leak into the
// second.
TEST_F(UseReactionsTest, AReactionUseFilledAgainCollectsTheCellsOfTheNewUse) {
  skillinf_t reflectable = rules_test::Effect(0x10000400, 2, 0, 0x20);
  logic::reaction_use_t use;
  user_->area = {0, 0, 2, 2};
  logic::make_reaction_use_into(use, user_, reflectable, reflectable, context_, false, true);
  logic::queue_target_reactions(*world_, use, target_, false, 0);
  // The cells are gathered while a target is being queued, not while the use is filled: after the
  // next fill the list is empty and cells_collected is false.
  ASSERT_EQ(use.attacker_cells.size(), 4u);

  user_->area = {5, 5, 6, 6};
  logic::make_reaction_use_into(use, user_, reflectable, reflectable, context_, false, true);
  EXPECT_FALSE(use.cells_collected);
  EXPECT_TRUE(use.attacker_cells.empty());
  EXPECT_GE(use.attacker_cells.capacity(), 4u) << "the list keeps its room";
  logic::queue_target_reactions(*world_, use, target_, false, 0);
  const auto cell = static_cast<logic::cell_t>(to_grid_no({5, 5}));
  // Area {5, 5, 6, 6} is a single cell. Had the old list survived, it would hold five entries
  // here.
  EXPECT_EQ(use.attacker_cells, std::vector<logic::cell_t>{cell});
  EXPECT_EQ(target_->get_ai()->attacker_cells.front(), cell);
}

TEST_F(UseReactionsTest, AnAssistCallIsRecordedOncePerTurnUnlessAcrossTheSides) {
  logic::reaction_use_t use = Use(context_);
  // The turn count serves as the stamp of the call, which is how a second call in the same turn is
  // recognised.
  world_->turn.turn_count = 7;
  logic::queue_target_reactions(*world_, use, target_, false, 0);
  EXPECT_EQ(world_->last_assist_call.stamp, 7u);
  EXPECT_EQ(world_->last_assist_call.serial, user_->serial);
  // Same turn, same side: the call stays the first user's.
  auto ally = Place({4, 0}, 0x0002);
  auto foe_of_ally = Place({5, 0}, 0x0002);
  // The stamp is already 7 and the ally stands on the first user's side, so this use leaves the
  // recorded serial alone.
  logic::reaction_use_t ally_use = logic::make_reaction_use(ally, skill_, skill_, context_, true, true);
  logic::queue_target_reactions(*world_, ally_use, foe_of_ally, false, 0);
  EXPECT_EQ(world_->last_assist_call.serial, user_->serial);
  // An NPC user keeps the call as its own.
  auto npc_user = Place({4, 3}, 0x0100);
  // Type 0x0100 is on the other side, so its call replaces the recorded one although the turn is
  // still 7. The NPC's own AI state keeps a copy of serial and stamp.
  logic::reaction_use_t npc_use = logic::make_reaction_use(npc_user, skill_, skill_, context_, true, true);
  logic::queue_target_reactions(*world_, npc_use, user_, false, 0);
  EXPECT_EQ(world_->last_assist_call.serial, npc_user->serial);
  EXPECT_EQ(npc_user->get_ai()->assist_serial, npc_user->serial);
  EXPECT_EQ(npc_user->get_ai()->assist_stamp, 7u);
}

TEST_F(UseReactionsTest, AssistantsInTheRoomWithinReachPickOneSkillFromTheirOwnGenerator) {
  // The fixture's pair is removed so that only the units placed below take part in the search for
  // assistants.
  world_->units.erase(user_->serial);
  world_->units.erase(target_->serial);
  auto player = AddPlayer(kPlayerRace, {0, 0}, 30.0);
  auto attacker = Place({1, 0}, 0x0100);
  auto near = Place({3, 1}, 0x0100);
  // The two entries name B, A and A, yet the choice is between two skills, so the repeated A does
  // not count twice.
  GiveAssists(*near, 4, {kAssistB, kAssistA});
  GiveAssists(*near, 2, {kAssistA});
  // far and hurt both have an assist entry and still are not called, far for its distance and hurt
  // with raw_hp down to 10, while plain has no entry at all. That leaves near as the single
  // assistant.
  auto far = Place({5, 3}, 0x0100);
  GiveAssists(*far, 1, {kAssistA});
  auto hurt = Place({2, 2}, 0x0100);
  hurt->raw_hp = 10.0;
  GiveAssists(*hurt, 1, {kAssistA});
  auto plain = Place({2, 1}, 0x0100);

  // A copy made before the call predicts the pick without moving the unit's own generator.
  velkor::Xorshift::xorshift_t<64> expected_generator = near->generator();
  const std::uint32_t draw = expected_generator.next();
  // An even draw takes A and an odd one B: a draw of 6 gives kAssistA, a draw of 7 gives kAssistB.
  const std::int32_t expected_skill = draw % 2 == 0 ? kAssistA : kAssistB;

  logic::reaction_use_t use = logic::make_reaction_use(attacker, skill_, skill_, context_, true, true);
  const logic::target_reactions_t result = logic::queue_target_reactions(*world_, use, player, false, 0);
  EXPECT_EQ(result.assists, 1);
  ASSERT_EQ(world_->reactions.size(), 1u);
  const system_t::reaction_t& assist = world_->reactions.front();
  EXPECT_EQ(assist.reactor.lock(), near);
  EXPECT_EQ(assist.target.lock(), player);
  ASSERT_NE(assist.skill, nullptr);
  EXPECT_EQ(assist.skill->id, expected_skill);
  EXPECT_EQ(assist.extra, logic::kAssistExtra);
  // Equal states mean that near's generator made exactly the one draw predicted above.
  EXPECT_EQ(near->generator().state(), expected_generator.state()) << "the assistant's generator moved on";
  EXPECT_EQ(attacker->get_ai()->assist_serial, attacker->serial);
  (void)far;
  (void)plain;
}

}  // namespace use_reactions_test
