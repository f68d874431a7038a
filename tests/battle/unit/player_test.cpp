/*
 * Exercises the player unit, much of whose state lives outside the unit: level and experience in
 * the player progress, MP and conditions in the player status, worn gear in the bag. Tests change
 * that shared state directly and then question a unit built by Player. Vision, equipment bonus and
 * special attack are kept between questions, so a change to conditions or gear may need
 * invalidate_player_passives before it shows. The order of change, question and invalidation
 * therefore matters in those tests.
 */
#include "battle/unit/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/sections/game_sections.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/party/player_status_record.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

using velkor::battle::unit::player_unit_t;
namespace unit = velkor::battle::unit;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kArmour = 0x23000001;

class PlayerTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    auto armour = game_tables::Item(kArmour, 7);
    // Gives the armour something to contribute; the equipment test needs a first bonus above zero
    // to tell worn from unworn.
    armour.base[0] = 10.0f;
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace), armour});
    system_ = &StartBattle();
  }
  std::shared_ptr<player_unit_t> Player() {
    unit::object_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(counter_);
    args.info = velkor::info::find_unitinf(kPlayerRace);
    args.type = 1;
    return std::make_shared<player_unit_t>(args);
  }
  // Goes through get_for_write on each call, so the tests keep no reference to the status between
  // steps.
  velkor::data::player_status_t& Status() { return velkor::data::player_status().get_for_write(); }

  velkor::battle::system_t* system_ = nullptr;
  std::int32_t counter_ = 1;
};

TEST_F(PlayerTest, ExperienceAndLevelsLiveInThePlayerProgress) {
  auto player = Player();
  EXPECT_EQ(player->add_exp(0).kind, 0);
  // 650 points lift the player from level 1 to 4 and no further, since level 5 starts at 1000.
  EXPECT_EQ(player->add_exp(650).kind, 2);
  EXPECT_EQ(player->get_level(), 4);
  EXPECT_EQ(player->get_peak_level(), 4);
  // The loss is far larger than the 650 held. Experience stops at 0 instead of going negative, and
  // the level falls back to 1.
  const auto fell = player->add_exp(-5000);
  EXPECT_EQ(fell.kind, -1);
  EXPECT_EQ(velkor::data::player_progress().experience, 0);
  EXPECT_EQ(player->get_level(), 1);

  // For the player set_level changes nothing and reports 0. change_level is the call that moves
  // the level, and it also sets the experience to that level's threshold, 1000 for level 5.
  EXPECT_EQ(player->set_level(5).kind, 0);
  EXPECT_EQ(player->get_level(), 1);
  EXPECT_EQ(player->change_level(5).kind, 2);
  EXPECT_EQ(player->get_level(), 5);
  EXPECT_EQ(velkor::data::player_progress().experience, 1000);
}

TEST_F(PlayerTest, StoredHpIsRaisedToOneOnlyUnderTheDifficultyFlag) {
  auto player = Player();
  player->store_hp(0.5);
  EXPECT_EQ(player->get_raw_hp(), 0.5);
  // Unlike an enemy's, the player's HP isn't cut to the maximum here: 30 is stored although the
  // clamp is on and the maximum is 10.
  EXPECT_FALSE(player->set_hp(30.0, true, 10.0));
  EXPECT_EQ(player->get_raw_hp(), 30.0);
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  difficulty.flags = 0x04;
  system_->difficulty = &difficulty;
  // NaN is in the list because comparisons with it are false, so a plain "less than 1" test would
  // let it through.
  for (double value : {0.5, -3.0, std::nan("")}) {
    player->store_hp(value);
    EXPECT_EQ(player->get_raw_hp(), 1.0) << value;
  }
  // The battle holds a pointer to the local record, so it is cleared before that record goes out
  // of scope. It also turns the flag off for the 0.9 below.
  system_->difficulty = nullptr;

  player->store_hp(0.9);
  const auto gauges = unit::clamp_player_gauges(*player, {100.0, 10, 10, 10.0f});
  // HP below one whole point reads as 0 in the gauges, although 0.9 is what is stored.
  EXPECT_EQ(gauges.hp, 0.0);
}

TEST_F(PlayerTest, GaugesAreReadClampedIntoZeroAndTheirMaxima) {
  Status().mp = 5;
  // Fourteen variables end at index 13, while the maximum MP is read from index 14. The maximum is
  // then 0, and the stored 5 reads as 0 too.
  velkor::data::ivalues().resize(14);
  EXPECT_EQ(unit::get_player_max_mp(), 0) << "fewer than fifteen integer variables";
  EXPECT_EQ(unit::get_player_mp(), 0);
  velkor::data::set_ivalue(14, 10);
  struct {
    std::int32_t stored;
    std::int32_t read;
  } const cases[] = {{-5, 0}, {15, 10}, {7, 7}};
  for (const auto& c : cases) {
    unit::set_player_mp(c.stored);
    EXPECT_EQ(unit::get_player_mp(), c.read) << c.stored;
  }
  EXPECT_EQ(unit::cap_by_player_mp(3), 3);
  // The last row left 7 stored, and asking for a capped cost of 3 has not spent any of it.
  EXPECT_EQ(unit::get_player_raw_mp(), 7);

  WriteConfig({{3, 4}, {4, 6}});
  // The result fits a base of 4 plus the bonus: 4 + 1 = 5. A bonus of -20 would take it below
  // zero, and it reads as 0.
  velkor::data::tp_bonus(velkor::data::dungeon_state_for_write()) = 1;
  EXPECT_EQ(unit::get_player_max_tp(), 5);
  velkor::data::tp_bonus(velkor::data::dungeon_state_for_write()) = -20;
  EXPECT_EQ(unit::get_player_max_tp(), 0);
}

TEST_F(PlayerTest, VisionAndThePassive16MaskAreWorkedOutOnceUntilInvalidated) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x7001, 65, 5),
                                                  game_tables::Passive(0x7001, 16, 0x03),
                                                  game_tables::Passive(0x7001, 16, 0x10)});
  auto player = Player();
  system_->conditions.vision_floor = 3;
  EXPECT_EQ(player->get_vision().range, 3);
  // The table is the player's; its passives come through the player status's conditions.
  velkor::data::condition_entry_t entry;
  entry.condition_id = 0x7001;
  // Appending the entries doesn't refresh the kept vision, so the range stays at the floor's 3
  // until the invalidation below and only then becomes 5.
  for (const auto& record : velkor::info::equal_range_passiveinf(0x7001)) {
    entry.source = &record;
    Status().passives.append(velkor::data::passive_kind(record.kind), entry);
  }
  EXPECT_EQ(player->get_vision().range, 3) << "kept until invalidated";
  velkor::data::invalidate_player_passives();
  EXPECT_EQ(player->get_vision().range, 5);
  // The values of both kind 16 records are combined bit by bit: 0x03 | 0x10 = 0x13. The result is
  // also stored in the status.
  EXPECT_EQ(player->get_passive16_mask(), 0x13);
  EXPECT_EQ(Status().kind16_mask, 0x13);

  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x7002, 29)});
  auto seeing = Player();
  for (const auto& record : velkor::info::equal_range_passiveinf(0x7002)) {
    entry.source = &record;
    Status().passives.append(velkor::data::passive_kind(record.kind), entry);
  }
  Status().vision = 4;
  const auto vision = seeing->get_vision();
  // With a passive of kind 29 held, seeing everything is reported through see_all and the range
  // reads 0, despite the 4 in the status and the floor's 3.
  EXPECT_EQ(vision.range, 0);
  EXPECT_TRUE(vision.see_all);
}

TEST_F(PlayerTest, TheEquipmentBonusIsKeptForTheExactStatusAndPassiveStamp) {
  auto player = Player();
  velkor::data::item_t armour;
  armour.id = kArmour;
  armour.info = velkor::info::find_unitinf(kArmour);
  armour.flags = velkor::data::item_t::kEquipment;
  armour.wearer = kPlayerRace;
  velkor::data::bag().modify().push_back(armour);
  const unit::status_t status{100.0, 20.0, 20.0, 20.0};
  const unit::status_t first = player->compute_equipment_bonus(status);
  EXPECT_GT(first[0] + first[1] + first[2] + first[3], 0.0);

  // Takes the armour off without a new stamp. The old bonus coming back proves that it was kept
  // and not worked out again.
  velkor::data::bag().modify().back().wearer = 0;
  EXPECT_EQ(player->compute_equipment_bonus(status), first) << "same status, same stamp";
  unit::status_t moved = status;
  // nextafter makes the smallest possible step, so the kept bonus must be matched on exact values.
  // The recalculation then finds the armour unworn and gives zeros, which are kept in turn until
  // the stamp changes.
  moved[2] = std::nextafter(moved[2], 100.0);
  EXPECT_EQ(player->compute_equipment_bonus(moved), (unit::status_t{})) << "one value moved";
  velkor::data::bag().modify().back().wearer = kPlayerRace;
  EXPECT_EQ(player->compute_equipment_bonus(moved), (unit::status_t{}));
  velkor::data::invalidate_player_passives();
  EXPECT_EQ(player->compute_equipment_bonus(moved), first) << "a new stamp";
}

TEST_F(PlayerTest, Passive58ChoosesASpecialAttackByTheWornGear) {
  auto special = game_tables::Passive(0x7003, 58);
  // The first number names the gear that must be worn and the last the attack it selects. The
  // zeros between them don't stand in the way of a match.
  const std::int32_t conditions[4] = {kArmour, 0, 0, 0x10000055};
  std::memcpy(reinterpret_cast<std::uint8_t*>(&special) + 16, conditions, sizeof conditions);
  Write<velkor::info::passiveinf_t>("btPassive", {special});
  auto player = Player();
  EXPECT_FALSE(player->has_custom_attack());
  EXPECT_EQ(Status().kind58_id, 0x22FFFFFF) << "the standard attack, chosen once";

  velkor::data::condition_entry_t entry;
  entry.condition_id = 0x7003;
  entry.source = &velkor::info::equal_range_passiveinf(0x7003).front();
  Status().passives.append(velkor::data::passive_kind(58), entry);
  velkor::data::item_t armour;
  armour.id = kArmour;
  armour.info = velkor::info::find_unitinf(kArmour);
  armour.flags = velkor::data::item_t::kEquipment;
  armour.wearer = kPlayerRace;
  velkor::data::bag().modify().push_back(armour);
  // The standard attack was already chosen by the question above, so without this call the new
  // passive and the worn armour would not be considered.
  velkor::data::invalidate_player_passives();
  unit::attack_profile_t profile;
  std::int32_t command = 0;
  player->get_attack_profile(profile, command);
  EXPECT_EQ(command, 0x220000F0);
  EXPECT_EQ(profile.attack_id, 0x10000055);
  EXPECT_FALSE(profile.is_standard);
  EXPECT_TRUE(player->has_custom_attack());
}

TEST_F(PlayerTest, FloorEventBit10AddsItsCondition) {
  auto player = Player();
  std::vector<std::int32_t> ids;
  player->collect_passive32(ids);
  EXPECT_TRUE(ids.empty());
  // 0x400 is 1 << 10, the bit in the test's name. Before this line no floor event was set by the
  // test, and the list stayed empty.
  system_->floor_event = std::make_unique<std::uint32_t>(0x400);
  player->collect_passive32(ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0x2400001E}));
}

}  // namespace
