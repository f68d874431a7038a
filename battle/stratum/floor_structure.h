#pragma once
// The structure of one battle floor: the map its builder filled, the rooms as rectangles, the
// exits of every room, every corridor route from an exit and the travel costs between exits.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "battle/core/battle_seeds.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/generator/rogue_map.h"
#include "battle/stratum/grid_frame.h"
#include "battle/stratum/grid_overlay.h"
#include "battle/stratum/radar_map.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::draw {
class container_t;
}
namespace velkor::advancer {
class container_t;
}

namespace velkor::stratum {

struct corridor_t {
  std::int32_t room_a;
  std::int32_t room_b;  // -1: a dead end
  grid_no exit_a;
  grid_no exit_b;
  std::vector<grid_no> path;   // walking order, exit_a to exit_b
  std::vector<grid_no> cells;  // the same, ascending
};

struct exit_link_t {
  std::int32_t cost;
  const std::vector<grid_no>* cells;  // the corridor's cells; null inside a room
};

class floor_structure_t {
 public:
  using configure_t = std::function<void(ROGUE::CRogueMap&)>;

  // Corridor walks stop after this many steps per floor (a cell entered, or a cell of a
  // recorded route); open areas have too many routes.
  static constexpr std::uint64_t kWalkStepBudget = std::uint64_t{1} << 20;

  // An empty `configure` throws std::bad_function_call.
  floor_structure_t(const battle::seed_block_t& seeds, draw::container_t& draws,
                    advancer::container_t& advancers, const configure_t& configure);
  ~floor_structure_t();
  floor_structure_t(const floor_structure_t&) = delete;
  floor_structure_t& operator=(const floor_structure_t&) = delete;

  void add_exit_link(grid_no from, grid_no to, std::int32_t cost, const std::vector<grid_no>* cells);

  // The room's sorted exits and its tile rectangle (exclusive upper bounds); empty outside the table.
  const std::vector<grid_no>& room_exit_list(std::int32_t room_index) const;
  battle::grid_rect_t room_bounds(std::int32_t room_index) const;
  // Grid numbers from start to goal through the exits' graph avoiding `blocked`; empty when none.
  std::vector<grid_no> find_route(grid_no start, grid_no goal, const std::vector<grid_no>& blocked) const;

  // Radar marking. Each sets `radar_changed` when it changed some tile's flags.
  void mark_around(battle::grid_point_t point, std::int32_t range);
  void mark_in_view(const std::vector<grid_no>& tiles);
  void enter_room(std::int32_t room_index);
  void clear_marks();
  void reveal_radar_map();

  // Overlay marks, reused while a caller holds an equal one (the same points in the same order).
  std::shared_ptr<line_source_t> grid_outline();
  std::shared_ptr<line_source_t> squares(const overlay_points_t& points, std::uint32_t colour);
  // Hides squares their only holder lets go of for a while and keeps them: an equal request shows
  // them again instead of building them anew. One is kept, the last parked.
  void park_squares(std::shared_ptr<line_source_t> squares);
  std::shared_ptr<box_source_t> boxes(const overlay_points_t& points);
  std::shared_ptr<line_source_t> ray(battle::grid_point_t start, std::int32_t direction, std::uint32_t colour);
  // Rays from the side or corner of `area` (exclusive ends) facing the direction.
  std::shared_ptr<ray_group_t> direction_rays(const battle::grid_rect_t& area, std::int32_t direction);
  std::shared_ptr<ray_group_t> oblique_rays(const battle::grid_rect_t& area);
  std::shared_ptr<grid_enclosed_t> frame(const battle::grid_rect_t& area);

  // Replaces the map by a saved snapshot; false (the map kept, one log line) on a damaged one.
  // A snapshot of another layout rebuilds rooms, exits, corridors and links from it.
  bool restore_map(std::span<const std::uint8_t> snapshot);

  // The map's tile at the point; outside the map a wall tile of no room.
  const ROGUE::CRogueMap::Tip& floor_cell_at(battle::grid_point_t point) const;
  // A room cell's index (room number - 1), or -1 for corridors and impassable cells.
  std::int32_t room_index_at(battle::grid_point_t point) const;
  // Room tiles and corridor tiles; not walls of no valid room.
  bool is_walkable(battle::grid_point_t point) const;
  // A corridor tile: not a wall and in no room. Outside the map neither.
  bool is_open_cell(battle::grid_point_t point) const;
  // A wall tile; outside the map too.
  bool is_closed_cell(battle::grid_point_t point) const;

  std::unique_ptr<ROGUE::CRogueMap> rogue_map;
  fieldinf_t field_info{};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t cell_count = 0;
  std::uint32_t room_count = 0;
  std::vector<battle::grid_rect_t> rooms;
  std::vector<std::vector<grid_no>> room_exits;
  std::multimap<std::uint64_t, corridor_t> corridors;
  std::map<grid_no, std::map<grid_no, exit_link_t>> exit_links;
  ROGUE::CRogueMap* map = nullptr;
  draw::container_t& draws;
  advancer::container_t& advancers;
  radar_map_t radar;
  std::weak_ptr<line_source_t> outline_cache;
  std::shared_ptr<const std::vector<D3DXVECTOR3>> outline_segments;
  std::vector<std::weak_ptr<line_source_t>> square_cache;
  std::shared_ptr<line_source_t> parked_squares;
  std::vector<std::weak_ptr<box_source_t>> box_cache;
  std::vector<std::weak_ptr<line_source_t>> ray_cache;
  std::vector<std::weak_ptr<ray_group_t>> group_cache;
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>, std::weak_ptr<grid_enclosed_t>> frame_cache;
  // Set when the floor is built and when marking changes flags; the backup rewrites the snapshot.
  bool radar_changed = true;
  std::int32_t current_room = -1;
  // True when the corridor walk ran out of its step budget.
  bool walk_truncated = false;

  // Not a wall and of no room.
  bool is_corridor_cell(const ROGUE::CRogueMap::Tip& cell) const;

 private:
  void build_derived();
  void build_rooms();
  void build_corridors();
  void build_exit_links();
};

}  // namespace velkor::stratum
