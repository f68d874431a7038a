/*
 * Connects the floor structure to the stage loader. The floor's tiles are copied into a stage
 * grid, which both the loading and the text dump build afresh, so neither hands out the floor's
 * own tiles.
 */
#include "battle/stratum/stage_floor.h"

#include <string>

#include "battle_records/field_info.h"
#include "vlib/log.h"

namespace velkor::stratum {

SStageGrid stage_grid_of(const floor_structure_t& floor) {
  SStageGrid grid;
  grid.width = static_cast<std::int32_t>(floor.width);
  grid.height = static_cast<std::int32_t>(floor.height);
  grid.cells.reserve(floor.cell_count);
  for (std::uint32_t cell = 0; cell < floor.cell_count; ++cell) {
    // Tiles are read by cell number, so the floor needs a map with at least cell_count of them.
    const ROGUE::CRogueMap::Tip& tip = floor.rogue_map->tiles[cell];
    grid.cells.push_back({tip.kind, tip.room, tip.drawn != 0});
  }
  return grid;
}

std::int32_t room_index_of_cell(const floor_structure_t& floor, std::uint32_t cell) {
  // The bound is checked before the tile is read; a cell beyond the grid goes on as room -1.
  const std::int32_t room = cell < floor.cell_count ? floor.rogue_map->tiles[cell].room : -1;
  return RoomIndexWithin(room, floor.cell_count);
}

bool LoadStageModels(floor_structure_t& floor, SStageWork& work, const Xorshift::xorshift128_t& random,
                     std::int32_t mode, const char* stage_path) {
  const std::string key = split_model_path(stage_path ? stage_path : "");
  // The record must be stored before the load below, which passes on its stage_flags.
  floor.field_info = find_field_info(key.c_str());
  // The file part holds no separator, so the last one is the one the key was joined with.
  const std::size_t separator = key.rfind('\\');
  const std::string folder = key.substr(0, separator);
  const std::string name = key.substr(separator + 1);
  return ::LoadStageModels(work, stage_grid_of(floor), random, mode, folder, name, floor.field_info.stage_flags);
}

void DumpStageGrid(const floor_structure_t& floor) {
  if (floor.rogue_map) floor.rogue_map->Dump();
  std::ostream& log = GetLogStream();
  log << LOG::log_endl;
  for (const std::string& line : StageGridDumpLines(stage_grid_of(floor))) log << line << LOG::log_endl;
}

}  // namespace velkor::stratum
