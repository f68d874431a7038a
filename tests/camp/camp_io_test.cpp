// The camp's side of the game-data interface on small tables.
#include "camp/camp_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/items/item_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
using data::item_t;
using game_tables::Item;
using velkor::camp::camp_io_t;
using velkor::camp::io_t;

// Checks camp_io_t against small unit, skill and configuration tables that SetUp writes before
// every test. A test usually fills the shared bag through Bag(), calls io_ with positions in that
// bag, then reads the records back to see what the call changed. Because positions are plain
// indices into the bag, the order of the records in a Bag() call decides which item each later
// index means. Status and gauge tests read the player's unit record and the game variables
// instead.
constexpr int32_t kPlayer = 10;
constexpr int32_t kPotion = 0x06000001;   // use kind 2
constexpr int32_t kScroll = 0x06000002;   // use kind 3, skill kind 15
constexpr int32_t kTonic = 0x06000003;    // use kind 4, skill kind 14
constexpr int32_t kSword = 0x07000001;
constexpr int32_t kArmour = 0x08000001;
constexpr int32_t kMail = 0x08000002;

// The use kind travels in value_switch, the field that separates the three consumables here: the
// potion, scroll and tonic are otherwise built alike.
velkor::info::unitinf_t Consumable(int32_t id, uint8_t use_kind) {
  velkor::info::unitinf_t kind = Item(id, 6, 0x01, 9);
  kind.value_switch = use_kind;
  return kind;
}

// The value lands in base[0], so two kinds of one type can still differ: kArmour gets 7 and kMail
// gets 11, which the status test relies on when it swaps one for the other.
velkor::info::unitinf_t Gear(int32_t id, int32_t type, float value) {
  velkor::info::unitinf_t kind = Item(id, type, 0x01, 0x01);
  kind.base[0] = value;
  return kind;
}

class CampIoTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // Entry 6 is the level cap of 5 that the player query test reaches, entry 10 holds 99, the
    // level where the plus level test stops, and entry 81 is read back as 2.5.
    WriteConfig({{6, 5}, {10, 99}, {81, 2.5}});
    velkor::info::unitinf_t player = game_tables::Race(kPlayer, 0x01);
    // Gives 10, 20, 30 and 40, four distinct values, so a mixed-up index would show in the base
    // status.
    for (int i = 0; i < 4; ++i) player.base[i] = 10.0f * (i + 1);
    Write<velkor::info::unitinf_t>("btUnit", {player, Consumable(kPotion, 2), Consumable(kScroll, 3),
                                              Consumable(kTonic, 4), Gear(kSword, 7, 5.0f),
                                              Gear(kArmour, 8, 7.0f), Gear(kMail, 8, 11.0f)});
    // Only the scroll and the tonic get a skill record. The potion has none, which is what lets a
    // test show that use kind 2 works without one.
    auto scroll = game_tables::Zeroed<velkor::info::skillinf_t>();
    scroll.id = kScroll;
    scroll.effect_kind = 15;
    auto tonic = game_tables::Zeroed<velkor::info::skillinf_t>();
    tonic.id = kTonic;
    tonic.effect_kind = 14;
    Write<velkor::info::skillinf_t>("btSkill", {scroll, tonic});
    // Makes the kPlayer record the player's unit, so the base status and the race in the level
    // info come from it.
    data::set_ivalue(0, kPlayer);
  }

  // Builds a record from the tables, so the id must be one that SetUp wrote. Only one of the other
  // arguments takes effect: wearer for equipment, count for everything else. A wearer of 0 means
  // that nobody wears the piece.
  static item_t Make(int32_t id, int32_t count = 1, int32_t wearer = 0) {
    item_t item;
    item.init(velkor::info::find_unitinf(id), 2);
    if (item.is_equipment())
      item.wearer = wearer;
    else
      item.stack_count = count;
    return item;
  }
  static void Bag(std::vector<item_t> records) { data::bag().modify() = std::move(records); }

  camp_io_t io_;
};

TEST_F(CampIoTest, TakeItemsFromStacksThenTheRecord) {
  struct Case {
    int32_t stack, count, result, taken;
    std::size_t left;
  };
  // Asking for 7 of a stack of 5 takes 5 and removes the record, and asking for 0 succeeds with
  // nothing taken. A request larger than the stack is therefore not refused; the caller must read
  // the second number to learn how many went.
  for (const Case& c : {Case{5, 3, io_t::done, 3, 1}, Case{5, 7, io_t::done, 5, 0}, Case{5, 0, io_t::done, 0, 1},
                        Case{1, 1, io_t::done, 1, 0}}) {
    Bag({Make(kPotion, c.stack)});
    const io_t::count_result_t result = io_.take_items(&data::bag(), 0, c.count);
    EXPECT_EQ(result.first, c.result) << c.stack << " " << c.count;
    EXPECT_EQ(result.second, c.taken) << c.stack << " " << c.count;
    EXPECT_EQ(data::bag().records().size(), c.left) << c.count;
  }
  Bag({Make(kSword, 1, kPlayer)});
  // Read before the call because taking a worn piece has to alter the player's passives; a changed
  // count afterwards is the evidence that it was unequipped on the way out.
  const int32_t changes = data::player_passives_change_count();
  EXPECT_EQ(io_.take_items(&data::bag(), 0, 1), (io_t::count_result_t{io_t::done, 1}));
  EXPECT_NE(data::player_passives_change_count(), changes) << "the worn piece came off first";
  EXPECT_EQ(io_.take_items(&data::bag(), 3, 1), (io_t::count_result_t{io_t::refused, 0})) << "outside the bag";
}

TEST_F(CampIoTest, PlusLevelMovesUpToTheCap) {
  struct Case {
    int32_t level, delta, result, applied, stored;
  };
  // From 97, a delta of 5 is cut to 2 and stores 99. A delta of 0 is refused, yet a negative delta
  // or one at the cap answers done with 0 applied, so done alone does not mean that the level
  // moved.
  for (const Case& c : {Case{97, 5, io_t::done, 2, 99}, Case{97, 0, io_t::refused, 0, 97}, Case{99, 1, io_t::done, 0, 99},
                        Case{5, -3, io_t::done, 0, 5}}) {
    item_t sword = Make(kSword);
    sword.level = c.level;
    Bag({sword});
    const io_t::count_result_t result = io_.config_item_op_b(&data::bag(), 0, c.delta);
    EXPECT_EQ(result.first, c.result) << c.level << " " << c.delta;
    EXPECT_EQ(result.second, c.applied) << c.level << " " << c.delta;
    EXPECT_EQ(data::bag().records()[0].level, c.stored) << c.level << " " << c.delta;
  }
  // The loop left a sword of level 5 in the bag; raising it in place gives the yes-or-no check a
  // piece exactly at the cap.
  data::bag().modify()[0].level = 99;
  EXPECT_TRUE(io_.config_item_op_a(&data::bag(), 0, -1));
  EXPECT_FALSE(io_.config_item_op_a(&data::bag(), 0, 1)) << "at the cap";
  Bag({Make(kPotion)});
  EXPECT_FALSE(io_.config_item_op_a(&data::bag(), 0, 1)) << "not equipment";
  // Index 4 lies outside a bag of one record. This call answers done with 0 applied, whereas
  // take_items answers refused for such an index.
  EXPECT_EQ(io_.config_item_op_b(&data::bag(), 4, 1), (io_t::count_result_t{io_t::done, 0}));
}

TEST_F(CampIoTest, ConsumablesByUseKindAndSkill) {
  // Positions used below: 0 potion, 1 scroll, 2 tonic, 3 sword. Index 9 is outside the bag.
  Bag({Make(kPotion, 3), Make(kScroll, 3), Make(kTonic, 1), Make(kSword)});
  EXPECT_TRUE(io_.can_use_item(0)) << "use kind 2 needs no skill";
  EXPECT_TRUE(io_.can_use_item(1));
  EXPECT_TRUE(io_.can_use_item(2));
  EXPECT_FALSE(io_.can_use_item(3));
  EXPECT_FALSE(io_.can_use_item(9));
  EXPECT_EQ(io_.get_item_use_state(0), 1);
  EXPECT_EQ(io_.get_item_use_state(3), 0);

  struct Case {
    int32_t index, b, c, result;
  };
  // The potion is refused even with both picks, and the scroll is refused unless both are given.
  // With both, the scroll's stack of 3 drops to 2 and is kept, while the single tonic is used up
  // and its record removed.
  for (const Case& c : {Case{0, 1, 1, io_t::refused}, Case{1, 0, 1, io_t::refused}, Case{1, 1, 0, io_t::refused},
                        Case{1, 1, 1, io_t::kept}, Case{2, 1, 1, io_t::removed}, Case{9, 1, 1, io_t::refused}}) {
    data::item_t pick;
    // The b and c columns only choose between a null pointer and the address of a default item.
    EXPECT_EQ(io_.consume_item(c.index, nullptr, c.b != 0 ? &pick : nullptr, c.c != 0 ? &pick : nullptr),
              c.result)
        << c.index << " " << c.b << " " << c.c;
  }
  // Exactly one scroll is gone from three, so the two refused attempts on it took nothing.
  EXPECT_EQ(data::bag().records()[1].stack_count, 2);
  EXPECT_EQ(data::bag().records().size(), 3u);
}

TEST_F(CampIoTest, EquipChecksAcceptCursedOnlyWhenAsked) {
  // The cursed armour is worn and fills the slot that the mail, of the same type, would need.
  item_t cursed = Make(kArmour, 1, kPlayer);
  cursed.flags |= item_t::kCursed;
  Bag({cursed, Make(kMail), Make(kPotion)});
  EXPECT_FALSE(io_.equip_check(1, false)) << "cursed gear in the slot";
  EXPECT_TRUE(io_.equip_check(1, true));
  EXPECT_TRUE(io_.equip_check_alias(1, true));
  EXPECT_FALSE(io_.equip_check(7, true));
  EXPECT_FALSE(io_.can_unequip(0, false));
  EXPECT_TRUE(io_.can_unequip(0, true));
  EXPECT_FALSE(io_.can_unequip(2, true)) << "not equipment";
  EXPECT_FALSE(io_.is_item_movable(&data::bag(), 0));
  EXPECT_TRUE(io_.is_item_movable(&data::bag(), 1));
  EXPECT_FALSE(io_.is_item_movable(&data::bag(), 3));
  // The mail may be moved, as shown above, but not from the bag into that same bag.
  EXPECT_FALSE(io_.can_move_item(&data::bag(), &data::bag(), 1));
  EXPECT_EQ(io_.equip_item(1, nullptr), io_t::done);
  EXPECT_EQ(io_.unequip_item(1), io_t::done);
  EXPECT_EQ(data::bag().records()[1].wearer, 0);
}

TEST_F(CampIoTest, StatusSheetComparesACandidateOfTheSameType) {
  Bag({Make(kSword, 1, kPlayer), Make(kArmour, 1, kPlayer), Make(kMail)});
  // With no candidate there is nothing to compare, so the differences stay 0. The worn sword and
  // armour fill the first two equipment entries; the unworn mail appears nowhere.
  const data::status_sheet_t plain = io_.get_player_status_sheet(nullptr, true, 0x123456);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.differences[i], 0) << i;
  EXPECT_FALSE(plain.equipment[0].empty());
  EXPECT_FALSE(plain.equipment[1].empty());
  EXPECT_TRUE(plain.equipment[2].empty());

  const data::status_sheet_t standard = io_.get_player_status_sheet_default();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(standard.totals[i], plain.totals[i]);

  const data::status_values_t base = io_.get_player_base_status();
  EXPECT_EQ(base, (data::status_values_t{10.0, 20.0, 30.0, 40.0}));
  double armour[4], mail[4];
  data::add_to_cleared_status(data::bag().records()[1], armour, base.data());
  data::add_to_cleared_status(data::bag().records()[2], mail, base.data());
  // If both pieces gave the same amount, the expected difference would be 0 and the next check
  // could pass with the candidate ignored.
  ASSERT_NE(armour[2], mail[2]);
  const data::status_sheet_t compared = io_.get_player_status_sheet(&data::bag().records()[2], true, 0);
  // Each total is cut to a whole number before subtracting, so the order matters: totals of 41.2
  // and 37.9 would give 41 - 37 = 4, not 3.
  EXPECT_EQ(compared.differences[2], static_cast<int32_t>(base[2] + mail[2]) - static_cast<int32_t>(base[2] + armour[2]))
      << "the candidate takes the worn armour's place";
  EXPECT_EQ(compared.differences[1], 0) << "the worn sword still counts";

  // A candidate need not be in the bag. This one is of the worn armour's own kind at level 3, and
  // its plus level appears in the given colour, written as six hex digits with the leading zero
  // kept.
  item_t same_kind = Make(kArmour);
  same_kind.level = 3;
  const data::status_sheet_t coloured = io_.get_player_status_sheet(&same_kind, true, 0x0a0b0c);
  const std::string text(coloured.equipment[1].c_str(), coloured.equipment[1].length());
  EXPECT_NE(text.find(" [0a0b0c]+3[]"), std::string::npos) << text;
}

TEST_F(CampIoTest, PlayerQueriesAndCampDefaults) {
  // The gauge is held between 0 and mp: -5 reads as 0, and 40 with an mp of 30 reads as 30.
  data::set_ivalue(14, -5);
  EXPECT_EQ(io_.get_player_gauge14(), (std::pair<int32_t, int32_t>{0, 0}));
  data::player_status().get_for_write().mp = 30;
  data::set_ivalue(14, 40);
  EXPECT_EQ(io_.get_player_gauge14(), (std::pair<int32_t, int32_t>{30, 30}));
  data::player_status().get_for_write().hp = -4.0;
  EXPECT_EQ(io_.get_player_hp(), (std::pair<double, double>{0.0, 0.0}));

  data::level_info_t info = io_.get_player_level_info();
  EXPECT_EQ(info.race, kPlayer);
  EXPECT_GE(info.needed, 1);
  velkor::info::level_result_t ignored;
  // Level 5 equals the configured cap, so the 100 passed here is not reported as experience and
  // nothing more is needed. Below the cap the needed amount is at least 1.
  data::player_progress_for_write().set_level(ignored, 5, 100, 0);
  info = io_.get_player_level_info();
  EXPECT_EQ(info.experience, 0) << "at the cap of configuration 6";
  EXPECT_EQ(info.needed, 0);
  EXPECT_TRUE(info.valid);

  EXPECT_FLOAT_EQ(io_.get_config_real_81(), 2.5f);
  EXPECT_TRUE(io_.player_has_condition_107());
  EXPECT_FALSE(io_.player_has_condition_37());
  // From here on no battle, 3D view, caption or valet has been set up, and the calls must answer
  // with false, null, refused or an empty result.
  EXPECT_FALSE(io_.in_battle());
  EXPECT_EQ(io_.get_has_3d(), nullptr);
  EXPECT_FALSE(io_.show_caption("title", nullptr, true));
  EXPECT_EQ(io_.use_skill(nullptr, nullptr), io_t::refused);
  EXPECT_EQ(io_.throw_item(1, nullptr, 3), io_t::refused);
  EXPECT_TRUE(io_.get_valet_units().empty());
  EXPECT_TRUE(io_.get_deviltry_text(nullptr).empty());
  EXPECT_EQ(io_.get_status_sheet(77, nullptr, false, 0).totals[0], 0) << "no unit record";
}

}  // namespace
