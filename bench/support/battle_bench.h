#pragma once
// What the battle benchmarks share: zeroed table records, and a battle system started over the
// tables a benchmark wrote to a program folder of its own.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "battle/core/system.h"
#include "data/sections/game_data_reset.h"
#include "tests/scene/scene_fakes.h"
#include "vlib/files/file_layer.h"

namespace bench_support {

template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A race record of kind 1 and size 1 with 30 base HP.
inline velkor::info::unitinf_t Race(std::int32_t id) {
  auto record = Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = 1;
  const std::int32_t size = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &size, sizeof size);
  record.base[0] = 30.0f;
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
