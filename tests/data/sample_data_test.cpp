/*
 * Loads the packed sample data as the program folder and checks that the tables, texts and
 * settings found there are present, agree with one another and hold the expected values. Each test
 * unpacks the archive into a temporary folder of its own, resets the game data and then looks
 * records up through the ordinary functions. Some tests also capture stderr with logging on, so a
 * complaint during loading fails them even when the values are right. Game data, configuration and
 * program folder outlive a test, so each one ends by resetting the data and setting the folder
 * again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle_records/devil_skills.h"
#include "battle_records/difficulty_records.h"
#include "battle_records/drop_records.h"
#include "battle_records/floor_records.h"
#include "data/camp/camp_status.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/items/item_text.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_max_hp.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "tests/support/run_program.h"
#include "tests/support/kept_tables.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(SampleDataTest, ConfigurationAndFloorsLoadWithoutErrors) {
  // The comma operator fixes the order: the temporary home is in place before the folder is
  // created.
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  // Configuration values kept from an earlier test would hide what this sample provides.
  velkor::battle::config().reset();
  // Logging must be on, or the checks for error text below would have nothing to look at.
  loggingEnabled = 1;

  // Capturing starts before the reset so that messages printed by the reset and by the first
  // lookups are both caught.
  testing::internal::CaptureStderr();
  ResetGameData();
  // Looked up while stderr is still captured, so trouble in reading the floor records shows in the
  // log as well.
  const int floor_level = velkor::battle::floor_level(1002);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, Not(HasSubstr("mismatch config id")));
  EXPECT_THAT(log, Not(HasSubstr("error")));
  EXPECT_EQ(velkor::data::get_signed(14), 20) << "the player's starting MP from configuration id 2";
  EXPECT_EQ(floor_level, 2);
  EXPECT_EQ(velkor::battle::floor_number(1001), 1);

  // The data are reset while the temporary folder still exists; it is removed when the test
  // returns.
  ResetGameData();
  SetProgramFolder(L"");
}

TEST(SampleDataTest, ItemTablesAndTextsLoadWithoutErrors) {
  namespace info = velkor::info;
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  loggingEnabled = 1;

  testing::internal::CaptureStderr();
  ResetGameData();
  // One id from each range the test covers. Every one needs a name, a description and an image for
  // its family, since a unit record alone is not enough to show an item.
  for (int32_t id : {0x06000001, 0x06000007, 0x07000001, 0x08000001, 0x09000001}) {
    const info::unitinf_t* record = info::find_unitinf(id);
    ASSERT_NE(record, nullptr) << std::hex << id;
    velkor::data::item_t item;
    item.init(record, 2);
    EXPECT_FALSE(velkor::data::short_item_name(item).empty()) << std::hex << id;
    EXPECT_FALSE(velkor::data::item_description_text(item).empty()) << std::hex << id;
    // The image is looked up by the family id, not by the item's own id.
    EXPECT_NE(velkor::find_imageinf(record->family_id), nullptr) << std::hex << id;
  }
  const velkor::data::item_t sword = [] {
    velkor::data::item_t item;
    item.init(info::find_unitinf(0x07000001), 2);
    return item;
  }();
  // The value is asked for a concrete item as well as its record, so the item's own state can take
  // part in the result.
  EXPECT_EQ(velkor::data::item_value(sword.info, &sword), 500);
  EXPECT_FALSE(info::equal_range_passiveinf(0x07000001).empty());
  EXPECT_NE(info::find_conditioninf(0x24000004), nullptr);
  EXPECT_NE(info::find_skillinf(0x10000001), nullptr);
  EXPECT_EQ(velkor::fld_table<info::expansioninf_t>().records().size(), 3u);
  // Comparing the record's own id with the key also catches a lookup that answers with some other
  // record.
  for (int32_t key : {-1, 0, 1}) EXPECT_EQ(info::find_difficultyinf(key)->id, key);
  EXPECT_NE(info::find_droppedinf(3, 0), nullptr);
  EXPECT_NE(info::find_mode_droppedinf(3), nullptr);
  EXPECT_EQ(get_bt_text(0, 0x65), "Unknown item");
  // This text has several entries under one id; the last argument picks the entry.
  EXPECT_EQ(get_bt_text_at(0, 0x103, 5), "Sharp");
  EXPECT_EQ(get_bt_text(1, 10), "Adventurer");
  // The capture ends only after the last lookup, so messages from records and texts read late are
  // included.
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, Not(HasSubstr("error")));
  EXPECT_THAT(log, Not(HasSubstr("warning")));

  ResetGameData();
  SetProgramFolder(L"");
}

// What the camp's shop, point shop, refinery and item lists need of the sample: the storage
// expansion the shop sells, a tool for each list over the bag with the use kind that opens it,
// food for cooking, a point-priced charm, the summoning and cooking skills, a cost table, and
// the menus' texts.
TEST(SampleDataTest, CampTradesFindTheirGoodsToolsSkillsAndTexts) {
  namespace info = velkor::info;
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  loggingEnabled = 1;

  testing::internal::CaptureStderr();
  ResetGameData();
  const info::unitinf_t* expansion = info::find_unitinf(0x080200ff);
  ASSERT_NE(expansion, nullptr);
  EXPECT_EQ(expansion->kind, 11);
  EXPECT_EQ(expansion->value_switch, 7) << "a storage expansion";
  EXPECT_EQ(expansion->stack_limit, 2) << "the shop sells two at most";
  struct tool_t {
    int32_t id;
    int32_t use_kind;
  };
  // Being kind 6 is not enough for a tool: the number in value_switch selects the list it opens,
  // so each tool is checked for its own use kind of 1, 4 or 6.
  for (const tool_t& tool : {tool_t{0x06200008, 1}, tool_t{0x06200010, 4}, tool_t{0x0620001f, 6}}) {
    const info::unitinf_t* record = info::find_unitinf(tool.id);
    ASSERT_NE(record, nullptr) << std::hex << tool.id;
    EXPECT_EQ(record->kind, 6) << std::hex << tool.id;
    EXPECT_EQ(record->value_switch, tool.use_kind) << std::hex << tool.id;
  }
  // A tool's effect is a skill record stored under the item's own id, so the same number is looked
  // up in both tables.
  const info::skillinf_t* whetting = info::find_skillinf(0x06200010);
  ASSERT_NE(whetting, nullptr);
  EXPECT_EQ(whetting->id, 0x06200010);
  EXPECT_EQ(whetting->effect_kind, 14) << "a plus-level change";
  EXPECT_EQ(whetting->params[0], 7) << "on weapons";
  EXPECT_EQ(whetting->params[1], 1);
  ASSERT_NE(info::find_unitinf(0x06200020), nullptr);
  EXPECT_EQ(info::find_unitinf(0x06200020)->family_id, 0x21000060) << "food";
  EXPECT_NE(velkor::find_imageinf(0x21000060), nullptr);

  const auto& groups = velkor::fld_table<info::exchangeinf_t>().records();
  // The size is asserted before the first group is read; indexing an empty table would be
  // undefined.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, 2);
  EXPECT_EQ(groups[0].unit_ids[0], 0x09000011);
  // The price of 4 belongs to the unit named in the exchange group above. A unit without a point
  // price gives 0, as the next check shows.
  EXPECT_EQ(velkor::data::item_point_price(info::find_unitinf(0x09000011)), 4);
  EXPECT_EQ(velkor::data::item_point_price(info::find_unitinf(0x06200008)), 0) << "the lens has no point price";

  for (int32_t id : {0x1000002c, 0x10050008}) {
    ASSERT_NE(info::find_skillinf(id), nullptr) << std::hex << id;
    EXPECT_EQ(info::find_skillinf(id)->id, id) << std::hex << id;
  }
  EXPECT_GT(velkor::data::buildup_cost_table().size(), 2u) << "the refinery's steps";
  // The draught the player drinks from the battle's bag: in a fight an item of kind 6 can only be
  // thrown or put down.
  const info::unitinf_t* draught = info::find_unitinf(0x0a000001);
  ASSERT_NE(draught, nullptr);
  EXPECT_EQ(draught->kind, 10);
  ASSERT_NE(info::find_skillinf(0x0a000001), nullptr);
  EXPECT_EQ(info::find_skillinf(0x0a000001)->id, 0x0a000001) << "its use";
  // Effect records are filed under the skill id with bit 0x800000 set: 0x0a000001 becomes
  // 0x0a800001.
  EXPECT_FALSE(info::equal_range_skillinf(0x0a800001).empty()) << "its healing effect";

  // Texts of group 0 that the camp menus ask for by number. The failing id is printed, since an
  // empty text says nothing about which one is absent.
  for (int32_t id : {33, 34, 41, 42, 43, 44, 45, 46, 47, 50, 51, 81, 82, 83, 84, 85, 86, 87, 109, 110, 111, 112, 113,
                     114, 115, 116, 117, 118, 125, 126, 127, 129, 130, 131, 140, 141, 162, 165, 171, 172, 174, 175,
                     176, 177, 178, 179, 180, 191, 192})
    EXPECT_FALSE(get_bt_text(0, id).empty()) << id;
  // Group 1 is keyed by unit and skill ids, so goods, tools and skills each need an entry under
  // their own id.
  for (int32_t id :
       {0x080200ff, 0x06200008, 0x06200010, 0x0620001f, 0x06200020, 0x09000011, 0x1000002c, 0x10050008, 0x0a000001})
    EXPECT_FALSE(get_bt_text(1, id).empty()) << std::hex << id;
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, Not(HasSubstr("error")));
  EXPECT_THAT(log, Not(HasSubstr("warning")));

  ResetGameData();
  SetProgramFolder(L"");
}

TEST(SampleDataTest, CompanionsJoinAndGrowFromTheSampleTables) {
  namespace data = velkor::data;
  // Declared first, so it is destroyed last and covers the whole test, including the final reset.
  const test_support::FreshKeptTables kept_tables;  // the race numbers are the sample's
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  loggingEnabled = 1;

  testing::internal::CaptureStderr();
  ResetGameData();
  // The entry is put in after the reset, which would otherwise discard it, and before the
  // companion is added.
  data::record_table_section().modify()[101] = {0, 7, 1, {20, 20, 20}};
  const data::valet_added_t added = data::add_valet(20, 1);
  ASSERT_TRUE(added.created);
  EXPECT_TRUE(added.record->grows);
  EXPECT_EQ(added.record->level.level, 1);
  // The companion joins at level 1, yet its best experience and peak level already stand at the
  // minimum level, so the two are kept apart from the current level.
  EXPECT_EQ(data::get_valet_best_exp(20), 1000) << "minimum level 5";
  EXPECT_EQ(data::get_valet_peak_level(20), 5);
  EXPECT_EQ(added.record->youkon[3], 10) << "the shared total of 50";
  EXPECT_EQ(data::get_valet_youriki(20), 7);
  EXPECT_EQ(data::get_valet_youriki_rank_limit(20), 3) << "an ordinary entry opens every rank, cut to the 3 steps";
  EXPECT_EQ(data::get_valet_youriki_limit(), 60);
  EXPECT_EQ(data::buildup_cost_table().size(), 100u);
  EXPECT_DOUBLE_EQ(data::get_valet_base_max_hp(20), 20.0) << "level 1 is the base";
  // Level 3 is two levels above the first, so the maximum HP becomes 20 + 2 * 5 + 5 * 1 = 35.
  data::find_valet(20)->set_level(3, 0);
  EXPECT_DOUBLE_EQ(data::get_valet_base_max_hp(20), 20.0 + 2 * 5.0 + 5 * 1.0);
  // Variable 0 holds the player's race and is set before the base status of that race is read.
  data::set_ivalue(0, 10);
  EXPECT_GT(velkor::data::stored_base_status(10)[0], 0.0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, Not(HasSubstr("error")));

  ResetGameData();
  SetProgramFolder(L"");
}

TEST(SampleDataTest, DisturbedStepsHappenAtTheirDefaultChances) {
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  // Both the configuration and the game data are reset, so the two chances come from the sample
  // and not from a value set by another test.
  velkor::battle::config().reset();
  ResetGameData();
  // The fallback of -1 is not a possible chance, so a setting absent from the sample cannot be
  // mistaken for its default.
  EXPECT_DOUBLE_EQ(get_config_real(32, -1.0), 0.5) << "a disturbed step turns";
  EXPECT_DOUBLE_EQ(get_config_real(33, -1.0), 0.5) << "a disturbed step is lost";
  ResetGameData();
  SetProgramFolder(L"");
}

// A record of size 0 gives its unit an empty area, which every floor and unit test passes: the
// player walked through walls and off the grid.
TEST(SampleDataTest, EveryUnitRecordTakesAtLeastOneCell) {
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  ResetGameData();
  const auto& records = velkor::fld_table<velkor::info::unitinf_t>().records();
  // Without this an empty table would skip the loop and the test would pass without checking a
  // single record.
  ASSERT_FALSE(records.empty());
  for (const velkor::info::unitinf_t& record : records) {
    std::int32_t size = 0;
    // Reads the size from byte 16 of the record. memcpy avoids alignment and aliasing problems,
    // but the offset ties this check to the record's layout and has to follow it if fields move.
    std::memcpy(&size, reinterpret_cast<const std::uint8_t*>(&record) + 16, sizeof size);
    EXPECT_GE(size, 1) << std::hex << record.id;
  }
  ResetGameData();
  SetProgramFolder(L"");
}

TEST(SampleDataTest, TheTurnEndUpkeepReadsItsDefaultsAndThePoisonAndRegenerationPassives) {
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  velkor::battle::config().reset();
  ResetGameData();
  // The fallback of -1 differs from each expected value. That matters most for setting 109, where
  // an expected 0 must be a stored 0 and not an absent entry.
  EXPECT_EQ(get_config_int(3, -1), 1);
  // A maximum TP of 0 would leave TP at 0 and drain the player every turn.
  EXPECT_EQ(get_config_int(4, -1), 1);
  EXPECT_DOUBLE_EQ(get_config_real(106, -1.0), 0.05);
  EXPECT_EQ(get_config_int(107, -1), 20);
  EXPECT_EQ(get_config_int(108, -1), 10);
  EXPECT_DOUBLE_EQ(get_config_real(109, -1.0), 0.0);
  EXPECT_EQ(get_config_int(110, -1), 200);
  EXPECT_EQ(get_config_int(111, -1), 200);
  EXPECT_DOUBLE_EQ(get_config_real(112, -1.0), 1.0);
  EXPECT_DOUBLE_EQ(get_config_real(113, -1.0), 0.5);
  EXPECT_EQ(get_config_int(114, -1), 10000);
  // One id can own several passive records, so all of them are scanned. A match needs kind 23, the
  // poison's own id as its value and a negative addend, which makes it a loss.
  bool poison_share = false;
  for (const velkor::info::passiveinf_t& entry : velkor::info::equal_range_passiveinf(0x24000001))
    poison_share |= entry.kind == 23 && entry.value_id == 0x24000001 && entry.addend < 0.0f;
  EXPECT_TRUE(poison_share) << "the poison's kind-23 share";
  // The same scan for the opposite sign: kind 92 with a positive addend.
  bool regeneration = false;
  for (const velkor::info::passiveinf_t& entry : velkor::info::equal_range_passiveinf(0x24000004))
    regeneration |= entry.kind == 92 && entry.addend > 0.0f;
  EXPECT_TRUE(regeneration) << "the regeneration condition's kind-92 bonus";
  ResetGameData();
  SetProgramFolder(L"");
}

// The player's skill list and the shortcut menus read these from the sample.
TEST(SampleDataTest, PlayerSkillsAndShortcutTextsForTheSkillAndShortcutLists) {
  namespace info = velkor::info;
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  ResetGameData();
  constexpr int32_t kFirstAid = 0x10000611;
  constexpr int32_t kBlaze = 0x10000612;
  // The mastery record is looked up by race number 10, and its entries are the skills that race
  // can learn.
  const info::masterinf_t* mastery = info::find_masterinf(10);
  ASSERT_NE(mastery, nullptr);
  // Entries with skill id 0 are unused slots and are left out. The comparison below is strict
  // about order and length, so a skill added to the sample must be added there too.
  std::vector<int32_t> learned;
  for (const info::masterinf_t::entry_t& entry : mastery->entries)
    if (entry.skill_id != 0) learned.push_back(entry.skill_id);
  // The summoning and cooking skills open the summon and food lists from the camp's skill list;
  // the iceberg, the curse rain and the binding ring are the player's spells.
  EXPECT_THAT(learned, ::testing::ElementsAre(0x10000001, kFirstAid, kBlaze, 0x1000002c, 0x10050008, 0x10000113,
                                              0x10000131, 0x10000142));
  const info::skillinf_t* aid = info::find_skillinf(kFirstAid);
  const info::skillinf_t* blaze = info::find_skillinf(kBlaze);
  // The null test comes first, so the id is read only from a record that exists.
  ASSERT_TRUE(aid != nullptr && aid->id == kFirstAid);
  ASSERT_TRUE(blaze != nullptr && blaze->id == kBlaze);
  EXPECT_EQ(aid->mp_cost, 2);
  EXPECT_EQ(blaze->mp_cost, 127) << "the all-MP cost shows text 164";
  // The effect is a separate record: 0x10000611 with bit 0x800000 set is 0x10800611.
  EXPECT_FALSE(info::equal_range_skillinf(kFirstAid | 0x800000).empty()) << "the heal's effect record";
  EXPECT_FALSE(info::equal_range_skillinf(kBlaze | 0x800000).empty()) << "the attack's effect record";
  EXPECT_EQ(get_bt_text(1, kFirstAid), "First Aid");
  EXPECT_EQ(get_bt_text(1, kBlaze), "Blaze");
  for (int32_t id : {36, 37, 41, 48, 58, 76, 77, 102, 124, 127, 133, 164, 189})
    EXPECT_FALSE(get_bt_text(0, id).empty()) << id;
  for (int32_t id : {76, 77}) {
    // Copies the text, because the view is taken from a temporary that ends with this statement.
    const std::string row(get_bt_text(0, id).view());
    // A % placed after the first %s would move the second position and make the two differ.
    EXPECT_EQ(row.find("%s"), row.rfind('%')) << "one %s for the owner's name: " << row;
  }
  // The reposition list shows every record flagged as a companion skill; kind 55 previews a copy.
  std::vector<int32_t> companion_skills;
  for (const info::skillinf_t& record : velkor::fld_table<info::skillinf_t>().records())
    if ((record.flags_82 & 0x20) != 0) companion_skills.push_back(record.id);
  // Compares the whole list, so another sample skill that gains flag 0x20 fails here and has to be
  // considered for the reposition list.
  ASSERT_EQ(companion_skills, std::vector<int32_t>{0x10000701});
  const info::skillinf_t* gather = info::find_skillinf(0x10000701);
  EXPECT_EQ(gather->effect_kind, 55);
  EXPECT_EQ(get_bt_text(1, 0x10000701), "Gather");
  // The sample party has two companions, which opens the first deviltry entry.
  const info::devil_skills_t devil(2);
  // The size is asserted first because the next line reads entry 0.
  ASSERT_EQ(devil.skills.size(), 1u);
  EXPECT_EQ(devil.skills[0].entry->skill_id, 0x10000102);
  ResetGameData();
  SetProgramFolder(L"");
}

}  // namespace
