// The player losing hold of items: bag items scattered and broken, worn equipment stripped onto
// the floor or taken off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/items/drop_orders.h"
#include "battle/act/stagings/stagings.h"
#include "battle_records/bt_text.h"
#include "battle/logic/belongings/drop_actions.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using velkor::data::item_t;
using rules_test::Effect;

// The id of the player's record, which Worn() stores in item.wearer. The last test checks that
// wearer_key returns this value.
constexpr std::int32_t kPlayerRace = 0x00000101;
// The race field (offset 4) of the player's record; equipment names its wearer by the record's id.
constexpr std::int32_t kPlayerRaceField = 0x00000102;
// Each item id needs a row in the table SetUp writes, because Item() looks its record up by id.
constexpr std::int32_t kHerb = 0x06000001;
constexpr std::int32_t kVase = 0x06000002;
constexpr std::int32_t kHelm = 0x08000001;
constexpr std::int32_t kBlade = 0x07000001;
constexpr std::int32_t kRing = 0x09000001;
// Only the vase gets this family_id. Under the same breakage settings herbs land whole and vases
// break, so this value is what puts a piece at risk.
constexpr std::int32_t kFragileCategory = 0x21000061;

// Effect parameters are addressed by their byte offset from the start of the record. memcpy avoids
// alignment and aliasing trouble; the caller must keep offset + 4 within the record.
void SetInt(velkor::info::skillinf_t& record, std::size_t offset, std::int32_t value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}
// The float twin of SetInt. It copies the four bytes as they are, so a NaN can be planted as a
// chance too.
void SetFloat(velkor::info::skillinf_t& record, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, 4);
}

// Starts from a plain unit record and overrides two fields. With the default category 0 an item
// stays outside the fragile category.
velkor::info::unitinf_t ItemInfo(std::int32_t id, std::int32_t kind, std::int32_t category = 0) {
  auto record = battle_test::UnitInfo(id);
  record.kind = kind;
  record.family_id = category;
  return record;
}

// The record pointer comes from the info table, so call this only after SetUp has written btUnit.
// Items start out identified, which keeps identification from playing a part in these tests.
item_t Item(std::int32_t id, std::int32_t count = 1) {
  item_t item;
  item.id = id;
  item.info = velkor::info::find_unitinf(id);
  item.flags = item_t::kIdentified;
  item.stack_count = count;
  return item;
}

// Worn equipment here has a stack count of 0, not 1, and names its wearer by the player's record
// id. The cursed bit is added to the identified and equipment bits, not put in their place.
item_t Worn(std::int32_t id, bool cursed = false) {
  item_t item = Item(id, 0);
  item.flags |= item_t::kEquipment | (cursed ? item_t::kCursed : 0u);
  item.wearer = kPlayerRace;
  return item;
}

// Puts a player with a known bag on the map and a separate user who acts on it. A test fills the
// bag, patches an effect record, builds an action around act_ and runs it; the outcome is then
// read back from the bag, the floor cells and the suborders or fling left in act_.
class DropActionsTest : public rules_test::UseTest {
 protected:
  DropActionsTest() : UseTest(0x10000400) {}
  // breakage_ is read here, so a derived fixture has to choose its settings in its constructor; a
  // change made in a test body comes too late.
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    auto race = battle_test::UnitInfo(kPlayerRace, 1, 80.0f);
    // Makes the race field 0x102 while the id stays 0x101. Code that matched wearers by the wrong
    // one of the two would then find nothing worn.
    race.price_word = kPlayerRaceField;
    Write<velkor::info::unitinf_t>("btUnit", {race, ItemInfo(kHerb, 6),
                                              ItemInfo(kVase, 6, kFragileCategory), ItemInfo(kBlade, 7),
                                              ItemInfo(kHelm, 8), ItemInfo(kRing, 9)});
    WriteConfig(breakage_);
    Start();
    // The load comes before the assignments, so the fixed wording below is what the tests find
    // when they search a message.
    load_bt_text();
    auto& texts = get_bt_text_group(2);
    texts[104] = velkor::make_basic_string("Items scattered.");
    texts[228] = velkor::make_basic_string("<item> came off.");
    texts[246] = velkor::make_basic_string("<item> shattered.");
    texts[247] = velkor::make_basic_string("<item> broke: <num>.");
    player_ = AddPlayer(kPlayerRace, {2, 1}, 40.0);
    user_ = Place({5, 3}, 0x0100);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    // The target entry wraps player_, so the player has to be added first.
    target_ = std::make_unique<logic::target_entry_t>(player_);
    velkor::data::bag().modify().clear();
  }
  // The bag and the texts are shared by the whole process. They are emptied here so that no item
  // or wording leaks into the next test.
  void TearDown() override {
    velkor::data::bag().modify().clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // Starts at hit level 2, so an action that turns the hit down shows up as a lower level; the
  // theft-proof test sees 1.
  act::subject_t Hit() const {
    act::subject_t subject;
    subject.hit_level = 2;
    subject.info = player_->info;
    return subject;
  }
  std::vector<item_t>& Bag() { return velkor::data::bag().modify(); }
  // Counts lying objects, not pieces: a stack of two on one cell adds 1. Lower objects of other
  // types in the area are skipped by the cast.
  std::size_t FloorItems() const {
    std::size_t count = 0;
    for (const auto& object : current_system()->lowers.collect_in_area({0, 0, 6, 4}))
      if (std::dynamic_pointer_cast<unit::litem_t>(object)) ++count;
    return count;
  }
  // Lists the log suborders in the order they were added, so a test can check sequence as well as
  // presence. Entries in extra_suborders don't appear.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const auto& suborder : act_.log_suborders) kinds.push_back(suborder->kind());
    return kinds;
  }

  // Every fragile piece is at risk; three break, never fewer.
  std::map<std::int32_t, game_tables::ConfigValue> breakage_{{226, 1.0}, {227, 0.0}, {228, 0.0}, {229, 1.0}};
  std::shared_ptr<unit::player_unit_t> player_;
  std::unique_ptr<logic::target_entry_t> target_;
};

// One piece breaks at a time.
class SingleBreakageTest : public DropActionsTest {
 protected:
  // The base class has already filled breakage_ when this body runs, and gtest calls SetUp only
  // after construction, so the replaced values are the ones that reach the config.
  SingleBreakageTest() { breakage_ = {{226, 1.0}, {227, 1.0}, {228, 0.0}, {229, 0.0}}; }
};

// Five single herbs and a limit of 2: two go to the floor and 5 - 2 = 3 stay in the bag.
TEST_F(DropActionsTest, ALimitOfTwoPlacesTwoItemsAndKeepsTheRest) {
  Bag() = {Item(kHerb), Item(kHerb), Item(kHerb), Item(kHerb), Item(kHerb)};
  auto record = Effect(0x10800400, 32);
  // For this effect offset 32 holds the largest number of items to drop.
  SetInt(record, 32, 2);
  auto subject = Hit();
  logic::drop_items_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  ASSERT_TRUE(action.apply(subject, *target_));
  EXPECT_EQ(Bag().size(), 3u);
  EXPECT_EQ(FloorItems(), 2u);
  // The two placed items fly from the centre of the player's area to their cells and lie there.
  ASSERT_NE(act_.fling, nullptr);
  const act::fling_t& fling = *act_.fling;
  EXPECT_EQ(fling.centre.x, 2.0f) << "the player's own cell";
  EXPECT_EQ(fling.centre.z, 1.0f);
  ASSERT_EQ(fling.entries.size(), 2u);
  const auto lying = current_system()->lowers.collect_in_area({0, 0, 6, 4});
  // Each entry is matched to its floor item by serial, so the test doesn't depend on the order in
  // which the area is collected.
  for (const act::fling_entry_t& entry : fling.entries) {
    EXPECT_EQ(entry.outcome, 0) << "kept, landing with a thud";
    EXPECT_FALSE(entry.text.has_value());
    const auto item = std::find_if(lying.begin(), lying.end(), [&](const auto& object) {
      return object->serial == entry.unit;
    });
    ASSERT_NE(item, lying.end()) << "the entry names a floor item";
    EXPECT_EQ((*item)->point, entry.target_cell) << "it comes down where the item lies";
  }
  // Without this check both entries could name the same item and the loop above would still pass.
  EXPECT_NE(fling.entries[0].unit, fling.entries[1].unit);
  EXPECT_TRUE(act_.extra_suborders.empty()) << "the fling is the only record of the flights";

  // A second drop in the same use joins the same fling.
  Bag() = {Item(kHerb)};
  // A fresh subject keeps whatever the first apply did to the old one out of the second. The
  // action and act_ are reused on purpose, so the fling should grow from 2 entries to 3.
  auto again = Hit();
  ASSERT_TRUE(action.apply(again, *target_));
  ASSERT_NE(act_.fling, nullptr);
  EXPECT_EQ(act_.fling->entries.size(), 3u);
}

// Passive kind 12 blocks the drop: apply returns false, the hit level falls from 2 to 1 and the
// herb stays in the bag.
TEST_F(DropActionsTest, ATheftProofPlayerKeepsItsBag) {
  Bag() = {Item(kHerb)};
  // The passive list is given the address of this local, so it has to stay alive until the action
  // has run.
  const auto passive = game_tables::Passive(0x21000777, 12);
  velkor::data::player_passives()->append(velkor::data::passive_kind(12),
                                          {velkor::data::passive_t{0x21000777, 0, &passive}, 1u});
  // Stops the test early if the player doesn't have the passive, since a refusal would then prove
  // nothing about it.
  ASSERT_TRUE(player_->has_passive(12));
  const auto record = Effect(0x10800400, 32);
  auto subject = Hit();
  logic::drop_items_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  EXPECT_FALSE(action.apply(subject, *target_));
  EXPECT_EQ(subject.hit_level, 1);
  EXPECT_EQ(Bag().size(), 1u);
}

// With the fixture's settings three pieces break, which uses up a stack of three. Nothing is left
// to lie on the floor, yet the fling still gets an entry so that the flight and the crash can be
// shown.
TEST_F(DropActionsTest, AFragileStackOfThreeBreaksWhole) {
  Bag() = {Item(kVase, 3)};
  const auto record = Effect(0x10800400, 32);
  auto subject = Hit();
  logic::drop_items_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  ASSERT_TRUE(action.apply(subject, *target_));
  EXPECT_TRUE(Bag().empty());
  EXPECT_EQ(FloorItems(), 0u) << "all three broke";
  ASSERT_NE(act_.fling, nullptr);
  ASSERT_EQ(act_.fling->entries.size(), 1u);
  const act::fling_entry_t& entry = act_.fling->entries[0];
  EXPECT_EQ(entry.outcome, 1) << "it crashes and goes";
  ASSERT_TRUE(entry.text.has_value());
  // Text 247 carries the count. The test below, where one piece breaks, gets text 246, which has
  // none.
  EXPECT_NE(std::string(entry.text->c_str()).find("broke: 3."), std::string::npos) << entry.text->c_str();
}

// One piece of three breaks, so 3 - 1 = 2 land as a single floor item. The entry has to carry both
// the crash and the serial of what remains.
TEST_F(SingleBreakageTest, OneBrokenPieceLeavesTheRestOfTheStackLying) {
  Bag() = {Item(kVase, 3)};
  const auto record = Effect(0x10800400, 32);
  auto subject = Hit();
  logic::drop_items_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  ASSERT_TRUE(action.apply(subject, *target_));
  const auto lying = current_system()->lowers.collect_in_area({0, 0, 6, 4});
  // Must hold before lying[0] is read, here and in the serial check further down.
  ASSERT_EQ(lying.size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<unit::litem_t>(lying[0])->item.stack_count, 2);
  ASSERT_NE(act_.fling, nullptr);
  ASSERT_EQ(act_.fling->entries.size(), 1u);
  const act::fling_entry_t& entry = act_.fling->entries[0];
  EXPECT_EQ(entry.outcome, 2) << "it crashes and the rest lies";
  EXPECT_EQ(entry.unit, lying[0]->serial);
  ASSERT_TRUE(entry.text.has_value());
  EXPECT_NE(std::string(entry.text->c_str()).find("shattered"), std::string::npos) << entry.text->c_str();
}

// Stripping in place puts the item on the player's own cell, so it depends on that cell being
// free. The first half strips a helm there; the second finds the cell taken and leaves the new
// helm worn.
TEST_F(DropActionsTest, StrippedEquipmentInPlaceNeedsAFreeCell) {
  auto record = Effect(0x10800400, 68);
  SetInt(record, 32, 0x07);
  Bag() = {Item(kHerb), Worn(kHelm, true), Worn(kHelm)};
  logic::drop_equip_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  // before_compute takes the whole target list at once, unlike apply, which is called for one
  // subject and one target.
  ASSERT_TRUE(action.before_compute({target_.get()}));
  // Three entries less the plain helm makes two. The herb isn't worn and keeps index 0, so the
  // cursed helm is still at index 1.
  ASSERT_EQ(Bag().size(), 2u) << "the cursed one stays worn";
  EXPECT_TRUE(Bag()[1].is_cursed());
  EXPECT_EQ(FloorItems(), 1u);
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"drop_items_t", "show_log_4", "discard_object_4"}));

  // act_ serves both halves, so the first half's suborders are removed; otherwise the empty check
  // at the end would fail.
  act_.log_suborders.clear();
  Bag() = {Worn(kHelm)};  // the first helm lies on the player's cell now
  logic::drop_equip_t occupied(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  // The return value is true although nothing moved, so only the bag and the log tell whether
  // something was stripped.
  ASSERT_TRUE(occupied.before_compute({target_.get()}));
  EXPECT_EQ(Bag().size(), 1u) << "the player's cell holds an item already";
  EXPECT_EQ(Bag()[0].wearer, kPlayerRace);
  EXPECT_TRUE(act_.log_suborders.empty());
}

// Taking off differs from dropping: the item stays in the bag and only its wearer is reset to 0.
TEST_F(DropActionsTest, ANanChanceAlwaysTakesOffRemovableEquipment) {
  Bag() = {Item(kHerb), Worn(kHelm)};
  auto record = Effect(0x10800400, 70);
  // Offset 32 is a mask with one bit per equipment slot. The helm is in slot 1, so its bit is 1 <<
  // 1 = 0x02.
  SetInt(record, 32, 0x02);
  // Offset 52 is the chance. Comparisons such as < and > are false when one side is NaN, so the
  // way the roll is compared decides the result; this test fixes it as a certain hit.
  SetFloat(record, 52, std::numeric_limits<float>::quiet_NaN());
  auto subject = Hit();
  logic::unequip_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  ASSERT_TRUE(action.is_hit(*target_));
  ASSERT_TRUE(action.apply(subject, *target_));
  EXPECT_EQ(Bag()[1].wearer, 0);
  EXPECT_EQ(Kinds().size(), 1u);
  // The first apply left the helm without a wearer, so a second one finds nothing in the masked
  // slot and reports failure.
  EXPECT_FALSE(action.apply(subject, *target_)) << "nothing left to take off";

  Bag() = {Worn(kHelm, true)};
  logic::unequip_t cursed(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  EXPECT_FALSE(cursed.is_hit(*target_)) << "a worn cursed item stays";
  // Now only bit 0 is set, so the helm in slot 1 is out of reach even without a curse.
  SetInt(record, 32, 0x01);
  Bag() = {Worn(kHelm)};
  logic::unequip_t other_slot(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  EXPECT_FALSE(other_slot.is_hit(*target_)) << "slot 1 is not in the mask";
}

TEST_F(DropActionsTest, TheWornItemsAreTheOnesWornByThePlayersRecordIdNotItsRaceField) {
  // The blade names its wearer as 0x102, the race field, while the helm and the ring use the
  // record id 0x101. Only the latter two count as worn by the player.
  item_t by_race_field = Worn(kBlade);
  by_race_field.wearer = kPlayerRaceField;
  Bag() = {by_race_field, Worn(kHelm), Worn(kRing)};
  EXPECT_EQ(unit::wearer_key(*player_), kPlayerRace);
  // Filled with -1 so that the expected 0 for the first slot proves that an empty slot is written
  // and not just passed over.
  std::int32_t ids[3] = {-1, -1, -1};
  unit::worn_item_ids(unit::wearer_key(*player_), ids);
  EXPECT_EQ((std::vector<std::int32_t>(ids, ids + 3)), (std::vector<std::int32_t>{0, kHelm, kRing}));

  auto record = Effect(0x10800400, 70);
  // 0x07 covers slots 0, 1 and 2, so the mask can't be the reason why the blade keeps its wearer.
  SetInt(record, 32, 0x07);
  SetFloat(record, 52, std::numeric_limits<float>::quiet_NaN());
  auto subject = Hit();
  logic::unequip_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
  // A single apply clears every masked slot with a removable item in it, here both the helm and
  // the ring.
  ASSERT_TRUE(action.apply(subject, *target_));
  EXPECT_EQ(Bag()[0].wearer, kPlayerRaceField) << "not the player's";
  EXPECT_EQ(Bag()[1].wearer, 0);
  EXPECT_EQ(Bag()[2].wearer, 0);
}

}  // namespace
