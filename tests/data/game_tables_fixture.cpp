/*
 * Gives each test its own program folder with small record tables and resets the game data around
 * it. Tests build records with the helpers here, write them as files and reload, so that the next
 * lookup reads the new tables. The game-data reset does not unload the race numbers, so set-up and
 * tear-down do that themselves.
 */
#include "tests/data/game_tables_fixture.h"

#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/tree/packed_writer.h"

namespace game_tables {
namespace {

// The temporary home is put in place before the first folder is made.
test_support::TempFolder MakeFolder() {
  test_support::UseTemporaryHomeOnce();
  return test_support::TempFolder();
}

// The game-data reset keeps the race numbers loaded, so a test would otherwise see the race
// numbers of whichever folder an earlier test read them from.
void UnloadRaceNumbers() { velkor::fld_table<velkor::info::racenoinf_t>().unload(); }

}  // namespace

// Fields without a parameter stay zero, as in the two helpers below.
velkor::info::unitinf_t Item(int32_t id, int32_t type, uint32_t flags1, int32_t stack_limit) {
  auto record = Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = type;
  record.flags1 = flags1;
  record.stack_limit = stack_limit;
  return record;
}

velkor::info::unitinf_t Race(int32_t id, int32_t race_mask) {
  auto record = Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = 1;
  record.race_mask = race_mask;
  return record;
}

velkor::info::passiveinf_t Passive(int32_t owner, int32_t kind, int32_t value_id, float addend, float scale,
                                   uint32_t flags, int32_t selector) {
  auto record = Zeroed<velkor::info::passiveinf_t>();
  record.owner_id = owner;
  record.selector = selector;
  record.kind = kind;
  record.value_id = value_id;
  record.addend = addend;
  record.scale = scale;
  record.flags = flags;
  return record;
}

// The folder must exist before the first table is looked up, so it is made with the object.
GameTablesTest::GameTablesTest() : program_(MakeFolder()) {}

void GameTablesTest::SetUp() {
  // The folder is set before the reset, so tables read from here on come from this test's files.
  SetProgramFolder(program_.path().wstring());
  UnloadRaceNumbers();
  Reload();
}

void GameTablesTest::TearDown() {
  SetProgramFolder(program_.path().wstring());
  Reload();
  UnloadRaceNumbers();
  // Cleared last, after the reset has run with this test's folder still in place.
  SetProgramFolder(L"");
}

std::vector<uint8_t> ConfigFile(const std::map<int32_t, ConfigValue>& values) {
  velkor::tree_array_writer_t writer;
  // The map is sorted, so its last key is the highest id; with no values the loop does not run and
  // the array is empty.
  const int32_t last = values.empty() ? -1 : values.rbegin()->first;
  // A value's position is its id: {0: 20, 2: 1.5} is written as 20, 0, 1.5.
  for (int32_t id = 0; id <= last; ++id) {
    const auto found = values.find(id);
    if (found == values.end()) {
      writer.write_int(0);
    } else if (std::holds_alternative<int32_t>(found->second)) {
      writer.write_int(std::get<int32_t>(found->second));
    } else {
      writer.write_double(std::get<double>(found->second));
    }
  }
  return writer.finish();
}

void GameTablesTest::WriteConfig(const std::map<int32_t, ConfigValue>& values) {
  WriteFile("data/btConfig.dat", ConfigFile(values));
  Reload();
}

// Does not reload; a caller that needs the new file read calls Reload() itself.
void GameTablesTest::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
  program_.write(relative, std::string(bytes.begin(), bytes.end()));
}

// This also undoes game data a test has set, so write the tables before filling sections.
void GameTablesTest::Reload() { ResetGameData(); }

}  // namespace game_tables
