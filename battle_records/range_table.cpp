/*
 * Builds the range table from a data tree and answers lookups with lists of cell offsets. Loading
 * stores the direct entries first and resolves the aliases once the whole tree is read. A lookup
 * then goes through range_cells, which picks an entry, and append_direction_offsets, which reads
 * one direction of it. Directions 2 to 7, the unions and the line copies are made on first use and
 * cached behind const entries, partly in offsets shared between aliases, so reading can change
 * shared state. Returned entry pointers and list references point into the table and last only
 * while it stays in place.
 */
#include "battle_records/range_table.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "battle_records/decimal_names.h"
#include "vlib/files/data_file.h"
#include "vlib/log.h"

namespace velkor::battle::logic {
namespace {

using offsets_t = rangeinf_t::offsets_t;

// An empty optional means not loaded yet, which is different from a loaded table without entries.
std::optional<range_table_t>& table_holder() {
  static std::optional<range_table_t> table;
  return table;
}

// Grid arithmetic on offsets that may hold the invalid coordinate: wraps instead of overflowing.
std::int32_t wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

offset_list_t read_offsets(const packed_node_t& node) {
  offset_list_t offsets;
  const packed_node_t::array_t* numbers = node.array();
  if (numbers == nullptr) return offsets;
  offsets.reserve(numbers->size() / 2);
  const auto coordinate = [](const packed_node_t& number) {
    const packed_result_t<std::int32_t> value = number.as_int();
    // A number that cannot be read still takes its place as the invalid coordinate, so the pairs
    // after it stay aligned.
    return value.ok ? value.value : kInvalidCoordinate;
  };
  // The numbers are x, z pairs; an odd last number is ignored, so [1, 0, 2] gives only (1, 0).
  for (std::size_t at = 0; at + 1 < numbers->size(); at += 2)
    offsets.push_back({coordinate((*numbers)[at]), coordinate((*numbers)[at + 1])});
  return offsets;
}

// [flags, offsets] is plain; [flags, direction 0, direction 1, ...] directional; [] has no
// offsets; [flags] alone gets empty lists.
rangeinf_t read_entry(std::int32_t id, std::int32_t volume, const packed_node_t::array_t& elements) {
  rangeinf_t entry;
  entry.id = id;
  entry.volume = volume;
  // Returning here leaves `offsets` null, which has_offsets() reports; [flags] alone goes on and
  // gets an allocated object with empty lists.
  if (elements.empty()) return entry;
  entry.flags = elements[0].as_uint_or(0);
  entry.offsets = std::make_shared<offsets_t>();
  if (elements.size() >= 3) {
    entry.offsets->directions.emplace();
    (*entry.offsets->directions)[0] = read_offsets(elements[1]);
    (*entry.offsets->directions)[1] = read_offsets(elements[2]);
  } else if (elements.size() == 2) {
    entry.offsets->list = read_offsets(elements[1]);
    // line_offsets_of later filters a copy of this list, so the one stored here keeps all loaded
    // cells.
    entry.offsets->line_list = entry.offsets->list;
  }
  return entry;
}

// Aliases wait in the table's key order: the volume first, then the id, both unsigned.
struct by_volume_then_id {
  bool operator()(const std::pair<std::int32_t, std::int32_t>& a,
                  const std::pair<std::int32_t, std::int32_t>& b) const {
    // The pair is {id, volume}, so `second` is compared first: id 500 at volume 1 comes before id
    // 10 at volume 2.
    return std::pair(static_cast<std::uint32_t>(a.second), static_cast<std::uint32_t>(a.first)) <
           std::pair(static_cast<std::uint32_t>(b.second), static_cast<std::uint32_t>(b.first));
  }
};

struct alias_t {
  std::int32_t target_id;
  std::int32_t target_volume;
  std::uint32_t option;
};

// Needs the exact volume, unlike find_at_or_below; an alias whose target has no entry at that
// volume keeps waiting.
rangeinf_t* find_exact(range_table_t& table, std::int32_t id, std::int32_t volume) {
  const auto by_id = table.find(id);
  if (by_id == table.end()) return nullptr;
  const auto found = by_id->second.find(volume);
  return found != by_id->second.end() ? &found->second : nullptr;
}

// Removes the cells the user stands on: volume 2 drops (0,0), (1,0), (0,1) and (1,1).
void remove_footprint(offset_list_t& list, std::int32_t volume) {
  std::erase_if(list, [volume](grid_point_t offset) {
    return offset.x >= 0 && offset.x < volume && offset.z >= 0 && offset.z < volume;
  });
}

// Makes a deep copy, because removing cells in place would also change the target and whatever
// shares its offsets. The footprint size is the target's volume, not the alias's, and counts as at
// least 1.
std::shared_ptr<offsets_t> copied_offsets(const rangeinf_t& target, std::uint32_t option) {
  if (!target.offsets) return nullptr;
  auto copy = std::make_shared<offsets_t>(*target.offsets);
  if ((option & 0x1) == 0) return copy;
  const std::int32_t volume = std::max(target.volume, 1);
  if (copy->directions)
    for (offset_list_t& list : *copy->directions) remove_footprint(list, volume);
  remove_footprint(copy->list, volume);
  remove_footprint(copy->line_list, volume);
  return copy;
}

// Resolves the aliases in passes until a pass resolves none; what still waits (a missing
// target, a cycle) is dropped.
using waiting_aliases_t = std::map<std::pair<std::int32_t, std::int32_t>, alias_t, by_volume_then_id>;

void resolve_aliases(range_table_t& table, waiting_aliases_t& waiting) {
  // Aliases with the same target and the same low option byte reuse one form, so a changed copy is
  // made only once.
  std::map<std::tuple<std::int32_t, std::int32_t, std::uint32_t>, rangeinf_t> resolved_forms;
  bool progress = true;
  // An alias of an alias may need another pass, as its target enters the table only when resolved.
  // A cycle makes no progress and ends the loop.
  while (progress && !waiting.empty()) {
    progress = false;
    for (auto alias = waiting.begin(); alias != waiting.end();) {
      const alias_t& target = alias->second;
      const rangeinf_t* found = find_exact(table, target.target_id, target.target_volume);
      if (found == nullptr) {
        ++alias;
        continue;
      }
      const std::uint32_t low = target.option & 0xff;
      auto [form, made] = resolved_forms.try_emplace({target.target_id, target.target_volume, low});
      if (made) {
        // Option 0 shares the target's own offsets object; any other low byte gets a copy, which
        // loses the footprint only if bit 0 is set.
        form->second.offsets = low == 0 ? found->offsets : copied_offsets(*found, low);
        form->second.flags = found->flags | (low & 0x2);
      }
      rangeinf_t& entry = table[alias->first.first][alias->first.second];
      entry = rangeinf_t{};
      entry.id = alias->first.first;
      entry.volume = alias->first.second;
      entry.offsets = form->second.offsets;
      // Keeps bit 1 and everything from bit 8 up, and clears the other low bits: 0x1007 becomes
      // 0x1002.
      entry.flags = form->second.flags & 0xffffff02u;
      // `target` refers into the node erased here, so it must not be read after this; erase hands
      // back the next alias to try.
      alias = waiting.erase(alias);
      progress = true;
    }
  }
}

range_table_t build_range_table(const packed_node_t& root) {
  range_table_t table;
  const packed_node_t::object_t* ranges = root.object();
  if (ranges == nullptr) return table;
  waiting_aliases_t waiting;
  for (const auto& [id_name, volumes] : *ranges) {
    const packed_node_t::object_t* members = volumes.object();
    if (members == nullptr) continue;
    const std::int32_t id = decimal_int_name(id_name.view());
    for (const auto& [volume_name, value] : *members) {
      const std::int32_t volume = decimal_int_name(volume_name.view());
      if (const packed_node_t::array_t* elements = value.array()) {
        table[id][volume] = read_entry(id, volume, *elements);
      } else if (value.is_object()) {
        const packed_node_t* target_id = value.find("id");
        const packed_node_t* target_volume = value.find("volume");
        const packed_node_t* option = value.find("option");
        // Missing or unreadable members fall back to id 0, volume 1 and option 0. The alias only
        // waits here, since its target may come later in the tree.
        waiting[{id, volume}] = {target_id ? target_id->as_int_or(0) : 0,
                                 target_volume ? target_volume->as_int_or(1) : 1,
                                 option ? option->as_uint_or(0) : 0};
      }
    }
  }
  resolve_aliases(table, waiting);
  return table;
}

void log_not_object() {
  GetLogStream() << "battle\\btRange(" << -1 << "): error: not object" << velkor::LOG::log_endl;
}

// With volumes 1 and 3 stored, volume 2 finds 1 and volume 5 finds 3. Entries stored below volume
// 1 are not returned.
const rangeinf_t* find_at_or_below(const range_table_t& table, std::int32_t id, std::int32_t volume) {
  if (volume < 1) return nullptr;
  const auto by_id = table.find(id);
  if (by_id == table.end()) return nullptr;
  auto above = by_id->second.upper_bound(volume);
  if (above == by_id->second.begin()) return nullptr;
  --above;
  return above->first >= 1 ? &above->second : nullptr;
}

// Steps 1 and 2 of the lookup: the entry at or below the volume, then its companion-count
// variants (id + k - 1, repeated while the variant found has the flag too).
const rangeinf_t* plain_lookup(const range_table_t& table, std::int32_t id, std::int32_t volume,
                               std::size_t companions) {
  const rangeinf_t* candidate = find_at_or_below(table, id, volume);
  // No companions counts as 2, a step of 1; exactly one companion skips the walk. With 3 the step
  // is 2: id 100 goes to 102, then to 104 if 102 has the flag as well.
  const std::int64_t k =
      companions == 0 ? 2 : static_cast<std::int64_t>(std::min<std::size_t>(companions, 1u << 30));
  // Each variant's id lies above the last, so the walk ends within the table.
  std::int64_t variant_id = id;
  while (candidate != nullptr && (candidate->flags & kRangeCompanionVariants) != 0 && companions != 1) {
    variant_id += k - 1;
    if (variant_id > INT32_MAX) break;
    const rangeinf_t* variant = find_at_or_below(table, static_cast<std::int32_t>(variant_id), volume);
    // A missing variant keeps the last entry found instead of failing the lookup.
    if (variant == nullptr) break;
    candidate = variant;
  }
  return candidate;
}

}  // namespace

// Builds a separate table and leaves the process's one alone; empty input gives an empty table
// without a log line.
range_table_t load_range_table(const std::uint8_t* first, const std::uint8_t* last) {
  if (first == last) return {};
  const packed_node_t root = ReadDataTree(first, last, {"btRange", false, false});
  // A damaged tree has had its line from the reader; an array root has not.
  if (root.is_array()) log_not_object();
  return build_range_table(root);
}

const range_table_t& range_table() {
  std::optional<range_table_t>& table = table_holder();
  if (!table) {
    const data_file_t file = LoadDataFile({"btRange", false, false});
    if (file.root.is_array()) log_not_object();
    // An empty result is stored too, so an unusable file is not read again until the table is
    // dropped.
    table = build_range_table(file.root);
  }
  return *table;
}

// Entry pointers and list references obtained earlier dangle after this, as they do after
// replace_range_table.
void drop_range_table() { table_holder().reset(); }

void replace_range_table(range_table_t table) { table_holder() = std::move(table); }

const rangeinf_t* range_cells(const range_key_t& key, std::int32_t volume, std::size_t active_companions) {
  const range_table_t& table = range_table();
  const rangeinf_t* candidate = plain_lookup(table, key.id, volume, active_companions);
  // The flag is read from the entry left after the companion walk, while the passive span below
  // starts from key.id.
  if (candidate == nullptr || (candidate->flags & kRangePassiveVariants) == 0 || key.extensions.empty())
    return candidate;
  std::int64_t shift = 0;
  for (const auto& [passive, count] : key.extensions)
    shift += static_cast<std::int64_t>(passive->value_id) * count;
  // The shift sums value_id times count: a value of 2 held 3 times gives 6, so id 100 tries ids
  // 106 down to 101.
  if (shift < 1) return candidate;
  // id + shift down to id + 1: the largest id of the table in that span with an entry at or
  // below the volume is the first the walk would find.
  const std::int64_t highest = std::min<std::int64_t>(static_cast<std::int64_t>(key.id) + shift, INT32_MAX);
  // upper_bound gives the first id above the span, so the decrement in the loop lands on the
  // largest id within it, and ids without entries cost nothing.
  auto id = table.upper_bound(static_cast<std::int32_t>(highest));
  while (id != table.begin()) {
    --id;
    if (id->first <= key.id) break;
    // Each id tried goes through plain_lookup, so a passive variant can lead on to its own
    // companion variants.
    if (const rangeinf_t* variant = plain_lookup(table, id->first, volume, active_companions)) return variant;
  }
  return candidate;
}

namespace {

bool off_the_lines(grid_point_t offset) {
  const std::int64_t x = offset.x;
  const std::int64_t z = offset.z;
  // Keeps the row, the column and the diagonals through the origin: (3,0) and (2,-2) stay, (2,1)
  // goes. The 64-bit values let llabs take the invalid coordinate without overflow.
  return x != 0 && z != 0 && std::llabs(x) != std::llabs(z);
}

// The entry must have offsets, which append_direction_offsets checks first. The copy is kept per
// entry, so aliases sharing offsets each build their own.
const offsets_t& line_offsets_of(const rangeinf_t& entry) {
  if (!entry.line_offsets) {
    auto copy = std::make_shared<offsets_t>(*entry.offsets);
    if (copy->directions)
      for (offset_list_t& list : *copy->directions) std::erase_if(list, off_the_lines);
    const bool had_lines = !copy->line_list.empty();
    std::erase_if(copy->line_list, off_the_lines);
    // A list that had cells but lost them all gets the far sentinel instead of becoming empty; one
    // that was empty from the start stays empty.
    if (had_lines && copy->line_list.empty()) copy->line_list.push_back(kFarSentinel);
    entry.line_offsets = std::move(copy);
  }
  return *entry.line_offsets;
}

// The list of direction 2..7 made from its base list (direction & 1).
offset_list_t derived_direction(const offset_list_t& base, std::int32_t direction, std::int32_t volume,
                                bool mirrored) {
  offset_list_t list;
  list.reserve(base.size());
  const std::int64_t far = static_cast<std::int64_t>(volume) - 1;
  // Mirrored entries flip their odd directions instead of turning them. At volume 2, (2,3) becomes
  // (2,-2) for direction 3, (-1,-2) for 5 and (-1,3) for 7.
  if (mirrored && (direction & 1) != 0) {
    for (grid_point_t offset : base) {
      grid_point_t turned = offset;
      if (direction == 5 || direction == 7) turned.x = wrap(far - offset.x);
      if (direction == 3 || direction == 5) turned.z = wrap(far - offset.z);
      list.push_back(turned);
    }
    return list;
  }
  const std::int32_t quarter = direction / 2;
  // Turning about the corner cell would move a large user's footprint, and the shift puts it back:
  // at volume 2, a quarter turn takes (0,2) to (-1,0), next to the user. Volumes below 2 need no
  // shift.
  const std::int64_t shift = volume > 1 ? far : 0;
  for (grid_point_t offset : base) {
    const std::int64_t x = offset.x;
    const std::int64_t z = offset.z;
    switch (quarter) {
      case 1:
        list.push_back({wrap(-z + shift), wrap(x)});
        break;
      case 2:
        list.push_back({wrap(-x + shift), wrap(-z + shift)});
        break;
      default:
        list.push_back({wrap(z), wrap(-x + shift)});
        break;
    }
  }
  return list;
}

}  // namespace

void append_direction_offsets(offset_list_t& out, const rangeinf_t& entry, std::int32_t selection,
                              std::int32_t direction) {
  if (direction < 0 || direction > 8 || !entry.offsets) return;
  // The line copy shares nothing with the entry, so derived lists go where they were read.
  offsets_t& offsets = selection == 1 ? const_cast<offsets_t&>(line_offsets_of(entry)) : *entry.offsets;
  // An entry without directions gives the same list for each direction from 0 to 8, while a
  // directional one appends nothing for 8.
  if (!offsets.directions) {
    const offset_list_t& list = selection == 1 ? offsets.line_list : offsets.list;
    out.insert(out.end(), list.begin(), list.end());
    return;
  }
  if (direction == 8) return;
  std::array<offset_list_t, 8>& lists = *offsets.directions;
  // An empty list doubles as the mark for not derived yet. Even directions come from list 0 and
  // odd ones from list 1, so those two are not derived.
  if (lists[direction].empty() && direction >= 2) {
    const offset_list_t& base = lists[direction & 1];
    if (!base.empty())
      lists[direction] =
          derived_direction(base, direction, entry.volume, (entry.flags & kRangeMirrored) != 0);
  }
  // Appends without sorting or removing duplicates, so a caller can gather several directions and
  // call sort_cells once.
  out.insert(out.end(), lists[direction].begin(), lists[direction].end());
}

void sort_cells(offset_list_t& cells) {
  std::sort(cells.begin(), cells.end(), z_then_x);
  // unique removes only neighbouring duplicates, so it relies on the sort above.
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

offset_list_t direction_offsets(const rangeinf_t* entry, std::int32_t selection, std::int32_t direction) {
  offset_list_t cells;
  // range_cells returns null when nothing matches, so its result can be passed straight in.
  if (entry == nullptr) return cells;
  append_direction_offsets(cells, *entry, selection, direction);
  sort_cells(cells);
  return cells;
}

const offset_list_t& all_direction_offsets(const rangeinf_t& entry, std::int32_t selection) {
  static const offset_list_t kNone;
  if (!entry.offsets) return kNone;
  offset_list_t& cache = selection == 1 ? entry.offsets->line_list : entry.offsets->list;
  // For a directional entry this list is a cache filled on the first call; a non-directional entry
  // already has its loaded offsets here and returns them as they stand.
  if (cache.empty()) {
    offset_list_t gathered;
    for (std::int32_t direction = 0; direction < 8; ++direction)
      append_direction_offsets(gathered, entry, selection, direction);
    if (gathered.empty()) {
      // The sentinel records that the union was gathered and came out empty; without it each call
      // would gather again. The check below turns it back into an empty list.
      gathered.push_back(kFarSentinel);
    } else {
      sort_cells(gathered);
    }
    cache = std::move(gathered);
  }
  if (cache.size() == 1 && cache.front() == kFarSentinel) return kNone;
  return cache;
}

offset_list_t direction_offsets_of(std::int32_t id, std::int32_t selection, std::int32_t direction,
                                   std::size_t active_companions) {
  range_key_t key;
  key.id = id;
  // The key has no extensions, so passive variants are skipped, but companion variants still
  // apply.
  return direction_offsets(range_cells(key, 1, active_companions), selection, direction);
}

}  // namespace velkor::battle::logic
