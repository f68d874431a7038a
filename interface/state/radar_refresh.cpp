/*
 * Keeps the radar's cells in step with the view's flags. Each entry point compares a flag with its
 * earlier state, returns early when nothing changed, and otherwise reveals all cells or clears
 * their revealed bit before the radar is redrawn. A view without a floor still records the new
 * flag state, but nothing is drawn.
 */
#include "interface/state/radar_refresh.h"

#include "battle/core/system.h"
#include "battle/stratum/floor_structure.h"
#include "interface/marker/marker_sight.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

stratum::floor_structure_t* floor_of(const implement_t& view) {
  if (view.display == nullptr || !view.display->stratum) return nullptr;
  return view.display->stratum->structure.get();
}

void show_radar_cells(stratum::floor_structure_t& floor, bool all) {
  if (!floor.rogue_map) return;
  if (all) {
    floor.reveal_radar_map();
  } else {
    // Clears just the revealed bit; the tile's other radar bits survive.
    for (ROGUE::CRogueMap::Tip& tile : floor.rogue_map->tiles) tile.radar &= ~stratum::kRadarRevealed;
  }
  floor.radar.redraw_radar_map(*floor.rogue_map);
}

}  // namespace

void refresh_markers_and_radar(implement_t& view, bool reveal) {
  // Read before refresh_markers, which can change the flag; the comparison below depends on the
  // old value.
  const bool before = view.radar_revealed;
  refresh_markers(view, reveal);
  if (view.radar_revealed == before) return;
  if (stratum::floor_structure_t* floor = floor_of(view)) show_radar_cells(*floor, view.radar_revealed || reveal);
}

void reveal_radar_map(implement_t& view, bool revealed) {
  if (revealed == view.radar_map_revealed) return;
  view.radar_map_revealed = revealed;
  // Clearing this flag does not hide the map while radar_revealed still holds: false here with
  // radar_revealed true shows every cell.
  if (stratum::floor_structure_t* floor = floor_of(view)) show_radar_cells(*floor, revealed || view.radar_revealed);
}

void refresh_floor_marks(implement_t& view, bool force) {
  // Only zero against non-zero counts: flags going from 1 to 2 leave `applied` true, and without
  // `force` nothing is redrawn.
  const bool applied = view.display_flags != 0;
  if (applied == view.floor_marks_applied && !force) return;
  view.floor_marks_applied = applied;
  if (stratum::floor_structure_t* floor = floor_of(view)) show_radar_cells(*floor, applied || force);
}

}  // namespace velkor::Interface
