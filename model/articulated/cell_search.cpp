/*
 * Turns a cell key's value into a map index and a name and looks the name up, with the part state
 * serving as both the starting guess and the result. ApplyCellKey stops at the first match, so a
 * name present in several maps goes to the earliest place tried.
 */
#include "model/articulated/cell_search.h"

#include <optional>

#include "model/articulated/key_values.h"

namespace articulated {

namespace {

struct CellRef {
  long long mapIndex = -1;
  std::string name;
};

// A table gives both index and name, a string only the name. Any other value gives index -1 and an
// empty name.
CellRef ReadCellRef(const any::CAny& value) {
  CellRef ref;
  if (value.type() == any::CAny::table_type) {
    const any::CAny& map_id = value.find_key("mapId");
    if (!map_id.is_nil()) ref.mapIndex = ReadInteger(map_id).value_or(-1);
    ref.name = ReadText(value.find_key("name")).value_or("");
  } else if (value.type() == any::CAny::string_type) {
    ref.name = value.string_value();
  }
  return ref;
}

void Take(SPartState& state, long long map_index, const SsCellMap* cell_map, const SsCell* cell) {
  state.cellMapIndex = static_cast<int>(map_index);
  state.cellMap = cell_map;
  state.cell = cell;
}

}  // namespace

const SsCell* FindCell(const SsCellMap& cell_map, const std::string& name) {
  const auto found = cell_map.cellsByName.find(name);
  return found == cell_map.cellsByName.end() ? nullptr : found->second;
}

void ApplyCellKey(const SsAnimePack& pack, const SsKeyframe& key, SPartState& state) {
  const CellRef ref = ReadCellRef(key.value);
  // A key without a map index carries -1, which never equals an index stored by Take, so it goes
  // on to the search through the maps.
  if (state.cell && state.cellMapIndex == ref.mapIndex && state.cell->name == ref.name) return;
  if (state.cellMap && state.cellMapIndex == ref.mapIndex) {
    if (const SsCell* cell = FindCell(*state.cellMap, ref.name)) {
      state.cell = cell;
      return;
    }
  }
  const auto count = static_cast<long long>(pack.cellMaps.size());
  if (ref.mapIndex >= 0 && ref.mapIndex < count) {
    if (const SsCellMap* cell_map = pack.cellMaps[static_cast<size_t>(ref.mapIndex)]) {
      if (const SsCell* cell = FindCell(*cell_map, ref.name)) {
        Take(state, ref.mapIndex, cell_map, cell);
        return;
      }
    }
  }
  for (long long i = 0; i < count; ++i) {
    const SsCellMap* cell_map = pack.cellMaps[static_cast<size_t>(i)];
    if (!cell_map) continue;
    if (const SsCell* cell = FindCell(*cell_map, ref.name)) {
      Take(state, i, cell_map, cell);
      return;
    }
  }
}

}  // namespace articulated
