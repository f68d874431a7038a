#pragma once
// The attack range table "btRange": the cells a skill reaches relative to its user's corner
// cell, keyed by range id and user size (volume), with alias entries, companion-count and
// passive variants, and the offsets of each of the eight directions derived on first use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle_records/grid_point.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::logic {

using offset_list_t = std::vector<grid_point_t>;

// Where no floor lies: stands for a line selection that kept nothing.
inline constexpr grid_point_t kFarSentinel{-32768, -32768};

// Flag bits of an entry.
inline constexpr std::uint32_t kRangeEverySide = 0x2;
inline constexpr std::uint32_t kRangeUnitPick = 0x100;
inline constexpr std::uint32_t kRangePassable = 0x200;
inline constexpr std::uint32_t kRangeRoom = 0x400;
inline constexpr std::uint32_t kRangeSupported = 0x800;
inline constexpr std::uint32_t kRangePassiveVariants = 0x1000;
inline constexpr std::uint32_t kRangeFarthest = 0x2000;
inline constexpr std::uint32_t kRangePath = 0x4000;
inline constexpr std::uint32_t kRangeWallsNextToUser = 0x8000;
inline constexpr std::uint32_t kRangeCompanionVariants = 0x10000;
inline constexpr std::uint32_t kRangeMirrored = 0x20000;

struct rangeinf_t {
  struct offsets_t {
    // Directional entries only: lists 0 and 1 from the file, 2 to 7 derived on first use.
    std::optional<std::array<offset_list_t, 8>> directions;
    // Non-directional: the offsets as loaded. Directional: the all-directions union cache.
    offset_list_t list;
    // Non-directional: a copy as loaded. In the line copy: the line cells. Directional: the
    // union cache of the line cells.
    offset_list_t line_list;
  };

  std::int32_t id = 0;
  std::int32_t volume = 0;
  std::uint32_t flags = 0;
  std::shared_ptr<offsets_t> offsets;               // shared with aliases that take it unchanged
  mutable std::shared_ptr<offsets_t> line_offsets;  // built on the first line request

  bool has_offsets() const { return offsets != nullptr; }
  bool directional() const { return offsets != nullptr && offsets->directions.has_value(); }
};

// The lookup key: the range id, the user's passive-86 entries with their counts, and whether the
// caller lifted the line restriction (the lookup itself ignores it).
struct range_key_t {
  std::int32_t id = 0;
  std::map<const info::passiveinf_t*, std::int32_t> extensions;
  bool all_cells = false;
};

// The entries by range id, then by volume. Looking a key up exactly and walking the volume down
// are what the battle does with it.
using range_table_t = std::map<std::int32_t, std::map<std::int32_t, rangeinf_t>>;

// Builds a table from the bytes of a "btRange" tree; a damaged tree or a root that is not an
// object gives an empty table and one log line, and a tree cut short is damaged as a whole (its
// line names the file as well).
range_table_t load_range_table(const std::uint8_t* first, const std::uint8_t* last);
// The process's table, read from "btRange" on first use.
const range_table_t& range_table();
// Drops the process's table (the game-data reset); the next lookup reads the file again.
void drop_range_table();
// Puts a table in place of the process's one (tests, tools).
void replace_range_table(range_table_t table);

// The entry for a key and user size: the largest volume at or below it, then the companion-count
// and passive variants. `active_companions` is the size of the game's active-companion set.
const rangeinf_t* range_cells(const range_key_t& key, std::int32_t volume, std::size_t active_companions);

// Selection 0 all cells, 1 line cells; direction 0..8 (above 8 appends nothing).
void append_direction_offsets(offset_list_t& out, const rangeinf_t& entry, std::int32_t selection,
                              std::int32_t direction);
// Sorted by z then x, without duplicates; empty for no entry.
offset_list_t direction_offsets(const rangeinf_t* entry, std::int32_t selection, std::int32_t direction);
// The union of the eight directions, sorted without duplicates: the entry's own cached list.
const offset_list_t& all_direction_offsets(const rangeinf_t& entry, std::int32_t selection);
// direction_offsets of the plain entry of the id at volume 1.
offset_list_t direction_offsets_of(std::int32_t id, std::int32_t selection, std::int32_t direction,
                                   std::size_t active_companions);

// Sorts by z, then x, and removes duplicates.
void sort_cells(offset_list_t& cells);

}  // namespace velkor::battle::logic
