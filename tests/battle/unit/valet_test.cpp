/*
 * Tests companions in a running battle: their place in the battle's ordered list, the hp and level
 * kept for them in party data, and the chain and neighbour queries that walk the list. The fixture
 * starts a battle, and each test then builds companions and players on it and drives them through
 * the system or the unit itself. Building a companion already changes shared party data, so it
 * matters whether a test stores hp before or after that step. Entering the ordered list is a
 * separate call, made by the tests that need it.
 */
#include "battle/unit/valet.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "data/sections/game_sections.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

using battle_test::UnitInfo;
using velkor::battle::valet_order_key;
using velkor::battle::unit::valet_args_t;
using velkor::battle::unit::valet_unit_t;

class ValetTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    system_ = &StartBattle();
  }

  // Builds a companion that points at the running battle but does not enter it in valet_order;
  // tests do that through register_valet or add_valet. Serials are taken from the same counter
  // that Player passes on.
  std::shared_ptr<valet_unit_t> Valet(std::int32_t id, valet_order_key key = {0, false},
                                      velkor::battle::grid_point_t cell = {0, 0}) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(id)));
    valet_args_t args;
    args.owner = system_;
    args.serial = velkor::battle::unit::take_serial(counter_);
    args.info = infos_.back().get();
    args.cell = cell;
    args.order = key.order;
    args.late = key.late;
    // Joining copies this into the party entry, where the joining test reads 7 back.
    args.stored_value = 7;
    return std::make_shared<valet_unit_t>(args);
  }
  // The hp goes straight into raw_hp, so a test can put the player below one hp without passing
  // through any damage logic. The unit must be put into units by hand for the system to find it.
  std::shared_ptr<battle_test::TestUnit> Player(velkor::battle::grid_point_t cell, double hp = 50.0) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(0x21000001)));
    auto player = battle_test::MakeUnit(system_, *infos_.back(), cell, counter_);
    player->type = 1;
    player->raw_hp = hp;
    system_->units[player->serial] = player;
    return player;
  }
  // Lists the keys under which entries are filed, in map order. Expired entries are not skipped,
  // so a leftover shows up in a comparison, and a key changed only on the unit does not.
  std::vector<valet_order_key> Keys() {
    std::vector<valet_order_key> keys;
    for (const auto& [key, weak] : system_->valet_order) keys.push_back(key);
    return keys;
  }

  velkor::battle::system_t* system_ = nullptr;
  std::int32_t counter_ = 1;
  // Units hold raw pointers to these records. Owning each through a unique_ptr keeps its address
  // fixed when the vector grows.
  std::vector<std::unique_ptr<velkor::info::unitinf_t>> infos_;
};

// Both companions ask for order 3. The first keeps it and the second gets 3 + 1 = 4, which must
// agree on the unit, in the list and in the map by serial.
TEST_F(ValetTest, RegisteringATakenKeyMovesPastTheLastKey) {
  auto first = Valet(101, {3, false});
  auto second = Valet(102, {3, false});
  system_->register_valet(first);
  system_->register_valet(second);
  EXPECT_TRUE((second->order_key == valet_order_key{4, false}));
  EXPECT_EQ(system_->valets_by_id.at(102).lock(), second);
  EXPECT_TRUE((system_->valet_key_by_serial.at(second->serial) == valet_order_key{4, false}));
  // Entering a companion twice adds no second entry.
  system_->register_valet(first);
  EXPECT_EQ(system_->valet_order.size(), 2u);
  // A depth left above zero would stop later walks from erasing gone entries.
  EXPECT_EQ(system_->walk_depth, 0);
}

// The null is removed from the caller's own list, leaving three. The two companions at order 2
// keep their input order, so a stays at 2 and b is raised to 3, while 5 is already larger and
// stays.
TEST_F(ValetTest, AddValetsSortsStablyAndMakesKeysStrictlyIncreasing) {
  auto late = Valet(101, {5, true});
  auto a = Valet(102, {2, false});
  auto b = Valet(103, {2, false});
  std::vector<std::shared_ptr<valet_unit_t>> list{late, nullptr, a, b};
  system_->add_valets(list);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(Keys(), (std::vector<valet_order_key>{{2, false}, {3, false}, {5, true}}));
  EXPECT_TRUE((b->order_key == valet_order_key{3, false}));

  // A key lowered after entry is renumbered at the next addition; expired entries drop out.
  auto gone = Valet(104, {6, true});
  system_->register_valet(gone);
  // The list holds only weak pointers, so dropping this last strong one leaves an expired entry
  // under order 6.
  gone.reset();
  late->order_key = {1, false};
  auto added = Valet(105, {9, true});
  system_->add_valet(added);
  // The late companion now leads with 1, a and b keep 2 and 3, and order 6 has vanished with its
  // companion. The map by serial must shrink to the same four.
  EXPECT_EQ(Keys(), (std::vector<valet_order_key>{{1, false}, {2, false}, {3, false}, {9, true}}));
  EXPECT_EQ(system_->valet_order.begin()->second.lock(), late);
  EXPECT_EQ(system_->valet_key_by_serial.size(), 4u);
}

// The reverse of the case above: with one live companion the entry stays filed under 4, although
// the unit itself now says 1.
TEST_F(ValetTest, ASingleLiveCompanionIsNeverRenumbered) {
  auto only = Valet(101, {4, false});
  system_->register_valet(only);
  only->order_key = {1, false};
  system_->normalize_valet_order();
  EXPECT_EQ(Keys(), (std::vector<valet_order_key>{{4, false}}));
}

TEST_F(ValetTest, JoiningRefillsThePartyEntryAndMarksTheCompanionActive) {
  // Must come before the companion is built, because joining reads the stored hp. A value of 0.5
  // is below one and is refilled to 1.0, NaN ends the same way, and an id with nothing stored gets
  // DBL_MAX.
  velkor::data::set_valet_hp(101, 0.5);
  const std::uint64_t generation = velkor::battle::companion_generation();
  auto down = Valet(101);
  EXPECT_EQ(velkor::data::get_valet_hp(101), 1.0);
  EXPECT_EQ(velkor::battle::companion_generation(), generation + 1);
  auto fresh = Valet(102);
  EXPECT_EQ(velkor::data::get_valet_hp(102), DBL_MAX);
  EXPECT_EQ(velkor::data::player_status().get().valets.at(102)->get().value, 7);
  EXPECT_EQ(velkor::data::active_valets().count(102), 1u);
  EXPECT_TRUE(fresh->joined);
  EXPECT_EQ(fresh->get_vision().range, 2);
  velkor::data::set_valet_hp(102, std::nan(""));
  auto nan_hp = Valet(102);
  EXPECT_EQ(velkor::data::get_valet_hp(102), 1.0);
}

TEST_F(ValetTest, StoredHpNeverReadsAsZeroAndTheDifficultyFlagKeepsOneHp) {
  auto valet = Valet(101);
  valet->store_valet_hp(0.0);
  // This is DBL_MIN, the smallest positive normal double, which takes the place of a stored zero.
  EXPECT_EQ(velkor::data::get_valet_hp(101), 2.2250738585072014e-308);
  EXPECT_EQ(valet->get_raw_hp(), 2.2250738585072014e-308);
  EXPECT_FALSE(valet->set_hp(40.0, true, 10.0));
  EXPECT_EQ(valet->get_raw_hp(), 40.0);

  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  difficulty.flags = 0x04;
  // The system keeps a bare pointer to this local record, so it has to be cleared before the test
  // returns.
  system_->difficulty = &difficulty;
  // With the flag set, a fraction, a negative value and NaN are all raised to exactly 1.0.
  for (double value : {0.3, -5.0, std::nan("")}) {
    valet->store_valet_hp(value);
    EXPECT_EQ(valet->get_raw_hp(), 1.0) << value;
  }
  system_->difficulty = nullptr;
}

TEST_F(ValetTest, TheFirstSyncSettlesACompanionThatJoinedDown) {
  auto valet = Valet(101);
  // Has to follow construction, since joining would have refilled the 0.5. The sync then finds the
  // companion down, sets its own hp to 0 and takes it out of the active set.
  valet->store_valet_hp(0.5);
  const std::uint64_t generation = velkor::battle::companion_generation();
  valet->sync_party_record();
  EXPECT_TRUE(valet->dead_on_join);
  EXPECT_EQ(valet->get_raw_hp(), 0.0);
  EXPECT_EQ(velkor::data::active_valets().count(101), 0u);
  EXPECT_EQ(velkor::data::get_valet_hp(101), DBL_MAX) << "refilled for the next time it joins";
  // The counter was read after the join, so this shows that settling a down companion does not
  // raise it again.
  EXPECT_EQ(velkor::battle::companion_generation(), generation);
}

// Level 2 starts at 100 experience and level 3 at 300. Lowering from 4 to 2 drops 650 to 100;
// raising to 3 with 250 lifts it to 300. Adding 1000 then gives 1300, which reaches level 5.
TEST_F(ValetTest, LevelsLiveInTheCompanionRecord) {
  auto& record = velkor::data::valets_section().modify()[101];
  record.unit_id = 101;
  record.level.level = 4;
  record.level.highest = 4;
  record.level.experience = 650;
  auto valet = Valet(101);
  EXPECT_EQ(valet->get_level(), 4);
  EXPECT_EQ(valet->set_level(2).kind, -1);
  EXPECT_EQ(record.level.experience, 100) << "lowering restarts at the new level's threshold";
  record.level.experience = 250;
  EXPECT_EQ(valet->set_level(3).kind, 1);
  EXPECT_EQ(record.level.experience, 300) << "raising keeps the experience, clamped into the level";
  EXPECT_EQ(valet->add_exp(0).kind, 0);
  EXPECT_EQ(valet->add_exp(1000).kind, 2);
  EXPECT_EQ(valet->get_level(), 5);
  EXPECT_GE(valet->get_bond(), 0);

  // No level record was set up for this id, so setting a level reports no change and the level
  // reads as 1.
  auto stranger = Valet(555);
  EXPECT_EQ(stranger->set_level(9).kind, 0);
  EXPECT_EQ(stranger->get_level(), 1);
}

// In list order the player and first stand on adjacent cells, as do second and third, but first
// and second are far apart. That gap yields two chains of two, and index is the asking unit's
// position in its chain.
TEST_F(ValetTest, TheChainKeepsNeighboursThatStandNextToEachOther) {
  auto player = Player({5, 5});
  auto first = Valet(101, {1, false}, {5, 6});
  auto second = Valet(102, {2, false}, {9, 9});
  auto third = Valet(103, {3, false}, {9, 10});
  std::vector<std::shared_ptr<valet_unit_t>> list{first, second, third};
  system_->add_valets(list);

  auto chain = second->get_chain();
  EXPECT_EQ(chain.units, (std::vector<std::shared_ptr<velkor::battle::unit::unit_t>>{second, third}));
  EXPECT_EQ(chain.index, 0);
  chain = first->get_chain();
  EXPECT_EQ(chain.units, (std::vector<std::shared_ptr<velkor::battle::unit::unit_t>>{player, first}));
  EXPECT_EQ(chain.index, 1);
  chain = velkor::battle::unit::get_chain_of(*player);
  EXPECT_EQ(chain.units, (std::vector<std::shared_ptr<velkor::battle::unit::unit_t>>{player, first}));
  EXPECT_EQ(chain.index, 0);

  EXPECT_EQ(first->chain_prev(false, false), player);
  EXPECT_EQ(third->chain_next(false), nullptr);
  EXPECT_EQ(second->chain_next(false), third);
  EXPECT_EQ(velkor::battle::unit::player_chain_next(*player, true), first);

  // A companion that is down leaves the list and splits the chain at its place.
  second->store_valet_hp(0.5);
  chain = third->get_chain();
  EXPECT_EQ(chain.units, (std::vector<std::shared_ptr<velkor::battle::unit::unit_t>>{third}));
  // An index of -1 tells that the asking unit is not part of the chain.
  EXPECT_EQ(second->get_chain().index, -1);
  EXPECT_EQ(third->chain_prev(false, true), first);

  player->raw_hp = 0.5;
  // Only the first argument differs between these two calls: true refuses a player at 0.5 hp,
  // false still returns it.
  EXPECT_EQ(first->chain_prev(true, false), nullptr);
  EXPECT_EQ(first->chain_prev(false, false), player);
}

// The flag asks for living companions only. At 0.5 hp both still exist but do not count as living,
// so each query answers differently for true and false. The companion with id 0 cannot be asked
// for by id, yet it is still among the two collected sources.
TEST_F(ValetTest, CompanionQueriesTellExistingFromLiving) {
  auto zero = Valet(0, {1, false});
  auto weak = Valet(101, {2, false});
  system_->register_valet(zero);
  system_->register_valet(weak);
  EXPECT_FALSE(system_->is_unit_alive(0, false)) << "id 0 is never asked for";
  weak->store_valet_hp(0.5);
  zero->store_valet_hp(0.5);
  EXPECT_TRUE(system_->is_unit_alive(101, false));
  EXPECT_FALSE(system_->is_unit_alive(101, true));
  EXPECT_EQ(system_->find_valet_by_id(101, false), weak);
  EXPECT_EQ(system_->find_valet_by_id(101, true), nullptr);
  EXPECT_FALSE(system_->is_unit_alive(555, false));
  EXPECT_FALSE(system_->any_companion(true));
  EXPECT_TRUE(system_->any_companion(false));
  EXPECT_EQ(system_->count_living_companions(), 0);
  EXPECT_EQ(system_->collect_global_sources(false).size(), 2u);
  EXPECT_TRUE(system_->collect_global_sources(true).empty());
}

TEST_F(ValetTest, NeighboursInTheOrderEndWithThePlayer) {
  auto player = Player({5, 5});
  auto first = Valet(101, {1, false});
  auto second = Valet(102, {2, false});
  auto third = Valet(103, {3, false});
  system_->add_valet(first);
  system_->add_valet(second);
  system_->add_valet(third);
  // Stored as a tiny positive number rather than zero, which still counts as not living.
  third->store_valet_hp(0.0);
  EXPECT_EQ(system_->last_living_companion_or_player(), second);
  EXPECT_EQ(system_->first_companion(true), first);
  EXPECT_EQ(system_->next_companion(*first, false), second);
  EXPECT_EQ(system_->next_companion(*second, true), nullptr) << "the third is not living";
  EXPECT_EQ(system_->prev_companion(*first, false), player);
  player->raw_hp = 0.5;
  EXPECT_EQ(system_->prev_companion(*first, true), nullptr);
  EXPECT_EQ(system_->prev_companion(*first, false), player);

  // The key depends on the unit's type: the player gets the largest 32-bit value, type 2 its own
  // order key, and type 4 a fixed value halfway up the range.
  EXPECT_TRUE((system_->order_key_of(*player) == valet_order_key{0xFFFFFFFFu, false}));
  second->type = 2;
  EXPECT_TRUE((system_->order_key_of(*second) == valet_order_key{2, false}));
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(0x21000077)));
  auto enemy = battle_test::MakeUnit(system_, *infos_.back(), {1, 1}, counter_);
  enemy->type = 4;
  EXPECT_TRUE((system_->order_key_of(*enemy) == valet_order_key{0x7FFFFFFFu, false}));
}

TEST_F(ValetTest, CountingInsideAnotherWalkLeavesGoneEntries) {
  auto first = Valet(101, {1, false});
  system_->add_valet(first);
  {
    auto gone = Valet(102, {2, false});
    system_->add_valet(gone);
  }
  // Stands in for an outer walk over the list. The inner count skips the expired entry but must
  // not erase it, since that could invalidate the outer walk's iterator.
  ++system_->walk_depth;
  EXPECT_EQ(system_->count_living_companions(), 1);
  EXPECT_EQ(system_->valet_order.size(), 2u);
  --system_->walk_depth;
  EXPECT_EQ(system_->count_living_companions(), 1);
  EXPECT_EQ(system_->valet_order.size(), 1u) << "the outermost walk erases";
  EXPECT_EQ(system_->walk_depth, 0);
}

}  // namespace
