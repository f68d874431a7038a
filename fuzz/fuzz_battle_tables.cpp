// The battle's parameter and range trees ("btParam", "btRange"): a tree of any shape loads
// into a table, and every lookup, direction and parameter read on it stays in bounds. The same
// bytes cut short (at a length the last byte picks) load as well, and a tree cut before its root
// closes gives an empty range table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle_records/bt_param.h"
#include "battle_records/range_table.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"

namespace {

namespace logic = velkor::battle::logic;

void walk_range_table(const logic::range_table_t& table) {
  std::size_t entries = 0;
  for (const auto& [id, volumes] : table) {
    for (const auto& [volume, entry] : volumes) {
      if (++entries > 64) break;
      for (std::int32_t selection = 0; selection < 2; ++selection) {
        for (std::int32_t direction = -1; direction <= 9; ++direction)
          (void)logic::direction_offsets(&entry, selection, direction);
        (void)logic::all_direction_offsets(entry, selection);
      }
    }
  }
  logic::replace_range_table(table);
  for (const auto& [id, volumes] : table)
    for (std::size_t companions = 0; companions < 4; ++companions) {
      logic::range_key_t key;
      key.id = id;
      (void)logic::range_cells(key, 3, companions);
    }
  logic::drop_range_table();
}

void read_params(const std::uint8_t* data, std::size_t size) {
  const velkor::battle::bt_param_t params(std::vector<std::uint8_t>(data, data + size));
  for (std::int32_t id : {1, 12, 570425601}) {
    const packed_node_t* entry = params.find(id);
    if (entry == nullptr) continue;
    (void)velkor::battle::param_number_at(
        *entry, "usage-rate", [] { return 7u; }, 0.0);
    for (unsigned index = 0; index < 3; ++index)
      (void)velkor::battle::param_weighted_ids(*entry, index, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  walk_range_table(logic::load_range_table(data, data + size));
  read_params(data, size);

  if (size < 2) return 0;
  const std::size_t length = (size - 1) * data[size - 1] / 255;
  const std::uint8_t* position = data;
  bool complete = false;
  (void)packed_node_t::read(position, data + length, false, &complete);
  const logic::range_table_t cut = logic::load_range_table(data, data + length);
  if (!complete && !cut.empty()) std::abort();
  walk_range_table(cut);
  read_params(data, length);
  return 0;
}
