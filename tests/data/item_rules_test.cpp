/*
 * Exercises the item rules against a small item table: wearing and taking off, curses and
 * identification, adding abilities, making equipment, and building names and texts. The fixture
 * writes the table before each test, Make() turns one of its records into an item, and ListOf()
 * packs items into a list whose positions serve as the index for the equip calls. Random results
 * are pinned through seeded generators or through variable 23, which keeps the seed for ability
 * draws between calls. Settling curses and identification also depends on a shared battle flag,
 * which the fixture clears afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "battle_records/battle_presence.h"
#include "battle_records/bt_text.h"
#include "data/items/equipment.h"
#include "data/items/item_making.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using data::item_list_t;
using data::item_t;
using game_tables::Item;
using game_tables::Passive;
using game_tables::Race;

constexpr int32_t kRace = 10;        // race bit 0x01
constexpr int32_t kOtherRace = 11;   // race bit 0x02
constexpr int32_t kSword = 0x07000001;      // two slots, race mask 0x01
constexpr int32_t kOneSlotSword = 0x07000002;
constexpr int32_t kArmour = 0x08000001;
constexpr int32_t kCursedArmour = 0x08000002;  // innately cursed
constexpr int32_t kRing = 0x09000001;
constexpr int32_t kNewKind = 0x08000003;       // not identified by default
constexpr int32_t kHerb = 0x06000002;
constexpr int32_t kFamily = 0x21000030;

class ItemRulesTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // The third argument holds the flags of the kind: 0x09 gives a sword two slots and 0x01 one,
    // 0x05 makes the armour innately cursed, and 0x00 leaves a kind unidentified by default.
    info::unitinf_t cursed = Item(kCursedArmour, 8, 0x05);
    info::unitinf_t fresh = Item(kNewKind, 8, 0x00);
    fresh.family_id = kFamily;
    Write<info::unitinf_t>("btUnit", {Race(kRace, 0x01), Race(kOtherRace, 0x02), Item(kSword, 7, 0x09, 0x01),
                                      Item(kOneSlotSword, 7, 0x01, 0x03), Item(kArmour, 8), cursed, Item(kRing, 9),
                                      fresh, Item(kHerb, 6, 0x00, 5)});
  }
  void TearDown() override {
    // The battle flag is shared state and one test turns it on, so it is put back before the next
    // test runs.
    velkor::battle::force_battle_running(false);
    GameTablesTest::TearDown();
  }
  static item_t Make(int32_t id, int mode = 2) {
    item_t item;
    item.init(info::find_unitinf(id), mode);
    return item;
  }
  static item_list_t ListOf(std::vector<item_t> records) {
    item_list_t list(item_list_t::kind_t::storage);
    list.clear();
    list.modify() = std::move(records);
    list.set_limit(20);
    return list;
  }
};

TEST_F(ItemRulesTest, EquipChecksReportTheirCodes) {
  item_t herb = Make(kHerb);
  item_t unknown;
  unknown.id = 0x07999999;
  // Marked as equipment, so the missing information record is the one reason left for a refusal.
  unknown.flags = item_t::kEquipment;
  struct Case {
    const char* name;
    item_t item;
    int32_t race;
    int expected;
  };
  // Race 0 is checked before the item. Armour and rings take even race 999, which has no record; a
  // weapon needs the mask bit of the race, so there the unknown race is an error.
  const Case cases[] = {
      {"race 0 first, even for no record", item_t(), 0, data::item_no_race},
      {"no item", item_t(), kRace, data::item_invalid},
      {"no information record", unknown, kRace, data::item_invalid},
      {"not equipment", herb, kRace, data::item_invalid},
      {"armour fits every race", Make(kArmour), 999, data::item_ok},
      {"a ring too", Make(kRing), kOtherRace, data::item_ok},
      {"the mask admits the race", Make(kSword), kRace, data::item_ok},
      {"the mask refuses the race", Make(kSword), kOtherRace, data::item_not_wearable},
      {"an unknown race for a weapon", Make(kSword), 999, data::item_no_race},
  };
  for (const Case& c : cases) EXPECT_EQ(data::check_equip_by(c.item, c.race), c.expected) << c.name;

  // Slot checks go by wearer: the cursed armour keeps kRace from the second armour, but not
  // kOtherRace, and it does not affect the sword, which belongs in another slot.
  item_t worn_cursed = Make(kArmour);
  worn_cursed.wearer = kRace;
  worn_cursed.flags |= item_t::kCursed;
  item_list_t list = ListOf({worn_cursed, Make(kArmour), Make(kSword)});
  EXPECT_EQ(data::check_equip(list, 0, kRace), data::item_cursed_in_way) << "the item itself";
  EXPECT_EQ(data::check_equip(list, 1, kRace), data::item_cursed_in_way) << "cursed gear in the slot";
  EXPECT_EQ(data::check_equip(list, 1, kOtherRace), data::item_ok);
  EXPECT_EQ(data::check_equip(list, 2, kRace), data::item_ok);
  EXPECT_EQ(data::check_unequip(list, 0), data::item_cursed_in_way);
  EXPECT_EQ(data::check_unequip(list, 1), data::item_ok);
  EXPECT_EQ(data::check_unequip(list, 9), data::item_not_in_list);
  EXPECT_EQ(data::find_worn_in_slot(list, kRace, 1), 0);
  EXPECT_EQ(data::find_worn_in_slot(list, kRace, 0), item_list_t::npos);
  // Race 0 finds nothing, although an item nobody wears has wearer 0 as well.
  EXPECT_EQ(data::find_worn_in_slot(list, 0, 1), item_list_t::npos);
}

TEST_F(ItemRulesTest, EquipTakesOffTheOldPieceAndCursesOnlyInBattle) {
  item_t old_armour = Make(kArmour);
  old_armour.wearer = kRace;
  item_t cursed_bit = Make(kArmour);
  cursed_bit.flags |= item_t::kCursed;
  item_list_t list = ListOf({old_armour, cursed_bit, Make(kCursedArmour, 1)});

  // The result is 1 for a plain success and 2 when the curse takes hold. This one call changes two
  // records: the old armour loses its wearer, and the new piece no longer counts as cursed
  // although its bit was set before.
  EXPECT_EQ(data::equip(list, 1, kRace, false, {}), 1);
  EXPECT_EQ(list.records()[0].wearer, 0) << "the old piece comes off";
  EXPECT_EQ(list.records()[1].wearer, kRace);
  EXPECT_FALSE(list.records()[1].is_cursed()) << "outside a battle the curse never takes hold";

  const uint32_t flags_before = list.records()[1].flags;
  EXPECT_EQ(data::equip(list, 1, kRace, true, {}), 1) << "already worn: nothing changes";
  EXPECT_EQ(list.records()[1].flags, flags_before);

  struct Case {
    bool ward_present;
    bool ward_answer;
    int expected;
  };
  // An empty function stands for no ward. Only a ward that answers true keeps the curse off; in
  // all three cases the item ends up worn and identified.
  for (const Case& c : {Case{false, false, 2}, Case{true, false, 2}, Case{true, true, 1}}) {
    item_list_t trial = ListOf({Make(kCursedArmour, 1)});
    std::function<bool()> ward;
    if (c.ward_present) ward = [&c] { return c.ward_answer; };
    EXPECT_EQ(data::equip(trial, 0, kRace, true, ward), c.expected);
    const item_t& worn = trial.records()[0];
    EXPECT_TRUE(worn.is_identified());
    EXPECT_EQ(worn.is_cursed(), c.expected == 2);
    EXPECT_EQ(worn.wearer, kRace);
  }
}

TEST_F(ItemRulesTest, SettlingIdentifiesOutsideABattleAndFollowsTheFirstRollInside) {
  WriteConfig({{38, 0.5}});
  velkor::Xorshift::xorshift_t<64> roller(12345);
  item_t outside = Make(kNewKind, 0);
  EXPECT_FALSE(data::settle_curse_and_identification(outside, roller, 0, 0));
  EXPECT_TRUE(outside.is_identified());

  velkor::battle::force_battle_running(true);
  // The first item settles the matter for its whole kind: the roll is stored as 2 for identified
  // or 1 for not, and the call returns false. For later items it returns true and goes by the
  // stored value, so the checks compare with that value instead of fixing one outcome.
  item_t first = Make(kNewKind, 0);
  EXPECT_FALSE(data::settle_curse_and_identification(first, roller, 0, 0)) << "a kind met for the first time";
  const uint16_t stored = data::dungeon_state().known_kind_value(kNewKind);
  ASSERT_TRUE(stored == 1 || stored == 2);
  EXPECT_EQ(first.is_identified(), stored == 2);
  for (int n = 0; n < 6; ++n) {
    item_t later = Make(kNewKind, 0);
    EXPECT_TRUE(data::settle_curse_and_identification(later, roller, 0, 0));
    EXPECT_EQ(later.is_identified(), stored == 2) << "every later item follows the stored roll";
  }
  EXPECT_EQ(data::dungeon_state().known_kind_value(kNewKind), stored);

  item_t cursed = Make(kNewKind, 0);
  data::settle_curse_and_identification(cursed, roller, 1, 0);
  EXPECT_TRUE(cursed.is_cursed());
  EXPECT_FALSE(cursed.is_identified()) << "cursed gear stays unidentified";

  EXPECT_TRUE(data::note_identified_item(kNewKind));
  EXPECT_FALSE(data::note_identified_item(kNewKind));
  EXPECT_FALSE(data::note_identified_item(0));
  item_t certain = Make(kNewKind, 1);
  data::settle_curse_and_identification(certain, roller, 0, 1);
  EXPECT_TRUE(certain.is_identified()) << "a kind identified for certain";
}

TEST_F(ItemRulesTest, AddingAbilitiesFollowsTheSlotRules) {
  // With seed 2 the slot draw picks the second slot and the shuffle keeps the order; the seed
  // stored afterwards is the one after the slot draw, not after the shuffle.
  data::set_ivalue(23, 2);
  item_t sword = Make(kSword);
  sword.abilities[0] = 1;
  sword.abilities[1] = 5;
  // The refusal must also leave the seed alone: the single step from 2 checked below would
  // otherwise come out as a later state.
  EXPECT_FALSE(data::add_ability(sword, 1)) << "ability 1 only once";
  EXPECT_TRUE(data::add_ability(sword, 3));
  EXPECT_THAT(sword.abilities, ::testing::ElementsAre(1, 3));
  xorshift32_t after_draw(2);
  EXPECT_EQ(static_cast<uint32_t>(data::get_signed(23)), after_draw.next());
  // The slots hold 1 and 5 again. Drawing the first makes them 3 and 5, and the shuffle turns that
  // into 5 and 3.
  data::set_ivalue(23, 1);
  sword.abilities[1] = 5;
  EXPECT_TRUE(data::add_ability(sword, 3));
  EXPECT_THAT(sword.abilities, ::testing::ElementsAre(5, 3)) << "seed 1 draws the first slot, the shuffle swaps";
  sword.abilities[0] = 3;
  sword.abilities[1] = 5;
  EXPECT_TRUE(data::add_ability(sword, 3));
  EXPECT_THAT(sword.abilities, ::testing::UnorderedElementsAre(3, 3)) << "5 was the only slot not holding 3";

  item_t one = Make(kOneSlotSword);
  // With one slot a new ability replaces the old one, while the ability already there is refused
  // because no slot is left to change.
  EXPECT_TRUE(data::add_ability(one, 4));
  EXPECT_FALSE(data::add_ability(one, 4));
  EXPECT_TRUE(data::add_ability(one, 6));
  EXPECT_EQ(one.abilities[0], 6);

  item_t armour = Make(kArmour);
  EXPECT_TRUE(data::add_ability(armour, 41));
  EXPECT_FALSE(data::add_ability(armour, 41));
  item_t cursed_kind = Make(kCursedArmour);
  EXPECT_FALSE(data::add_ability(cursed_kind, 41)) << "innately cursed kinds";
  EXPECT_TRUE(data::add_ability(armour, 19));
  EXPECT_TRUE(data::add_ability(armour, 19));
  armour.abilities[0] = 7;
  EXPECT_EQ(data::ability_count_with_mark(armour), 2);
  item_t ring = Make(kRing);
  EXPECT_FALSE(data::add_ability(ring, 3)) << "only item types 7 and 8";
  item_t herb = Make(kHerb);
  EXPECT_FALSE(data::can_add_ability(herb, 3));
}

TEST_F(ItemRulesTest, TryingAnAbilityLeavesItemAndSeedAsTheyWere) {
  for (int32_t seed : {0, 99}) {
    data::set_ivalue(23, seed);
    const size_t variables = data::ivalues().size();
    item_t sword = Make(kSword);
    sword.abilities[0] = 4;
    sword.abilities[1] = 5;
    const item_t before = sword;
    EXPECT_TRUE(data::can_add_ability(sword, 3));
    EXPECT_TRUE(sword == before);
    // Flags are compared on their own, so the check does not depend on what the == of an item
    // looks at.
    EXPECT_EQ(sword.flags, before.flags);
    EXPECT_EQ(data::get_signed(23), seed);
    EXPECT_EQ(data::ivalues().size(), variables) << "an absent seed variable stays absent";
  }
}

info::floorinf_t Floor(int32_t level, int16_t lower, int16_t upper, int32_t floor_id = 0x25000002) {
  auto floor = game_tables::Zeroed<info::floorinf_t>();
  floor.level = level;
  floor.floor_id = floor_id;
  floor.plus_level_kind7[0] = lower;
  floor.plus_level_kind7[1] = upper;
  floor.plus_level_kind8[0] = lower;
  floor.plus_level_kind8[1] = upper;
  return floor;
}

// The key is the ability number. The curve runs from 0 to 100 with the same percent at both ends,
// so the rate does not change with the floor level inside that span.
info::droppedinf_normal_t Rate(int32_t key, int16_t percent) {
  auto record = game_tables::Zeroed<info::droppedinf_normal_t>();
  record.id = key;
  record.mode_bits = 0x01;
  record.curve1[0] = 0;
  record.curve1[1] = 100;
  record.curve1[2] = percent;
  record.curve1[3] = percent;
  return record;
}

TEST_F(ItemRulesTest, MakingFromAFixedGroupGivesFixedAbilitiesAndPlusLevel) {
  Write<info::droppedinf_normal_t>("btDroppednormal", {Rate(3, 100), Rate(5, 50)});
  data::set_ivalue(23, 5);
  const info::floorinf_t floor = Floor(10, 2, 6);
  auto make = [&](velkor::Xorshift::xorshift_t<64>* group) {
    item_t sword = Make(kSword, 0);
    data::make_equipment(sword, &floor, group, nullptr, 0, 0);
    return sword;
  };
  velkor::Xorshift::xorshift_t<64> first[4] = {velkor::Xorshift::xorshift_t<64>(1), velkor::Xorshift::xorshift_t<64>(2),
                                               velkor::Xorshift::xorshift_t<64>(3), velkor::Xorshift::xorshift_t<64>(4)};
  // Copied before the first item is made, because that call moves the generators on and the second
  // item needs the same starting states.
  velkor::Xorshift::xorshift_t<64> second[4] = {first[0], first[1], first[2], first[3]};
  const item_t a = make(first);
  const item_t b = make(second);
  EXPECT_TRUE(a == b);
  EXPECT_GE(a.level, 2);
  EXPECT_LE(a.level, 6);
  // 0.75 is the mean of 100 and 50 percent. An empty slot is 0, and a filled one holds one of the
  // two keys in the table.
  EXPECT_GT(a.abilities[0], 0) << "the chance is 0.75 a pass";
  for (int32_t ability : a.abilities) EXPECT_THAT(ability, ::testing::AnyOf(0, 3, 5));
  velkor::Xorshift::xorshift_t<64> stepped(1);
  stepped.next();
  EXPECT_EQ(first[0].state(), stepped.state()) << "one step of the first generator per item";
}

TEST_F(ItemRulesTest, PlusLevelShiftsWithTheScoreAndStopsAtTheCap) {
  // Entry 10 is the cap, here 5 in either direction. For the armour a draw of 1 plus the shift of
  // 2 gives 3, and 40 is cut to 5. The sword has no kind-3 records and its -40 is cut to -5, while
  // the ring ends at 0.
  WriteConfig({{10, 5}, {101, 1.0}, {102, 0.5}, {103, 99.0}, {104, 0.5}});
  Write<info::passiveinf_t>("btPassive", {Passive(kArmour, 3, 0x24000001), Passive(kArmour, 3, 0x24000002),
                                          Passive(kArmour, 3, 0x24000003)});
  // All cases share this group. Only the first has a range to draw from, and it runs on fresh
  // generators; equal bounds leave the others no choice.
  velkor::Xorshift::xorshift_t<64> group[4];
  struct Case {
    int32_t id;
    int16_t lower;
    int16_t upper;
    int32_t expected;
  };
  // The armour's three kind-3 records make a score of 3 and a shift of round(1.5) = 2.
  const Case cases[] = {{kArmour, 1, 3, 3}, {kArmour, 40, 40, 5}, {kRing, -40, -40, 0}, {kSword, -40, -40, -5}};
  for (const Case& c : cases) {
    item_t item = Make(c.id, 0);
    const info::floorinf_t floor = Floor(10, c.lower, c.upper);
    data::make_equipment(item, &floor, group, nullptr, 0, 0);
    EXPECT_EQ(item.level, c.expected) << std::hex << c.id << std::dec << " " << c.lower;
  }
}

// Builds the text file as two groups: "0" holds the shared phrases and "1" the item texts, both
// keyed by the id in decimal. The phrases for ability n sit under 0x100 + n, with 0x102 for the
// mark, and the position of a text in its list is the index that the name options select.
std::vector<uint8_t> TinyTexts() {
  velkor::tree_object_writer_t root;
  auto texts = [](velkor::tree_object_writer_t& group, int32_t id, std::vector<const char*> values) {
    group.put_string(std::to_string(id).c_str());
    auto list = velkor::tree_array_writer_t::open_nested(group);
    for (const char* value : values) list.put_string(value);
  };
  root.put_string("0");
  {
    // The braces end the writer of this group before the root takes its next key, and finish()
    // comes after both groups are closed.
    auto group = velkor::tree_object_writer_t::open_nested(root);
    texts(group, 0x65, {"Unknown", "", "", "", "Odd %s"});
    texts(group, 0x102, {"m0", "", "", "m3", "", "Marked", "", "", "", "", "", ""});
    texts(group, 0x103, {"s0", "", "", "sharp", "", "Sharp", "", "", "", "", "", ""});
    texts(group, 0x105, {"f0", "", "", "fire", "", "Fiery", "", "", "", "", "", ""});
    texts(group, 221, {"", "pierces"});
    texts(group, 222, {"", "cursed"});
  }
  root.put_string("1");
  {
    auto group = velkor::tree_object_writer_t::open_nested(root);
    texts(group, kSword, {"Sword", "about", "Sword of old", "", "", "", "", "", "", ""});
    texts(group, kFamily, {"Shield"});
    texts(group, kHerb, {"Herb"});
  }
  return root.finish();
}

TEST_F(ItemRulesTest, NamesComeFromTheBattleTexts) {
  WriteFile("data/btText.dat", TinyTexts());
  Reload();
  item_t sword = Make(kSword);
  // Index 5 names the first ability and index 3 the later one: 3 becomes Sharp in front and 5
  // becomes -fire behind.
  sword.abilities[0] = 3;
  sword.abilities[1] = 5;
  EXPECT_EQ(data::short_item_name(sword), "SharpSword-fire") << "no separator when the indices differ";

  item_t marked = Make(kSword);
  marked.abilities[0] = 3;
  marked.flags |= item_t::kMark;
  EXPECT_EQ(data::short_item_name(marked), "MarkedSword-sharp");

  data::item_name_options_t same;
  // With equal indices a separator follows the first word too. The level is written with its sign
  // and left out at 0.
  same.first_ability_index[0] = 3;
  same.later_ability_index[0] = 3;
  same.plus_level = true;
  sword.level = -3;
  EXPECT_EQ(data::format_item_name(sword, same), "sharp-Sword-fire -3");
  sword.level = 0;
  EXPECT_EQ(data::format_item_name(sword, same), "sharp-Sword-fire");

  // An item not yet identified shows its family name inside the phrase Odd %s, so Shield appears
  // although the kind itself has no text in the file.
  item_t hidden = Make(kNewKind, 1);
  hidden.wearer = kRace;
  hidden.flags |= item_t::kCursed;
  data::item_name_options_t icon;
  icon.icon = true;
  EXPECT_EQ(data::format_item_name(hidden, icon), "{00}[ff8080]Odd Shield[]");
  EXPECT_EQ(data::short_item_name(Make(kHerb, 1)), "Herb") << "the short name reveals";
  EXPECT_EQ(data::long_item_name(Make(kHerb, 1)), "Unknown");
  EXPECT_EQ(data::long_item_name(Make(kSword)), "Sword of old");
  EXPECT_TRUE(data::format_item_name(item_t(), icon).empty());

  bt_message_t message{L"Got <item>.", 0};
  item_t herbs = Make(kHerb);
  herbs.stack_count = 3;
  data::format_item_label(message, herbs);
  EXPECT_EQ(message.text, L"Got [ffff40]{00}Herb x3[].");
}

TEST_F(ItemRulesTest, EquipNameListsTheEffects) {
  WriteFile("data/btText.dat", TinyTexts());
  // Passive 21 is named by text group 221 and the curse by group 222, each at position 1. With the
  // last argument false only the bare name is left, without the +3.
  Write<info::passiveinf_t>("btPassive", {Passive(kSword, 21)});
  item_t sword = Make(kSword);
  sword.wearer = kRace;
  sword.level = 3;
  sword.flags |= item_t::kCursed;
  // get_equip_name() is given no item: it finds what the race wears by looking in the bag.
  data::bag().modify().push_back(sword);
  EXPECT_EQ(data::get_equip_name(kRace, 7, true, true), "Sword+3,pierces,cursed");
  EXPECT_EQ(data::get_equip_name(kRace, 7, true, false), "Sword");
  EXPECT_TRUE(data::get_equip_name(kRace, 8, true, true).empty());
}

TEST_F(ItemRulesTest, DataFormatsWithTheWrongConversionAreShownAsTheyAre) {
  struct Case {
    const char* format;
    char conversion;
    const char* expected;
  };
  // A format is filled in only if it holds exactly one conversion of the kind asked for, since
  // printf would otherwise read an argument that was not passed. %I32i counts as d, %% as plain
  // text, and the oversized width and precision are turned down.
  const Case cases[] = {{"+%d slots", 'd', "+20 slots"}, {"%I32i%%", 'd', "20%"}, {"%s!", 's', "x!"},
                        {"%s %s", 's', "%s %s"},       {"%n", 'd', "%n"},       {"%d", 's', "%d"},
                        {"none", 'd', "none"},         {"%3d|", 'd', " 20|"},   {"%999999999s", 's', "%999999999s"},
                        {"%.256s", 's', "%.256s"}};
  for (const Case& c : cases)
    EXPECT_EQ(data::format_data_text(c.format, c.conversion, "x", 20), c.expected) << c.format;
}

TEST_F(ItemRulesTest, ATextThenANumberFormatsOnlyInThatOrder) {
  struct Case {
    const char* format;
    const char* expected;
    bool fits;
  };
  // The text must come first and the number second, with nothing more after them. %-3s pads x to
  // three characters. The plain text comes back unchanged, yet it does not fit, as it uses neither
  // value.
  const Case cases[] = {{"%s B%dF", "x B20F", true}, {"%-3s|%I32i%%", "x  |20%", true}, {"%d %s", "%d %s", false},
                        {"%s", "%s", false},          {"%s %d %d", "%s %d %d", false}, {"plain", "plain", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(data::format_data_text(c.format, "x", 20), c.expected) << c.format;
    EXPECT_EQ(data::data_format_fits(c.format, "sd"), c.fits) << c.format;
  }
  EXPECT_TRUE(data::data_format_fits("<%s>", "s"));
  EXPECT_FALSE(data::data_format_fits("<%s>", ""));
}

}  // namespace
