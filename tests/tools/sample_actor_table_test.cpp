// The sample's actor information table: its text packs into the table the sample battle reads,
// and every figure that battle shows has its record and its files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/fld_table_records.h"

namespace {

using velkor::Interface::actorinf_t;

const std::string kSampleDir = MARROWEN_SAMPLE_DIR;
const std::string kPackedTable = std::string(MARROWEN_SAMPLE_TABLES) + "/btActor.dat";
const std::string kArtDir = MARROWEN_SAMPLE_ART_DIR;
const std::string kModelDir = MARROWEN_SAMPLE_MODELS_OUT;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The words of each record line of a sample table's text, by line.
std::vector<std::vector<uint32_t>> TableWords(const std::string& name) {
  std::vector<std::vector<uint32_t>> records;
  std::istringstream lines(ReadAll(kSampleDir + "/tables/" + name + ".txt"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(line.find(':') + 1));
    std::vector<uint32_t> record;
    std::string word;
    while (words >> word) record.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    records.push_back(record);
  }
  return records;
}

// The packed table's records by key.
std::map<int32_t, actorinf_t> PackedRecords() {
  const std::string file = ReadAll(kPackedTable);
  std::map<int32_t, actorinf_t> records;
  if (file.size() < 16) return records;
  for (size_t at = 16; at + sizeof(actorinf_t) <= file.size(); at += sizeof(actorinf_t)) {
    actorinf_t record;
    std::memcpy(&record, file.data() + at, sizeof record);
    records.emplace(record.key, record);
  }
  return records;
}

std::string Name(const actorinf_t& record) { return std::string(record.model_name, strnlen(record.model_name, 24)); }

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

TEST(SampleActorTable, ThePackedTableDumpsBackToItsText) {
  test_support::TempFolder folder;
  const test_support::ProgramRun dump =
      test_support::RunDataTool({"fld", "dump", kPackedTable, "btActor"}, folder.path(), folder.path() / "home");
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  EXPECT_EQ(dump.out, ReadAll(kSampleDir + "/tables/btActor.txt"));
}

// Units show their race's model "ENEMY\UNIT<race>", items the item figure, floor objects a
// character sprite or an effect: the race of an item or floor object is its category, or its
// own id when the category is 0x21FFFFFF.
TEST(SampleActorTable, EveryFigureOfTheSampleBattleHasItsRecordAndFiles) {
  const std::map<int32_t, actorinf_t> records = PackedRecords();
  ASSERT_FALSE(records.empty()) << kPackedTable;
  int units = 0, items = 0, objects = 0;
  for (const std::vector<uint32_t>& unit : TableWords("btUnit")) {
    ASSERT_GE(unit.size(), 4u);
    const uint32_t kind = unit[3];
    const bool is_unit = kind == 1, is_item = kind >= 6 && kind <= 11;
    const int32_t race = static_cast<int32_t>(is_unit || unit[2] == 0x21FFFFFF ? unit[0] : unit[2]);
    const auto found = records.find(race);
    ASSERT_NE(found, records.end()) << "race " << Hex8(race) << " of " << Hex8(unit[0]);
    const actorinf_t& record = found->second;
    EXPECT_GT(record.size_factor, 0.0f) << Hex8(race);
    if (is_unit && record.figure_kind == 'E') {
      ++units;  // a unit that stands as a held effect, as the Magma Heart's lava pool
      EXPECT_GT(record.image_number, 0) << "the effect of " << Hex8(race);
    } else if (is_unit) {
      ++units;
      EXPECT_EQ(record.figure_kind, 'M') << Hex8(race);
      EXPECT_GE(record.folder_selector, 0.0f) << "folder ENEMY for " << Hex8(race);
      EXPECT_EQ(Name(record), "UNIT" + Hex8(race));
      EXPECT_TRUE(std::filesystem::exists(kModelDir + "/mesh/ENEMY/" + Name(record) + ".x")) << Name(record);
    } else if (is_item) {
      ++items;
      EXPECT_EQ(record.figure_kind, 'S') << Hex8(race);
      EXPECT_EQ(record.image_number, -1) << "the item figure for " << Hex8(race);
    } else if (record.figure_kind == 'E') {
      // A floor object shown as an effect (the snare's trap marker): its number is the effect id.
      ++objects;
      EXPECT_GT(record.image_number, 0) << Hex8(race);
    } else {
      ++objects;
      EXPECT_EQ(record.figure_kind, 'S') << Hex8(race);
      ASSERT_GE(record.image_number, 0) << Hex8(race);
      char sprite[32];
      std::snprintf(sprite, sizeof sprite, "/sprite/UNIT/CH%03d.spr", static_cast<int>(record.image_number));
      EXPECT_TRUE(std::filesystem::exists(kArtDir + sprite)) << sprite;
    }
  }
  EXPECT_GT(units, 0);
  EXPECT_GT(items, 0);
  EXPECT_GT(objects, 0);
  for (const std::vector<uint32_t>& master : TableWords("btMaster"))
    EXPECT_EQ(records.count(static_cast<int32_t>(master[0])), 1u) << "master race " << Hex8(master[0]);
  EXPECT_TRUE(std::filesystem::exists(kArtDir + "/sprite/BATTLE/ITEM.spr"));
}

}  // namespace
