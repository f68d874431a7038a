#pragma once
// A program folder of small record tables written by a test, with the game data reset around
// each test so that the tables and the configuration are read again from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "data/sections/game_data_reset.h"
#include "tests/support/fld_file.h"
#include "tests/support/kept_tables.h"
#include "tests/support/temp_folder.h"
#include "vlib/records/fld_table_records.h"

namespace game_tables {

using test_support::FldFile;

template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// An item kind: id, item type, first flag word, stack limit (a race mask for type 7).
velkor::info::unitinf_t Item(int32_t id, int32_t type, uint32_t flags1 = 0x01, int32_t stack_limit = 1);
// A race record with its race bit.
velkor::info::unitinf_t Race(int32_t id, int32_t race_mask);
velkor::info::passiveinf_t Passive(int32_t owner, int32_t kind, int32_t value_id = 0, float addend = 0.0f,
                                   float scale = 0.0f, uint32_t flags = 0, int32_t selector = 0);

using ConfigValue = std::variant<int32_t, double>;

// The bytes of a configuration "btConfig" with these ids; ids between them read as integer 0.
std::vector<uint8_t> ConfigFile(const std::map<int32_t, ConfigValue>& values);

class GameTablesTest : public ::testing::Test {
 protected:
  GameTablesTest();
  void SetUp() override;
  void TearDown() override;

  template <class Record>
  void Write(const char* name, const std::vector<Record>& records) {
    program_.write(std::string("data/") + name + ".dat", FldFile(records));
    Reload();
  }
  // The configuration "btConfig" with these ids; ids between them read as integer 0.
  void WriteConfig(const std::map<int32_t, ConfigValue>& values);
  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
  // Makes the game data read the tables again.
  static void Reload();

  test_support::FreshKeptTables kept_tables_;
  test_support::TempFolder program_;
};

}  // namespace game_tables
