// Bag items changed by a use: sweets turning into another kind, refining and abilities of worn
// equipment, and scrolls burning in the bag and in enemies' hands.
#include "battle/logic/belongings/item_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/items/burn_item.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/unit/enemy.h"
#include "data/items/item_list.h"
#include "data/sections/dungeon_state.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/xorshift.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using velkor::data::item_t;

// Record of the user and also the wearer stored by Worn(), so equipment made here counts as worn
// by the unit that SetUp places.
constexpr std::int32_t kUser = 0x00000101;
// Candy is the sweet that gets used. Cake and pie have 0x02 in byte 74 of their records, which
// makes them the two kinds it can turn into.
constexpr std::int32_t kCandy = 0x06000001;
constexpr std::int32_t kCake = 0x06000002;
constexpr std::int32_t kPie = 0x06000003;
constexpr std::int32_t kSword = 0x07000001;
constexpr std::int32_t kScroll = 0x05000001;
// A second scroll of the same category, so that a burn can hit it while the scroll being read is
// spared.
constexpr std::int32_t kOtherScroll = 0x05000002;
constexpr std::int32_t kScrollCategory = 0x21000062;
constexpr std::int32_t kFoe = 0x21000060;

void SetInt(velkor::info::skillinf_t& record, std::size_t offset, std::int32_t value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}
void SetFloat(velkor::info::skillinf_t& record, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}

// Byte 74 is written by offset after the named fields. The default of 0 leaves a kind unmarked, so
// sweets won't pick it.
velkor::info::unitinf_t ItemInfo(std::int32_t id, std::int32_t kind, std::int32_t category = 0,
                                 std::uint8_t byte_74 = 0) {
  auto record = battle_test::UnitInfo(id);
  record.kind = kind;
  record.family_id = category;
  reinterpret_cast<std::uint8_t*>(&record)[74] = byte_74;
  return record;
}

// With the default flags an item is neither marked identified nor unidentified; tests that care
// about that state pass the bits themselves.
item_t Item(std::int32_t id, std::int32_t count = 1, std::uint32_t flags = 0) {
  item_t item;
  item.id = id;
  item.info = velkor::info::find_unitinf(id);
  item.flags = flags;
  item.stack_count = count;
  return item;
}

// Equipment with a stack count of 0, worn by the user. The level is a parameter so that refining
// can start just below its cap.
item_t Worn(std::int32_t id, std::int32_t level = 0) {
  item_t item = Item(id, 0, item_t::kEquipment | item_t::kIdentified);
  item.wearer = kUser;
  item.level = level;
  return item;
}

// Flattens the log into strings that tests can index. A show_log_t<4> gives its bare text, the <6>
// and <3> forms get a "6:" or "3:" prefix, and other suborders give their kind, so one list shows
// the order, the form and the wording.
std::vector<std::string> Lines(const act::action_t& action) {
  std::vector<std::string> lines;
  for (const auto& suborder : action.log_suborders) {
    if (const auto* line = dynamic_cast<const act::show_log_t<4>*>(suborder.get()))
      lines.push_back(*line->text);
    else if (const auto* six = dynamic_cast<const act::show_log_t<6>*>(suborder.get()))
      lines.push_back("6:" + *six->text);
    else if (const auto* three = dynamic_cast<const act::show_log_t<3>*>(suborder.get()))
      lines.push_back("3:" + *three->text);
    else
      lines.push_back(suborder->kind());
  }
  return lines;
}

// Most tests here fill the bag, set offsets in an effect record and call Run, then check the bag,
// the log lines and sometimes the seed word the effect drew from. The user is the reader of
// scrolls and the wearer of equipment.
class ItemActionsTest : public rules_test::UseTest {
 protected:
  ItemActionsTest() : UseTest(0x10000400) {}
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>(
        "btUnit", {battle_test::UnitInfo(kUser), ItemInfo(kCandy, 6), ItemInfo(kCake, 6, 0, 0x02),
                   ItemInfo(kPie, 6, 0, 0x02), ItemInfo(kSword, 7), ItemInfo(kScroll, 6, kScrollCategory),
                   ItemInfo(kOtherScroll, 6, kScrollCategory), ItemInfo(kFoe, 1)});
    Start();
    load_bt_text();
    // Group 1 is keyed by item id and supplies the names that replace <item> and <item2>; group 2
    // is keyed by message number.
    auto& names = get_bt_text_group(1);
    names[kCandy] = velkor::make_basic_string("Candy");
    names[kCake] = velkor::make_basic_string("Cake");
    names[kPie] = velkor::make_basic_string("Pie");
    names[kScroll] = velkor::make_basic_string("Scroll");
    auto& texts = get_bt_text_group(2);
    texts[86] = velkor::make_basic_string("<unit>'s <item> x<num> burnt.");
    texts[99] = velkor::make_basic_string("<item> +<num>.");
    texts[101] = velkor::make_basic_string("<item> became <item2>.");
    texts[248] = velkor::make_basic_string("It became <item>.");
    texts[249] = velkor::make_basic_string("<item> became <item2>.");
    user_ = Place({1, 1}, 0x0001, 1, kUser);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    velkor::data::bag().modify().clear();
    // The list of aware npcs outlives a test. Its length is noted here so that TearDown can cut
    // off whatever the test's enemies added.
    aware_before_ = unit::npc_unit_t::aware_npcs().size();
  }
  void TearDown() override {
    velkor::data::bag().modify().clear();
    unit::npc_unit_t::aware_npcs().resize(aware_before_);
    // The units are dropped before the base class tears down, and only if a system still exists.
    if (current_system() != nullptr) current_system()->units.clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Builds a new action for each call but always on the same act_, so log lines pile up over
  // several runs in one test. Targets may be left empty for effects that work on the user's own
  // bag.
  template <class Action>
  bool Run(const velkor::info::skillinf_t& record, const logic::targets_t& targets = {}) {
    Action action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
    return action.before_compute(targets);
  }
  // Returns a reference to the live seed word, so a test can set the seed before a run and read
  // afterwards how far it has moved.
  static std::uint32_t& Word(velkor::data::rule_stream_t stream) {
    return velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), stream);
  }
  std::vector<item_t>& Bag() { return velkor::data::bag().modify(); }
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell) {
    auto made = std::static_pointer_cast<unit::enemy_unit_t>(
        current_system()
            ->add_npc_unit(*velkor::info::find_unitinf(kFoe), cell, 2, 0, 1, false, false, true, nullptr, 0, 0)
            .unit);
    // The type is set by hand after creation, replacing whatever add_npc_unit gave the unit.
    made->type = 0x0100;
    return made;
  }

  std::size_t aware_before_ = 0;
};

// Two unidentified candies lie in the bag and index 1 is used. That entry becomes another kind;
// the one at index 0 stays candy but is marked identified, because the use made the kind known.
TEST_F(ItemActionsTest, SweetsIdentifiesTheUsedItemAndTurnsItIntoAMarkedKind) {
  Bag() = {Item(kCandy, 1, item_t::kUnidentified), Item(kCandy, 1, item_t::kUnidentified)};
  context_.item_id = kCandy;
  context_.point_or_index = 1;
  Word(velkor::data::rule_stream_t::sweets) = 12345u;
  xorshift32_t expected(12345u);
  // Repeats the pick outside the action: take one random number, drop its lowest bit and reduce it
  // modulo the two candidates. A remainder of 0 gives cake and 1 gives pie, the order of their
  // rows in the table.
  const std::int32_t picked = (expected.next() >> 1) % 2 == 0 ? kCake : kPie;
  ASSERT_TRUE(Run<logic::sweets_t>(Effect(0x10800400, 78)));
  EXPECT_EQ(Word(velkor::data::rule_stream_t::sweets), expected.state()) << "one step";
  EXPECT_EQ(Bag()[1].id, picked);
  EXPECT_EQ(Bag()[1].info, velkor::info::find_unitinf(picked));
  // Both bits are masked, so this also proves that the unidentified bit is gone.
  EXPECT_EQ(Bag()[1].flags & (item_t::kIdentified | item_t::kUnidentified), item_t::kIdentified);
  EXPECT_EQ(Bag()[0].id, kCandy) << "the entry at the index";
  EXPECT_EQ(Bag()[0].flags & item_t::kIdentified, item_t::kIdentified) << "the kind is known now";
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_NE(Lines(act_)[0].find("Candy[] became"), std::string::npos) << Lines(act_)[0];
  EXPECT_NE(Lines(act_)[0].find(picked == kCake ? "Cake" : "Pie"), std::string::npos);
}

// Covers two ways to fail: the id is set but the bag is empty, and the bag has candy but no item
// id is set. Both return false and leave no log line.
TEST_F(ItemActionsTest, SweetsWithoutItsItemOrCandidatesChangesNothing) {
  context_.item_id = kCandy;
  EXPECT_FALSE(Run<logic::sweets_t>(Effect(0x10800400, 78))) << "not in the bag";
  Bag() = {Item(kCandy)};
  context_.item_id = 0;
  EXPECT_FALSE(Run<logic::sweets_t>(Effect(0x10800400, 78)));
  EXPECT_EQ(Bag()[0].id, kCandy);
  EXPECT_TRUE(act_.log_suborders.empty());
}

// The level starts at 98, so a rise of 5 or of 7 would both pass the cap. It stops at 99 and the
// message reports the real gain, 99 - 98 = 1.
TEST_F(ItemActionsTest, RefiningStopsAtTheCapAndShowsTheRise) {
  auto record = Effect(0x10800400, 14);
  SetInt(record, 32, 5);
  SetInt(record, 36, 7);
  EXPECT_FALSE(Run<logic::refine_t>(record)) << "nothing worn";
  Bag() = {Item(kCandy), Worn(kSword, 98)};
  ASSERT_TRUE(Run<logic::refine_t>(record));
  EXPECT_EQ(Bag()[1].level, 99);
  ASSERT_EQ(Lines(act_).size(), 1u);
  EXPECT_NE(Lines(act_)[0].find("+1."), std::string::npos) << Lines(act_)[0];
  // The result says whether a worn weapon was found, not whether its level changed, so a sword at
  // the cap still returns true.
  EXPECT_TRUE(Run<logic::refine_t>(record)) << "found, though at the cap";
  EXPECT_EQ(Lines(act_).size(), 1u) << "no line without a rise";
  // The sword stays in the bag and only loses its wearer, which is enough for refining to pass it
  // over.
  Bag()[1].wearer = 0;
  EXPECT_FALSE(Run<logic::refine_t>(record)) << "not worn";
}

// Offset 32 is the ability to add, and a 0 at offset 36 switches the effect off. As with refining,
// the result is true as soon as a worn weapon is found, so the ability list and the log have to
// show what really happened.
TEST_F(ItemActionsTest, AnAbilityIsAddedOnceToWornWeaponsOnly) {
  auto record = Effect(0x10800400, 15);
  SetInt(record, 32, 5);
  Bag() = {Worn(kSword)};
  EXPECT_TRUE(Run<logic::append_t>(record));
  EXPECT_EQ(Bag()[0].abilities[0], 0) << "offset 36 = 0 does nothing";
  SetInt(record, 36, 1);
  EXPECT_TRUE(Run<logic::append_t>(record));
  EXPECT_EQ(Bag()[0].abilities[0], 5);
  ASSERT_EQ(Lines(act_).size(), 1u) << "message 101";
  // The same ability again adds no entry and no line, so the log still holds the one from the run
  // before.
  EXPECT_TRUE(Run<logic::append_t>(record));
  EXPECT_EQ(Lines(act_).size(), 1u) << "already there: no line";
}

// In self mode the entry at point_or_index is the scroll being read. Its last copy can't burn even
// at a chance of 1.0, since the reading itself still needs it.
TEST_F(ItemActionsTest, TheLastCopyOfTheScrollBeingReadNeverBurns) {
  auto record = Effect(0x10800400, 18);
  SetInt(record, 32, 1);  // the user's own bag
  SetFloat(record, 52, 1.0f);
  SetFloat(record, 56, 5.0f);  // ignored in self mode
  user_->type = 0x0001;
  Bag() = {Item(kScroll, 1)};
  context_.point_or_index = 0;
  // Sets the seed and keeps a copy, because the run overwrites the word.
  const std::uint32_t before = Word(velkor::data::rule_stream_t::item_burning) = 777u;
  EXPECT_TRUE(Run<logic::cremation_t>(record));
  EXPECT_EQ(Bag().size(), 1u);
  EXPECT_TRUE(act_.log_suborders.empty());
  // The roll is spent even though nothing burns. The generator's output is also its new state, so
  // next() can be compared with the stored word.
  EXPECT_EQ(Word(velkor::data::rule_stream_t::item_burning), xorshift32_t(before).next()) << "one step";

  // The index still points at the single scroll, which stays spared. The other stack goes from 3
  // to 2; had offset 56 counted, more than one copy could have gone.
  Bag() = {Item(kScroll, 1), Item(kOtherScroll, 3)};
  EXPECT_TRUE(Run<logic::cremation_t>(record));
  EXPECT_EQ(Bag()[1].stack_count, 2) << "one item per roll in self mode";
  ASSERT_EQ(Lines(act_).size(), 2u);
  EXPECT_EQ(Lines(act_)[0].rfind("3:", 0), 0u);
  EXPECT_EQ(Lines(act_)[1], "burn_item_t<3>");
}

// Here the player is a target and not the user in self mode, so offset 56 applies and two copies
// burn, 3 - 2 = 1. They are reported together: one line with x2 and one burn suborder.
TEST_F(ItemActionsTest, TwoBurntCopiesGiveOneLineAndOneBurnPerBurner) {
  auto record = Effect(0x10800400, 18);
  SetFloat(record, 52, 1.0f);
  SetFloat(record, 56, 1.0f);  // two items, never three
  auto player_entry = std::make_unique<logic::target_entry_t>(user_);
  Bag() = {Item(kScroll, 3)};
  // Negative as a signed value, so it can't be the index of a bag entry and no scroll is
  // protected.
  context_.point_or_index = static_cast<std::int32_t>(0x80000000u);
  ASSERT_TRUE(Run<logic::cremation_t>(record, {player_entry.get()}));
  EXPECT_EQ(Bag()[0].stack_count, 1);
  ASSERT_EQ(Lines(act_).size(), 2u);
  EXPECT_NE(Lines(act_)[0].find("x2 burnt"), std::string::npos) << Lines(act_)[0];
  // Burns on targets use the <6> form, while self mode above gives <3>.
  EXPECT_EQ(Lines(act_)[1], "burn_item_t<6>");
  const auto* burn = dynamic_cast<const act::burn_item_t<6>*>(act_.log_suborders[1].get());
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(burn->serial, user_->serial);
  EXPECT_EQ(burn->item_id, kScroll);
}

// An enemy loses a carried stack as one item: the scroll with a count of 2 disappears whole and
// the message says x1. The second roll finds no scroll left, and the candy is outside the scroll
// category.
TEST_F(ItemActionsTest, AHitEnemyLosesWholeCarriedScrollsButNothingElse) {
  auto record = Effect(0x10800400, 18);
  SetFloat(record, 52, 1.0f);
  SetFloat(record, 56, 1.0f);
  auto enemy = Enemy({4, 2});
  ASSERT_NE(enemy, nullptr);
  // A reference into the enemy's live status, so the list shows the loss after the run without
  // being fetched again.
  auto& carried = enemy->get_npc_status().carried;
  carried = {Item(kScroll, 2), Item(kCandy)};
  auto entry = std::make_unique<logic::target_entry_t>(enemy);
  ASSERT_TRUE(Run<logic::cremation_t>(record, {entry.get()}));
  ASSERT_EQ(carried.size(), 1u) << "the picked item leaves whole; the second roll finds no scroll";
  EXPECT_EQ(carried[0].id, kCandy);
  ASSERT_EQ(Lines(act_).size(), 2u);
  EXPECT_NE(Lines(act_)[0].find("x1 burnt"), std::string::npos) << Lines(act_)[0];
  const auto* burn = dynamic_cast<const act::burn_item_t<6>*>(act_.log_suborders[1].get());
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(burn->serial, enemy->serial);
  // The burn takes its place from the enemy's cell, whose x is 4.
  EXPECT_EQ(burn->x, 4);
}

// A chance of 0 still returns true, because the result doesn't tell whether anything burned. The
// untouched stack of 3 and the empty log do.
TEST_F(ItemActionsTest, ARecordThatNeverPassesItsChanceBurnsNothing) {
  auto record = Effect(0x10800400, 18);
  SetFloat(record, 52, 0.0f);
  auto player_entry = std::make_unique<logic::target_entry_t>(user_);
  Bag() = {Item(kScroll, 3)};
  EXPECT_TRUE(Run<logic::cremation_t>(record, {player_entry.get()}));
  EXPECT_EQ(Bag()[0].stack_count, 3);
  EXPECT_TRUE(act_.log_suborders.empty());
}

// Zeroes all the seed storage, writes 1 through one stream and expects the words of the others to
// stay 0. Repeating this for each stream shows that no two share a word, so drawing from one can't
// shift the results of another.
TEST_F(ItemActionsTest, TheItemStreamsKeepSeedWordsOfTheirOwn) {
  auto& state = velkor::data::dungeon_state_for_write();
  // This test overwrites the shared dungeon state, so the seeds, the triples and both generator
  // states are saved first and put back at the end.
  const auto saved = state.seeds;
  const auto saved_triples = state.triples;
  const std::uint32_t saved_generators[] = {state.generator1.state(), state.generator2.state()};
  // The loops run up to this value, so capture has to stay the last stream; one placed after it
  // would go untested.
  constexpr int kLast = static_cast<int>(velkor::data::rule_stream_t::capture);
  auto word = [&](int stream) -> std::uint32_t& {
    return velkor::data::rule_stream_word(state, static_cast<velkor::data::rule_stream_t>(stream));
  };
  for (int stream = 0; stream <= kLast; ++stream) {
    state.seeds.fill(0);
    state.triples.clear();
    for (int other = 0; other <= kLast; ++other) word(other) = 0;
    state.generator1.set_state(0);
    state.generator2.set_state(0);
    word(stream) = 1u;
    for (int other = 0; other <= kLast; ++other)
      if (other != stream) { EXPECT_EQ(word(other), 0u) << stream << " shares its word with " << other; }
    // The OR of the two states is 0 only if both are, so one check covers both generators.
    EXPECT_EQ(state.generator1.state() | state.generator2.state(), 0u) << "the floor's generators stay apart";
  }
  state.seeds = saved;
  state.triples = saved_triples;
  state.generator1.set_state(saved_generators[0]);
  state.generator2.set_state(saved_generators[1]);
}

}  // namespace
