/*
 * Exercises an enemy unit inside a battle that the fixture starts afresh for each test: hit
 * points, passive answers, danger threshold, money, carried items, level, awareness and the packed
 * record it is saved as. Units are built either new from a level or from saved bytes, and the
 * round-trip tests go from the first kind through encode_npc_status to the second. The level and
 * unit tables have to be written before the battle starts and before a unit looks up its record.
 * Expected numbers such as 80 HP or 100 experience follow from those tables.
 */
#include "battle/unit/enemy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>

#include "battle/core/system.h"
#include "data/items/item_list.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "tests/support/counting/allocation_counter.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace unit = velkor::battle::unit;
using unit::enemy_unit_t;
using unit::npc_status_t;

constexpr std::int32_t kRace = 0x21000010;
constexpr std::int32_t kSword = 0x23000001;
constexpr std::int32_t kHerb = 0x23000002;

// GoogleTest builds a new fixture object for each test, so counter_ starts at 1 again and system_
// points at the battle that this test's own SetUp started.
class EnemyTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    // The 80.0f given to kRace is the HP a new enemy starts with, as the carried-item roll test
    // confirms. The second race differs by id alone, so a test can tell which record a unit ended
    // up with.
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kRace, 1, 80.0f), battle_test::UnitInfo(kRace + 1),
                                              game_tables::Item(kSword, 7), game_tables::Item(kHerb, 6, 0, 9)});
    system_ = &StartBattle();
  }
  // A record passed in info is used in place of the table's entry for kRace. The HP test passes a
  // local one and declares it before the unit, so that the record outlives the unit pointing at
  // it.
  std::shared_ptr<enemy_unit_t> Enemy(std::int32_t level = 1, const velkor::info::unitinf_t* info = nullptr) {
    unit::enemy_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(counter_);
    args.info = info != nullptr ? info : velkor::info::find_unitinf(kRace);
    args.type = 0x200;  // no carried-item roll unless a test asks for it
    args.level = level;
    return std::make_shared<enemy_unit_t>(args);
  }
  // Takes the loading path: is_new is off and no level is given here, so the level a test reads
  // back comes from the bytes or, where those can't be read, from the defaults.
  std::shared_ptr<enemy_unit_t> Saved(const std::vector<std::uint8_t>& bytes) {
    unit::enemy_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(counter_);
    args.info = velkor::info::find_unitinf(kRace);
    args.is_new = false;
    args.saved_bytes = bytes;
    return std::make_shared<enemy_unit_t>(args);
  }
  velkor::data::item_t Item(std::int32_t id) {
    velkor::data::item_t item;
    item.init(velkor::info::find_unitinf(id), 2);
    // A stackable item gets a count of 3, which the round-trip test looks for after loading.
    // Equipment keeps the count that init gave it.
    if (!item.is_equipment()) item.stack_count = 3;
    return item;
  }

  velkor::battle::system_t* system_ = nullptr;
  std::int32_t counter_ = 1;
};

TEST_F(EnemyTest, SetHpTreatsHugeValuesAsFullAndClampsOnlyHealing) {
  struct {
    double before, value;
    bool clamp;
    double max, stored;
    // In these rows the result is true just where the stored HP ends above max: 120 against 100
    // without the clamp. The clamped 120 is stored as 100 and gives false, and so does the drop
    // from 50 to 10, which the clamp leaves alone.
    bool result;
  } const cases[] = {{50.0, 150000.0, true, 80.0, 80.0, false},
                     {50.0, 120.0, false, 100.0, 120.0, true},
                     {50.0, 120.0, true, 100.0, 100.0, false},
                     {50.0, 10.0, true, 100.0, 10.0, false}};
  auto enemy = Enemy();
  for (const auto& c : cases) {
    // One enemy serves all rows, so its HP is put back first; otherwise a row would start from
    // what the previous row stored.
    enemy->status_for_write().hp = c.before;
    EXPECT_EQ(enemy->set_hp(c.value, c.clamp, c.max), c.result) << c.value;
    EXPECT_EQ(enemy->get_raw_hp(), c.stored) << c.value;
  }
  // Healed above its computed maximum, an enemy has that higher maximum.
  enemy->status_for_write().hp = 500.0;
  EXPECT_EQ(enemy->get_max_hp(), 500.0);

  auto info = battle_test::UnitInfo(kRace, 1, 80.0f);
  // Sets one bit in the record by byte offset. With it the clamp argument no longer holds healing
  // down: the same call that stored 100 in the table above now stores 120 and returns true.
  reinterpret_cast<std::uint8_t*>(&info)[69] = 0x40;
  auto unclamped = Enemy(1, &info);
  unclamped->status_for_write().hp = 50.0;
  EXPECT_TRUE(unclamped->set_hp(120.0, true, 100.0));
  EXPECT_EQ(unclamped->get_raw_hp(), 120.0);
  EXPECT_EQ(unclamped->get_gauge_max_hp(), 1.0);
}

// has_passive keeps its answers for an enemy: every way its conditions change must show in the
// next answer, a write through a map pointer taken before the question included.
TEST_F(EnemyTest, PassiveAnswersFollowEveryChangeOfTheConditions) {
  constexpr std::int32_t kKind = 61;
  const auto entry = [] {
    velkor::data::condition_entry_t made;
    made.condition_id = 0x24000019;
    made.remaining = 2.0;
    return made;
  }();
  const auto append = [&](enemy_unit_t& enemy) {
    enemy.get_conditions_mut()->append(velkor::data::passive_kind(kKind), entry);
  };
  const auto erase = [](enemy_unit_t& enemy) {
    enemy.get_conditions_mut()->erase(velkor::data::passive_kind(kKind));
  };
  // held is the answer expected after the change. The loop starts each unit from the opposite
  // answer, so a change that goes unnoticed fails the check.
  struct {
    const char* change;
    std::function<void(enemy_unit_t&)> apply;
    bool held;
  } const cases[] = {
      {"appended", append, true},
      {"erased", erase, false},
      {"appended through a pointer taken before the question",
       [&](enemy_unit_t& enemy) {
         // The pointer is fetched first and the question asked second, so an answer already exists
         // when the append arrives through the old pointer. Dropping kept answers only inside
         // get_conditions_mut would miss this write.
         velkor::data::condition_map_t* map = enemy.get_conditions_mut();
         EXPECT_FALSE(enemy.has_passive(kKind));
         map->append(velkor::data::passive_kind(kKind), entry);
       },
       true},
      {"copied from another unit",
       [&](enemy_unit_t& enemy) {
         // The condition is appended to source alone, so the enemy can hold it only through the
         // copy.
         auto source = Enemy();
         append(*source);
         enemy.assign_conditions(*source);
       },
       true},
      {"cleared", [](enemy_unit_t& enemy) { enemy.clear_conditions(); }, false},
  };
  for (const auto& c : cases) {
    auto enemy = Enemy();
    // Asks about three kinds before anything changes, so that there are earlier answers that could
    // go stale. Without these questions the checks below would only see first-time answers.
    for (std::int32_t kind : {kKind, kKind + 1, 94}) (void)enemy->has_passive(kind);
    if (!c.held) append(*enemy);
    EXPECT_EQ(enemy->has_passive(kKind), !c.held) << c.change;
    c.apply(*enemy);
    EXPECT_EQ(enemy->has_passive(kKind), c.held) << c.change;
    // The second question may be answered from what the first one kept, so both have to agree.
    EXPECT_EQ(enemy->has_passive(kKind), c.held) << c.change << ", asked again";
  }
}

TEST_F(EnemyTest, DangerThresholdMovesWithTheLevelBetweenConfigurations28And29) {
  // The threshold is a share of maximum HP that rises in a straight line from 0.1 at level 1 to
  // 0.4 at level 100. Level 50 lies 49 of 99 steps along, which gives 0.1 + 0.3 * 49 / 99, about
  // 0.248.
  struct {
    std::int32_t level;
    double threshold;
  } const cases[] = {{1, 0.1}, {100, 0.4}, {50, 0.1 + 0.3 * 49.0 / 99.0}};
  for (const auto& c : cases) {
    auto enemy = Enemy(c.level);
    enemy->type = 0;
    const double maximum = std::max(1.0, enemy->get_max_hp());
    enemy->status_for_write().hp = maximum * c.threshold;
    // The record's HP counts in the maximum: keep it below the status value.
    ASSERT_EQ(enemy->get_max_hp(), maximum);
    // HP exactly on the threshold already counts as danger; one percent more does not.
    EXPECT_TRUE(enemy->is_in_danger()) << c.level;
    enemy->status_for_write().hp = maximum * c.threshold * 1.01;
    EXPECT_FALSE(enemy->is_in_danger()) << c.level;
  }
  auto down = Enemy();
  down->type = 0;
  down->status_for_write().hp = 0.5;
  EXPECT_TRUE(down->is_in_danger());
}

TEST_F(EnemyTest, MoneyIsDerivedFromTheLevelUntilSet) {
  // While no amount is set, the answer depends on the effect asked with: at level 5 this one
  // yields 30, a null effect 0, and the one whose first value is 61 lets nothing be taken.
  const unit::money_effect_t effect{62, {0, 30, 0.0f}};
  const unit::money_effect_t other{61, {0, 30, 0.0f}};
  auto enemy = Enemy(5);
  EXPECT_EQ(enemy->get_money(&effect), 30);
  EXPECT_EQ(enemy->get_money(nullptr), 0);
  EXPECT_EQ(enemy->take_money(&other, 10), 0);
  EXPECT_EQ(enemy->add_money(-5), 0);
  // None of the calls so far may fix the amount: neither asking, nor taking with the other effect,
  // nor adding a negative sum. The next take can therefore still work from the derived 30.
  EXPECT_FALSE(enemy->get_npc_status().money_set);
  EXPECT_EQ(enemy->take_money(&effect, 1000), 30) << "at most the derived amount";
  // The take has set the amount to what was left, so the enemy doesn't derive another 30.
  EXPECT_EQ(enemy->get_money(&effect), 0);

  auto rich = Enemy(5);
  EXPECT_EQ(rich->add_money(7), 7) << "an unset amount starts from 0";
  EXPECT_EQ(rich->get_money(&effect), 7);
  // The return value is the part that fitted. With 7 already held, only INT32_MAX - 7 can be added
  // before the sum would overflow, and after that even 1 more is refused with 0.
  EXPECT_EQ(rich->add_money(INT32_MAX), INT32_MAX - 7);
  EXPECT_EQ(rich->add_money(1), 0);
}

TEST_F(EnemyTest, CarriedItemsGoToTheFrontUnwornAndAreTakenByPredicate) {
  auto enemy = Enemy();
  // An empty item is ignored rather than stored as an entry with id 0.
  enemy->carry(velkor::data::item_t{});
  EXPECT_TRUE(enemy->get_npc_status().carried.empty());
  auto sword = Item(kSword);
  // The wearer is set on purpose, to show that carry clears it on the stored item.
  sword.wearer = kRace;
  enemy->carry(Item(kHerb));
  enemy->carry(sword);
  ASSERT_EQ(enemy->get_npc_status().carried.size(), 2u);
  EXPECT_EQ(enemy->get_npc_status().carried.front().id, kSword);
  EXPECT_EQ(enemy->get_npc_status().carried.front().wearer, 0);
  EXPECT_TRUE(enemy->any_carried([](const velkor::data::item_t& item) { return item.id == kHerb; }));
  EXPECT_EQ(enemy->take_carried([](const velkor::data::item_t& item) { return item.id == kHerb; }).id, kHerb);
  // The first call removed the only herb, so the same predicate now matches nothing and an empty
  // item with id 0 comes back.
  EXPECT_EQ(enemy->take_carried([](const velkor::data::item_t& item) { return item.id == kHerb; }).id, 0);
}

TEST_F(EnemyTest, TheNpcRecordRoundTripsAndExperienceRestartsAtItsLevel) {
  auto enemy = Enemy(3);
  // Going up to 4 and then down to 2 pulls the level and the highest level apart, so the restored
  // record can show that both are kept: 2 and 4.
  EXPECT_EQ(enemy->set_level(4).kind, 2);
  EXPECT_EQ(enemy->get_npc_status().stored_level, 4);
  EXPECT_EQ(enemy->set_level(2).kind, -1);
  (void)enemy->status_for_write();
  enemy->carry(Item(kHerb));
  enemy->carry(Item(kSword));
  enemy->add_money(12);
  velkor::data::condition_entry_t entry;
  entry.condition_id = 0x24000019;
  entry.remaining = 2.5;
  enemy->get_conditions_mut()->append(velkor::data::passive_kind(0), entry);
  enemy->status_for_write().hp = 33.5;
  // Saved passes the record of kRace, so the restored unit can only point at the second race if
  // loading follows form_id.
  enemy->status_for_write().form_id = kRace + 1;

  const std::vector<std::uint8_t> bytes = unit::encode_npc_status(enemy->get_npc_status());
  auto restored = Saved(bytes);
  const npc_status_t& record = restored->get_npc_status();
  EXPECT_EQ(record.level.level, 2);
  EXPECT_EQ(record.level.highest, 4);
  // Experience isn't carried over from the old unit: it restarts at the threshold of the restored
  // level, which is 100 for level 2.
  EXPECT_EQ(record.level.experience, 100);
  EXPECT_EQ(record.stored_level, 2);
  EXPECT_EQ(record.hp, 33.5);
  EXPECT_EQ(record.form_id, kRace + 1);
  EXPECT_EQ(restored->info, velkor::info::find_unitinf(kRace + 1));
  ASSERT_EQ(record.carried.size(), 2u);
  EXPECT_EQ(record.carried[0].id, kSword);
  EXPECT_EQ(record.carried[1].id, kHerb);
  EXPECT_EQ(record.carried[1].stack_count, 3);
  EXPECT_TRUE(record.money_set);
  EXPECT_EQ(record.money, 12);
  EXPECT_TRUE(restored->has_condition(0x24000019));
  EXPECT_TRUE(restored->is_flagged());

  // The same level leaves the saved bytes valid.
  velkor::tree_array_writer_t properties;
  // Writing the properties leaves encoded bytes that count as valid, so there is something for
  // set_level to drop if it treated an unchanged level as a change.
  restored->write_properties(properties);
  EXPECT_TRUE(restored->blob_valid());
  EXPECT_EQ(restored->set_level(2).kind, 0);
  EXPECT_TRUE(restored->blob_valid());
}

TEST_F(EnemyTest, ARecordWrittenAgainFillsTheKeptBytesWithoutTheHeap) {
  auto enemy = Enemy(3);
  enemy->carry(Item(kHerb));
  enemy->add_money(12);
  enemy->status_for_write().hp = 33.5;
  std::vector<std::uint8_t> kept;
  // This first call grows kept to the size the record needs. Only the HP value changes before the
  // second call, which can then reuse that room.
  unit::encode_npc_status_into(enemy->get_npc_status(), kept);
  EXPECT_EQ(kept, unit::encode_npc_status(enemy->get_npc_status()));

  enemy->status_for_write().hp = 21.5;
  const std::vector<std::uint8_t> fresh = unit::encode_npc_status(enemy->get_npc_status());
  // Counting starts when this object is made. The fresh copy is encoded before it because that
  // call returns a new vector, whose allocation would otherwise be counted.
  const test_support::AllocationCount count;
  unit::encode_npc_status_into(enemy->get_npc_status(), kept);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(kept, fresh) << "the old bytes are replaced, not appended to";
}

TEST_F(EnemyTest, DamagedOrOldRecordsReadWithDefaults) {
  // Not an array: the default record.
  auto not_array = Saved({0x04, 0x05});
  EXPECT_EQ(not_array->get_npc_status().level.level, 1);
  EXPECT_EQ(not_array->get_npc_status().hp, DBL_MAX);

  // An old record: a carried unit id in element 6, the array ending before element 8; a
  // level that is not an integer reads as 1.
  velkor::tree_array_writer_t old;
  // Each nested writer is dropped at once, so elements 0 to 2 are empty arrays. That puts the
  // level 2.5 at element 3, the highest level at 4, the HP at 5 and the bare unit id at 6.
  for (int i = 0; i < 3; ++i) velkor::tree_array_writer_t::open_nested(old);
  old.write_double(2.5);
  old.write_int(3);
  old.write_int(40);
  old.write_int(kHerb);
  auto restored = Saved(old.finish());
  const npc_status_t& record = restored->get_npc_status();
  EXPECT_EQ(record.level.level, 1);
  // The highest level is read on its own, so the unusable level next to it doesn't pull it down to
  // 1.
  EXPECT_EQ(record.level.highest, 3);
  EXPECT_EQ(record.stored_level, 1);
  EXPECT_EQ(record.hp, 40.0);
  ASSERT_EQ(record.carried.size(), 1u);
  EXPECT_EQ(record.carried[0].id, kHerb);
  EXPECT_FALSE(record.money_set);
}

TEST_F(EnemyTest, TheCarriedItemRollFollowsTheItemGenerator) {
  WriteConfig({{126, 1.0}, {127, 1.0}, {128, kHerb}, {129, 1.0}, {130, kSword}});
  const auto roll = [&] {
    // Leaves type unset, unlike Enemy, whose 0x200 would suppress the roll this test is about.
    unit::enemy_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(counter_);
    args.info = velkor::info::find_unitinf(kRace);
    args.level = 2;
    return std::make_shared<enemy_unit_t>(args);
  };
  // Takes a copy of the generator state. Putting it back before the second loop makes the six
  // rolls repeat one by one, which shows that the choice draws on rng_item. at(0) throws if a roll
  // gives no item.
  const auto state = system_->rng_item;
  std::vector<std::int32_t> first;
  for (int i = 0; i < 6; ++i) first.push_back(roll()->get_npc_status().carried.at(0).id);
  system_->rng_item = state;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(roll()->get_npc_status().carried.at(0).id, first[i]);
  EXPECT_EQ(roll()->get_npc_status().hp, 80.0) << "a new enemy starts full";
}

TEST_F(EnemyTest, OneCarriedItemIsStoredAsTheRecordItselfAndHugeLevelsStayInRange) {
  auto enemy = Enemy();
  enemy->carry(Item(kSword));
  // Written straight into the record, so highest is not raised along with it. After the round trip
  // highest still comes out no lower than the level.
  enemy->status_for_write().level.level = INT32_MAX;
  auto restored = Saved(unit::encode_npc_status(enemy->get_npc_status()));
  const npc_status_t& record = restored->get_npc_status();
  ASSERT_EQ(record.carried.size(), 1u);
  EXPECT_EQ(record.carried[0].id, kSword);
  EXPECT_EQ(record.level.level, INT32_MAX);
  EXPECT_EQ(record.level.highest, INT32_MAX);
  EXPECT_EQ(record.level.experience, INT32_MAX) << "past the level table: the top threshold";
  // If the straight line of the danger test ran on past level 100, the threshold at this level
  // would be millions of times the maximum HP.
  EXPECT_FALSE(restored->is_in_danger());
}

TEST_F(EnemyTest, AwarenessWithPassive91RegistersOnce) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kRace + 1, 91)});
  auto plain = Enemy();
  EXPECT_FALSE(plain->aware_enabled);
  EXPECT_EQ(plain->aware_state, 1);
  EXPECT_EQ(plain->awareness_value, 1.0);
  auto aware = Enemy(1, velkor::info::find_unitinf(kRace + 1));
  EXPECT_TRUE(aware->aware_enabled);
  EXPECT_EQ(aware->aware_state, -1);
  // This list is shared beyond the test, so the checks compare against its earlier size instead of
  // expecting it to be empty.
  auto& list = velkor::battle::unit::npc_unit_t::aware_npcs();
  const std::size_t before = list.size();
  std::vector<std::shared_ptr<velkor::battle::act::order_t>> orders;
  EXPECT_EQ(aware->update_awareness(orders, false, nullptr), 0) << "no player to notice on the first turn";
  // The unit has already been through update_awareness and is now registered by hand as well, yet
  // the list may grow by one entry only. The later call on plain must add nothing.
  aware->register_awareness();
  EXPECT_EQ(plain->update_awareness(orders, true, nullptr), 0);
  EXPECT_TRUE(orders.empty());
  plain->register_awareness();
  ASSERT_EQ(list.size(), before + 1);
  EXPECT_EQ(list.back(), aware);
  // Cuts the list back to its earlier size, so the entry added here doesn't stay behind for later
  // tests.
  list.resize(before);
}

}  // namespace
