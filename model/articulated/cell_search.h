#pragma once
// Finding the cell a CELL key names: in the part's current cell map, at the map index the key
// gives, else in every cell map of the pack in order.
#include <string>

#include "model/articulated/part_state.h"
#include "model/articulated/ss_project.h"

namespace articulated {

const SsCell* FindCell(const SsCellMap& cell_map, const std::string& name);

// Takes the key's cell into the state; a cell found nowhere leaves the state's cell as it was.
void ApplyCellKey(const SsAnimePack& pack, const SsKeyframe& key, SPartState& state);

}  // namespace articulated
