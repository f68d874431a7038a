#pragma once
// What the battle benchmarks share: zeroed table records, and a battle system started over the
// tables a benchmark wrote to a program folder of its own.
#include <cstring>
#include <filesystem>

#include "battle/core/system.h"
#include "data/sections/game_data_reset.h"
#include "tests/scene/scene_fakes.h"
#include "vlib/file_layer.h"

namespace bench_support {

template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// Reads the game tables from `folder` and starts a battle with the scene's fakes; at its end
// the battle is released and the tables are read afresh from no folder.
class BattleOnTables {
 public:
  explicit BattleOnTables(const std::filesystem::path& folder) : tables_read_(ReadTables(folder)) {
    velkor::battle::battle_process().start([] { return velkor::battle::make_system(true, false); });
  }
  ~BattleOnTables() {
    velkor::battle::battle_process().release_body();
    ReadTables({});
  }
  BattleOnTables(const BattleOnTables&) = delete;
  BattleOnTables& operator=(const BattleOnTables&) = delete;

  velkor::battle::system_t& system() { return *velkor::battle::current_system(); }

 private:
  static bool ReadTables(const std::filesystem::path& folder) {
    SetProgramFolder(folder.wstring());
    ResetGameData();
    return true;
  }

  bool tables_read_;
  scene_test::ScopedFakes fakes_;
};

}  // namespace bench_support
