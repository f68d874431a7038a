// Building a race's passive table from a bag of 60 records, and 10,000 counting queries over
// 200 unit tables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/passives/condition_map.h"
#include "data/sections/game_data_reset.h"
#include "data/items/item_list.h"
#include "data/passives/passive_caches.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;

// Measures the two costs of passive tables: building one race's table from the bag, and counting
// over tables already built. Both benchmarks share one data set, which Setup writes as record
// files, loads and completes with a bag of items on its first call only. The first benchmark drops
// the caches in each iteration to force a rebuild; the second fills its 200 tables before timing
// and then only reads them.
constexpr int32_t kRace = 10;

// Lays out a 16-byte header (the tag, the total size with header, the record size, the record
// count) and then the raw records. Setup's 260 units thus give a size field of 16 + 260 *
// sizeof(Record). Record must be trivially copyable, since its bytes go out as they are.
template <class Record>
void WriteTable(const std::filesystem::path& folder, const char* name, const std::vector<Record>& records) {
  std::string bytes = "FLD1";
  auto put = [&bytes](uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
  put(static_cast<uint32_t>(16 + records.size() * sizeof(Record)));
  put(sizeof(Record));
  put(static_cast<uint32_t>(records.size()));
  bytes.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
  std::filesystem::create_directories(folder / "data");
  std::ofstream(folder / "data" / (std::string(name) + ".dat"), std::ios::binary) << bytes;
}

template <class Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// 60 item kinds with four passives each, 200 unit races with six each.
void Setup() {
  // A static local's initialiser runs once, so later calls of Setup return without touching the
  // files or the bag.
  static const bool done = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "marrowen-bench-passives";
    std::vector<info::unitinf_t> units;
    std::vector<info::passiveinf_t> passives;
    for (int32_t n = 0; n < 60; ++n) {
      auto unit = Zeroed<info::unitinf_t>();
      unit.id = 0x07000000 + n;
      // The kinds cycle through 6, 8, 7, 6, 7, 8 for n = 0 to 5.
      unit.kind = n % 3 == 0 ? 6 : 7 + n % 2;
      unit.flags1 = 0x01 | 0x08 | (n % 4 == 0 ? 0x420 : 0);
      unit.stack_limit = 0xFF;
      units.push_back(unit);
      for (int32_t k = 0; k < 4; ++k) {
        auto passive = Zeroed<info::passiveinf_t>();
        passive.owner_id = unit.id;
        // The sum reaches at most 59 + 3 = 62, so the modulo never wraps with these counts.
        passive.kind = (n + k) % 70;
        passive.flags = k % 2 ? 0x02 : 0;
        passives.push_back(passive);
      }
    }
    for (int32_t race = 1; race <= 200; ++race) {
      auto unit = Zeroed<info::unitinf_t>();
      unit.id = race;
      unit.kind = 1;
      unit.race_mask = 1;
      units.push_back(unit);
      for (int32_t k = 0; k < 6; ++k) {
        auto passive = Zeroed<info::passiveinf_t>();
        passive.owner_id = race;
        // Gives six consecutive kinds that wrap at 40: race 10 gets 30 to 35, race 5 gets 35 to 39
        // and then 0.
        passive.kind = (race * 7 + k) % 40;
        passives.push_back(passive);
      }
    }
    WriteTable(folder, "btUnit", units);
    WriteTable(folder, "btPassive", passives);
    // The tables must be on disk and the folder set before the reset, because the bag below looks
    // up its units in the new data.
    SetProgramFolder(folder.wstring());
    ResetGameData();
    std::vector<data::item_t>& bag = data::bag().modify();
    for (int32_t n = 0; n < 60; ++n) {
      data::item_t item;
      item.init(info::find_unitinf(0x07000000 + n), 2);
      if (item.is_equipment()) {
        // Every fifth item has no wearer; of the rest, odd n goes to race 10 and even n to race
        // 11, so the measured race wears only part of the equipment.
        item.wearer = n % 5 == 0 ? 0 : (n % 2 ? kRace : kRace + 1);
        item.abilities[0] = 1 + n % 9;
        item.abilities[1] = 3;
      } else {
        item.stack_count = 3;
      }
      bag.push_back(item);
    }
    return true;
  }();
  (void)done;
}

void BM_RaceTableFromBagOf60(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    data::drop_passive_caches();
    benchmark::DoNotOptimize(data::passives_of_race(kRace));
  }
}
BENCHMARK(BM_RaceTableFromBagOf60);

void BM_CountPassivesByRecord10000Over200Units(benchmark::State& state) {
  Setup();
  std::vector<data::passive_table_t> tables(200);
  for (int32_t race = 1; race <= 200; ++race) data::fill_unit_passives(tables[static_cast<size_t>(race - 1)], race, {});
  for (auto _ : state) {
    int64_t total = 0;
    for (int32_t query = 0; query < 10000; ++query) {
      // As 40 divides 200, a table always meets the same record number: 200 distinct pairs, each
      // asked 50 times per iteration.
      const data::passive_counts_t counts = data::count_passives_by_record(query % 40, tables[static_cast<size_t>(query % 200)]);
      total += static_cast<int64_t>(counts.size());
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_CountPassivesByRecord10000Over200Units)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
