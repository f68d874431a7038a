// Forgetting: the player's bag items losing their identity, the floor map and its traps, and a
// computer unit's walked way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/floor/detection_actions.h"
#include "battle/logic/floor/memory_loss_actions.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/logic/suborder_lists.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;
using velkor::data::item_t;
using velkor::data::rule_stream_t;

// Each of these five ids has a row in the btUnit table that SetUp writes. Item looks its record up
// there, so a new id needs a row as well.
constexpr std::int32_t kPlayerRace = 0x00000101;
constexpr std::int32_t kEnemyRace = 0x00000201;
constexpr std::int32_t kHerb = 0x06000001;
constexpr std::int32_t kKnownHerb = 0x06000002;  // its race identifies it by default
constexpr std::int32_t kHelm = 0x08000001;

// Builds the bag-forgetting record, effect kind 29, with its three settings at offsets 32, 36 and
// 40. Low and high bound the drawn amount, so equal values pin it and make the result exact;
// shuffle 1 also reorders the bag.
velkor::info::skillinf_t ForgetItems(std::int32_t low, std::int32_t high, std::int32_t shuffle) {
  auto record = Effect(0x22800b00, 29);
  rules_test::SetAt(record, 32, low);
  rules_test::SetAt(record, 36, high);
  rules_test::SetAt(record, 40, shuffle);
  return record;
}

// The info pointer comes from the unit table, so this must run after SetUp has written btUnit. The
// flags are assigned, not added, which leaves exactly one of the two identity bits set.
item_t Item(std::int32_t id, bool identified = true) {
  item_t item;
  item.id = id;
  item.info = velkor::info::find_unitinf(id);
  item.flags = identified ? item_t::kIdentified : item_t::kUnidentified;
  item.stack_count = 1;
  return item;
}

// Starts from an identified item and adds the equipment bit and a wearer, so only being worn can
// keep it from being forgotten.
item_t Worn(std::int32_t id) {
  item_t item = Item(id);
  item.flags |= item_t::kEquipment;
  item.wearer = kPlayerRace;
  return item;
}

// The fixture drives the two kinds of forgetting through make_action, as a use would. Item records
// act through apply on one target, while the map record acts once in before_compute. Both read the
// shared use_, act_ and context_, and change the global bag, the dungeon state and the system's
// conditions, so the tests check those afterwards and TearDown puts them back.
class MemoryLossTest : public rules_test::UseTest {
 protected:
  MemoryLossTest() : UseTest(0x22000b00) {}
  void SetUp() override {
    // RulesTest::SetUp is called by name, so a SetUp of UseTest does not run. The use is wired by
    // hand further down, once the tables, the player and the user exist.
    rules_test::RulesTest::SetUp();
    auto race = battle_test::UnitInfo(kPlayerRace, 1, 80.0f);
    race.price_word = kPlayerRace;
    auto known = battle_test::UnitInfo(kKnownHerb);
    // This bit marks the race as known by default, which is what sets kKnownHerb apart from kHerb.
    known.flags1 = 0x01;
    Write<velkor::info::unitinf_t>(
        "btUnit", {race, battle_test::UnitInfo(kEnemyRace), battle_test::UnitInfo(kHerb), known,
                   battle_test::UnitInfo(kHelm)});
    Start();
    load_bt_text();
    auto& texts = get_bt_text_group(2);
    // Fixed texts replace the loaded ones so that the tests can compare whole log lines. Entry 103
    // belongs to the items, 112 to the map and 113 to the map being wholly lost.
    texts[103] = velkor::make_basic_string("Items forgotten.");
    texts[112] = velkor::make_basic_string("Map forgotten.");
    texts[113] = velkor::make_basic_string("Whole map forgotten.");
    player_ = AddPlayer(kPlayerRace, {0, 0}, 40.0);
    user_ = Place({5, 3}, 0x0100);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    // use_ holds plain pointers to fixture members, so they stay valid for the length of a test.
    use_.act = &act_;
    use_.user = user_entry_.get();
    use_.context = &context_;
    target_ = std::make_unique<logic::target_entry_t>(player_);
    Bag().clear();
    // The shuffle word and the floor flags live in the dungeon state, outside the fixture. They
    // are saved here because the tests overwrite them.
    saved_word_ = StreamWord(rule_stream_t::bag_shuffle);
    saved_flags_ = velkor::data::floor_flag_word(velkor::data::dungeon_state());
  }
  // Undoes what the tests change outside the fixture. The base teardown comes last because the
  // lines before it still reach through current_system().
  void TearDown() override {
    Bag().clear();
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::bag_shuffle) =
        saved_word_;
    velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) = saved_flags_;
    current_system()->conditions.added.clear();
    *current_system()->conditions.values = {};
    current_system()->conditions.map_knowledge = 0;
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  static std::vector<item_t>& Bag() { return velkor::data::bag().modify(); }
  static void SeedBag(std::uint32_t word) {
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::bag_shuffle) =
        word;
  }
  // Applies an item-forgetting record to the player and returns what apply reports. Level 2 counts
  // as a hit; a test passes 1 to get a miss.
  bool Forget(const velkor::info::skillinf_t& record, std::int32_t level = 2) {
    act::subject_t subject;
    subject.hit_level = level;
    subject.info = player_->info;
    const std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    return action->apply(subject, *target_);
  }
  // The map effect, kind 27, needs no target: its work is done in before_compute. The cast to a
  // reference throws std::bad_cast if the factory returns an action without that hook, so a wrong
  // mapping fails the test at once.
  bool ForgetMap() {
    const auto record = Effect(0x22800b01, 27);
    const std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    return dynamic_cast<logic::has_global_before_compute_t&>(*action).before_compute({});
  }
  static std::int32_t CountIdentified() {
    return static_cast<std::int32_t>(std::count_if(Bag().begin(), Bag().end(), [](const item_t& item) {
      return (item.flags & item_t::kIdentified) != 0;
    }));
  }
  // Relies on LayTrap appending one record to infos_ and one entry to lowers, so that both back()
  // calls mean the new trap. The mask 0x01000000 is bit 0 of the fourth byte of flags1, which in
  // little-endian order is byte 71 when the field starts at byte 68.
  std::int32_t Trap(grid_point_t cell, bool rehidable) {
    LayTrap(cell, 4);
    auto& info = infos_.back();
    info.flags1 = rehidable ? 0x01000000u : 0u;  // byte 71 bit 0
    return current_system()->lowers.entries.back().object->serial;
  }
  // Reads the trap's ext mark as "hidden". A serial that is not on the floor also gives false.
  static bool Hidden(std::int32_t serial) {
    for (const auto& entry : current_system()->lowers.entries)
      if (entry.object->serial == serial) return dynamic_cast<unit::ltrap_t&>(*entry.object).ext;
    return false;
  }

  logic::use_t use_;
  std::shared_ptr<unit::player_unit_t> player_;
  std::unique_ptr<logic::target_entry_t> target_;
  std::uint32_t saved_word_ = 0;
  std::uint32_t saved_flags_ = 0;
};

// A negative k keeps half of the count, rounded down: 7 gives 3 and 8 gives 4, however negative k
// is. Otherwise k items go and the result stops at 0, so 7 with 2 keeps 5 and 7 with 10 keeps
// none. INT32_MIN has to take the half branch, as subtracting it from 7 would overflow.
TEST(ItemsKeptTest, TheKeptCountStaysBetween0AndTheCollectedCount) {
  const struct {
    std::int32_t count;
    std::int32_t k;
    std::int32_t kept;
  } cases[] = {
      {7, -1, 3}, {8, -1, 4}, {7, -100, 3},      {7, INT32_MIN, 3}, {7, 0, 7},
      {7, 2, 5},  {7, 10, 0}, {7, INT32_MAX, 0}, {3, -1, 1},        {0, -1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(logic::items_kept(c.count, c.k), c.kept) << c.count << ' ' << c.k;
}

TEST_F(MemoryLossTest, ForgettingItemsKeepsTheRightNumberKnown) {
  // Where low equals high the amount is certain: 7 known items with 2 leave 5, and -1 leaves half,
  // 3. In {7, 9, 0, 0} high lies below low; a result of 0 shows that at least 7 was taken, since
  // an amount of 0 would leave all seven. Three items are the fewest that still follow low, so {3,
  // 1, 1} leaves 2.
  const struct {
    std::int32_t identified;
    std::int32_t low;
    std::int32_t high;
    std::int32_t left;
  } cases[] = {
      {7, -1, -1, 3}, {7, 2, 2, 5}, {7, 9, 0, 0},
      {4, 0, 0, 4},   {3, 1, 1, 2}, {2, 0, 0, 0},  // fewer than three: all are forgotten whatever low says
      {1, -1, -1, 0},
  };
  for (const auto& c : cases) {
    Bag().clear();
    for (std::int32_t i = 0; i < c.identified; ++i) Bag().push_back(Item(kHerb));
    // An item that is already unknown must not enter the count. If it did, 7 known herbs would
    // count as 8 and the half kept would be 4 instead of 3.
    Bag().push_back(Item(kHerb, false));
    SeedBag(12345);
    EXPECT_TRUE(Forget(ForgetItems(c.low, c.high, 0)));
    EXPECT_EQ(CountIdentified(), c.left) << c.identified << ' ' << c.low;
    for (const item_t& item : Bag()) {
      // Forgetting has to set the unidentified bits as well as clear the identified one; an item
      // with neither would have no identity state.
      if ((item.flags & item_t::kIdentified) == 0) {
        EXPECT_EQ(item.flags & item_t::kUnidentified, item_t::kUnidentified);
      }
    }
  }
}

TEST_F(MemoryLossTest, WornRaceKnownAndEmptyItemsAreNeverForgotten) {
  item_t empty = Item(kHerb);
  empty.id = 0;
  // Four items carry the identified bit, but only the last one may be forgotten. One candidate is
  // fewer than three, so it goes although low is 0. If the other three were counted too, low 0
  // would keep all four and the count below would be 4.
  Bag() = {Worn(kHelm), Item(kKnownHerb), empty, Item(kHerb)};
  EXPECT_TRUE(Forget(ForgetItems(0, 0, 0)));
  EXPECT_EQ(CountIdentified(), 3) << "only the plain herb went";
  EXPECT_EQ(Bag()[3].flags & item_t::kIdentified, 0u);
  EXPECT_EQ(rules_test::LogLines(act_), std::vector<std::string>{"Items forgotten."});
}

TEST_F(MemoryLossTest, OnlyAHitLivingPlayerForgetsItems) {
  Bag() = {Item(kHerb), Item(kHerb), Item(kHerb)};
  // Level 1 is a miss. With -1 a hit would leave one of the three known, so the final count of 3
  // shows that none of the refused calls touched the bag.
  EXPECT_FALSE(Forget(ForgetItems(-1, -1, 0), 1));
  auto enemy = Place({3, 3}, 0x0100);
  logic::target_entry_t enemy_entry(enemy);
  act::subject_t subject;
  subject.hit_level = 2;
  const auto record = ForgetItems(-1, -1, 0);
  EXPECT_FALSE(logic::make_action(record, use_, touched_, nullptr)->apply(subject, enemy_entry));
  // Half a hit point is above zero but already counts as dead here.
  player_->store_hp(0.5);
  EXPECT_FALSE(Forget(ForgetItems(-1, -1, 0)));
  EXPECT_EQ(CountIdentified(), 3);
}

TEST_F(MemoryLossTest, TheBagShuffleDrawsOnlyFromItsOwnStreamAndRepeats) {
  // One run with a given seed, returning the stack count and the known mark of each item in bag
  // order. Six herbs of the same id are told apart only by their stack counts, 1 to 6, which
  // therefore show where each one moved.
  const auto run = [this](std::uint32_t seed) {
    Bag().clear();
    for (std::int32_t i = 0; i < 6; ++i) {
      item_t item = Item(kHerb);
      item.stack_count = i + 1;
      Bag().push_back(item);
    }
    SeedBag(seed);
    const std::uint32_t other = StreamWord(rule_stream_t::item_drop);
    EXPECT_TRUE(Forget(ForgetItems(-1, -1, 1)));
    // The shuffle must leave the item_drop word alone and advance its own. Otherwise forgetting
    // items would change later drops.
    EXPECT_EQ(StreamWord(rule_stream_t::item_drop), other);
    EXPECT_NE(StreamWord(rule_stream_t::bag_shuffle), seed);
    std::vector<std::pair<std::int32_t, bool>> order;
    for (const item_t& item : Bag())
      order.emplace_back(item.stack_count, (item.flags & item_t::kIdentified) != 0);
    return order;
  };
  const auto first = run(777);
  EXPECT_EQ(run(777), first);
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const auto& entry) { return entry.second; }), 3);
  std::vector<std::int32_t> counts;
  for (const auto& entry : first) counts.push_back(entry.first);
  // Some order of six can always come out sorted by chance, so this check holds for the chosen
  // seed and may need another one if the drawing changes.
  EXPECT_FALSE(std::is_sorted(counts.begin(), counts.end())) << "seed 777 reorders the bag";
}

TEST_F(MemoryLossTest, ForgettingTheMapDropsDetectionButBits6And7) {
  combined_flags_t& flags = current_system()->conditions;
  // Each source starts with more bits than may be cleared, so the checks show both what goes and
  // what stays: the floor word 0x1FF loses its low four bits and becomes 0x1F0, and the permanent
  // byte 0xFF keeps only bits 6 and 7, which is 0xC0.
  velkor::data::floor_flag_word(velkor::data::dungeon_state_for_write()) = 0x1FF;
  logic::permanent_detection(flags) = 0xFF;
  flags.added = {{3, 0x01}};
  // The sources were written directly, so the combined state has to be brought up to date by hand
  // before the effect reads it.
  flags.update();
  flags.map_knowledge = 2;
  EXPECT_TRUE(ForgetMap());
  EXPECT_EQ(flags.map_knowledge, 0);
  EXPECT_EQ(logic::permanent_detection(flags), 0xC0u);
  EXPECT_TRUE(flags.added.empty());
  EXPECT_EQ((*flags.values)[0], 0xC0u);
  EXPECT_EQ(velkor::data::floor_flag_word(velkor::data::dungeon_state()), 0x1F0u);
  EXPECT_EQ(rules_test::LogLines(act_), (std::vector<std::string>{"Map forgotten.", "Whole map forgotten."}));

  // The first run's two lines would otherwise be compared along with the second run's. The bit set
  // next in slot 1 is a source that forgetting does not clear, so the "whole map" line must stay
  // away.
  act_.log_suborders.clear();
  (*flags.values)[1] = 0x01;
  flags.update();
  EXPECT_TRUE(ForgetMap());
  EXPECT_EQ(rules_test::LogLines(act_), std::vector<std::string>{"Map forgotten."})
      << "a fixed source still knows the map";
}

TEST_F(MemoryLossTest, ForgettingTheMapRehidesTrapsButTheCausingOne) {
  const std::int32_t under_user = Trap({5, 3}, true);
  const std::int32_t other = Trap({2, 2}, true);
  const std::int32_t fixed = Trap({3, 2}, false);
  // Taken after the third trap is laid, so index size - 3 is the record of the first one, the trap
  // in the user's cell {5, 3}.
  const velkor::info::unitinf_t* trap_record = &infos_[infos_.size() - 3];
  context_.floor_object_record = trap_record;
  EXPECT_TRUE(ForgetMap());
  // With a record but no serial set, the trap of that record under the user counts as the cause
  // and stays visible. The fixed trap also stays visible, but because its re-hide bit is off.
  EXPECT_FALSE(Hidden(under_user)) << "the trap under the user set it off";
  EXPECT_TRUE(Hidden(other));
  EXPECT_FALSE(Hidden(fixed));
  const auto ignited = rules_test::SubordersOf<act::ignite_actor_t>(act_);
  ASSERT_EQ(ignited.size(), 1u);
  EXPECT_EQ(ignited[0]->unit, other);
  EXPECT_EQ(ignited[0]->fade_in, 0);
  ASSERT_EQ(rules_test::SubordersOf<act::reset_marker_t>(act_).size(), 1u);
  // The marker reset names all three floor objects, not just the one that was hidden again.
  EXPECT_EQ(rules_test::SubordersOf<act::reset_marker_t>(act_)[0]->objects.size(), 3u);

  // A known serial names the causing trap wherever it lies.
  for (const auto& entry : current_system()->lowers.entries)
    dynamic_cast<unit::ltrap_t&>(*entry.object).ext = false;
  // The record still belongs to the trap under the user, yet the serial now decides. The roles
  // swap: the trap under the user is hidden and the other one is spared.
  context_.floor_object_serial = other;
  EXPECT_TRUE(ForgetMap());
  EXPECT_TRUE(Hidden(under_user));
  EXPECT_FALSE(Hidden(other));
}

TEST_F(MemoryLossTest, WithoutFloorObjectsOrSpecialUnitsTheDetectionIsUpdated) {
  // With no floor object left there is nothing for a marker reset to name, so a single detection
  // update goes out in its place.
  current_system()->lowers.entries.clear();
  EXPECT_TRUE(ForgetMap());
  EXPECT_EQ(rules_test::SubordersOf<act::reset_marker_t>(act_).size(), 0u);
  ASSERT_EQ(rules_test::SubordersOf<act::update_detect_so>(act_).size(), 1u);
}

TEST_F(MemoryLossTest, TheMapIsKeptOnAnAllKnowingDifficultyOrByADisarmedTrap) {
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  difficulty.flags = 0x01;
  system_t& system = *current_system();
  // The loop points the system at a local difficulty, so the old pointer must be put back before
  // the test ends.
  const velkor::info::difficultyinf_t* saved = system.difficulty;
  auto trap = battle_test::UnitInfo(0x21000904);
  const struct {
    bool all_knowing;
    bool trap;
    std::uint8_t armed;
    std::int32_t user_type;
    // Expected codes of the user. Code 14 needs both a trap and a user of type 0x0001: the first
    // case has no trap and the last has a user of type 0x0100, so both expect none.
    std::vector<std::int32_t> codes;
  } cases[] = {
      {true, false, 1, 0x0001, {}},
      {true, true, 1, 0x0001, {14}},
      {false, true, 0, 0x0001, {14}},
      {false, true, 0, 0x0100, {}},
  };
  for (const auto& c : cases) {
    system.difficulty = c.all_knowing ? &difficulty : nullptr;
    context_.floor_object_record = c.trap ? &trap : nullptr;
    context_.armed = c.armed;
    user_->type = c.user_type;
    act_.user.codes.clear();
    act_.log_suborders.clear();
    // Both values start above zero so that any clearing would show. The codes and the log are
    // emptied for each case because act_ is shared by the whole loop.
    logic::permanent_detection(system.conditions) = 0x04;
    system.conditions.map_knowledge = 3;
    EXPECT_FALSE(ForgetMap());
    EXPECT_EQ(logic::permanent_detection(system.conditions), 0x04u);
    EXPECT_EQ(system.conditions.map_knowledge, 3) << "a kept map keeps its knowledge";
    EXPECT_TRUE(act_.log_suborders.empty());
    EXPECT_EQ(act_.user.codes, c.codes) << c.all_knowing << c.trap << int(c.armed);
  }
  system.difficulty = saved;
  context_.floor_object_record = nullptr;
  user_->type = 0x0001;
  act_.user.codes.clear();
  context_.floor_object_record = &trap;
  // The same trap, now armed and under the restored difficulty, does make the map forgotten, and
  // the code becomes 13 instead of 14.
  context_.armed = 1;
  EXPECT_TRUE(ForgetMap());
  EXPECT_EQ(act_.user.codes, std::vector<std::int32_t>{13}) << "the player's trap use";
  // context_ is a fixture member and outlives the local trap record, so the pointer is dropped
  // here.
  context_.floor_object_record = nullptr;
}

TEST_F(MemoryLossTest, AHitComputerUnitForgetsItsWay) {
  auto enemy = rules_test::AddEnemy(*current_system(), kEnemyRace, {3, 1});
  logic::ai_t& ai = *enemy->get_ai();
  // The goal is set once for both cases, so their order matters: the miss has to leave 5 in place
  // for the hit to turn into kNoCell.
  ai.goal_cell = 5;
  logic::target_entry_t entry(enemy);
  const auto record = Effect(0x22800b02, 25);
  const struct {
    std::int32_t level;
    bool applied;
  } cases[] = {{1, false}, {2, true}};
  for (const auto& c : cases) {
    act::subject_t subject;
    subject.hit_level = c.level;
    EXPECT_EQ(logic::make_action(record, use_, touched_, nullptr)->apply(subject, entry), c.applied);
    EXPECT_EQ(ai.goal_cell, c.applied ? logic::kNoCell : 5) << c.level;
  }
  act::subject_t subject;
  subject.hit_level = 2;
  EXPECT_TRUE(logic::make_action(record, use_, touched_, nullptr)->apply(subject, *target_))
      << "the player too";
}

}  // namespace
