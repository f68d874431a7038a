// The sample's singly and effect tables: their texts pack into the tables the sample battle
// reads and dump back unchanged, and every aura and singly entry the battle asks for is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/fld_table_records.h"

namespace {

using velkor::Interface::effectinf_t;
using velkor::Interface::singlyinf_t;

const std::string kSampleDir = MARROWEN_SAMPLE_DIR;
const std::string kTables = MARROWEN_SAMPLE_TABLES;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

template <class Record>
std::map<std::int32_t, Record> PackedRecords(const std::string& name) {
  const std::string file = ReadAll(kTables + "/" + name + ".dat");
  std::map<std::int32_t, Record> records;
  for (size_t at = 16; at + sizeof(Record) <= file.size(); at += sizeof(Record)) {
    Record record;
    std::memcpy(&record, file.data() + at, sizeof record);
    EXPECT_TRUE(records.emplace(record.key, record).second) << name << " repeats key " << record.key;
  }
  return records;
}

TEST(SampleEffectTables, ThePackedTablesDumpBackToTheirTexts) {
  test_support::TempFolder folder;
  for (const char* name : {"btSingly", "btEffect"}) {
    SCOPED_TRACE(name);
    const test_support::ProgramRun dump = test_support::RunDataTool(
        {"fld", "dump", kTables + "/" + name + ".dat", name}, folder.path(), folder.path() / "home");
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_EQ(dump.out, ReadAll(kSampleDir + "/tables/" + name + ".txt"));
  }
}

// The auras' records (their sizes), the flash of a unit (25), the curse (34), the hit marks
// (50 to 52) and the twinkle aura's held effect.
TEST(SampleEffectTables, EverySinglyEntryTheBattleAsksForIsThere) {
  const std::map<std::int32_t, singlyinf_t> singly = PackedRecords<singlyinf_t>("btSingly");
  for (std::int32_t key : {25, 33, 34, 36, 37, 38, 50, 51, 52, 90, 91, 92, 93, 94, 95, 96, 97, 98}) {
    EXPECT_EQ(singly.count(key), 1u) << key;
  }
  ASSERT_EQ(singly.count(38), 1u);
  EXPECT_EQ(singly.at(38).effect_id, 709);
  EXPECT_EQ(singly.at(25).effect_id, 0x10000);
  ASSERT_EQ(singly.count(52), 1u);
  EXPECT_EQ(singly.at(52).effect_id, 12);  // the hit mark of a plain hit: the spark hit
  const std::map<std::int32_t, effectinf_t> effects = PackedRecords<effectinf_t>("btEffect");
  ASSERT_FALSE(effects.empty());
  // The blue flash of the plain swing, at the struck unit (the path's end).
  ASSERT_EQ(effects.count(12), 1u);
  EXPECT_EQ(effects.at(12).effect_id, 13);
  for (const auto& [key, record] : effects) {
    SCOPED_TRACE(key);
    EXPECT_GE(record.travel_time, 0.0);
    EXPECT_LE(record.times[0], record.times[2]);
  }
}

}  // namespace
