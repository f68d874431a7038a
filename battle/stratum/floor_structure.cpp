/*
 * Builds a battle floor's map through a caller's builder and derives room rectangles, exits,
 * corridor routes and travel costs from it. The order is fixed: rooms give the exits, exits start
 * walks through the corridor cells, and the routes found become links between exits. Those links
 * point into the stored corridors, so the two are cleared and rebuilt together. Restoring a
 * snapshot swaps the map's contents and repeats the derivation when the layout differs.
 */
#include "battle/stratum/floor_structure.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "vlib/log.h"

namespace velkor::stratum {

namespace {

const ROGUE::CRogueMap::Tip kSolidCell{-1, ROGUE::CRogueMap::kWall, -1, 0, 0, {0, 0}};

void reset_radar(int phase, int succeeded, void* data) {
  auto* floor = static_cast<floor_structure_t*>(data);
  floor->radar.on_device_event(*floor->map, phase != 0 && succeeded != 0);
}

// Corridors found from both of their ends are stored once.
struct corridor_order {
  // The path is not compared: two walks over the same cells between the same exits count as one
  // corridor, even when they visit the cells in another order, and the first found stays.
  bool operator()(const corridor_t& a, const corridor_t& b) const {
    return std::tie(a.room_a, a.room_b, a.exit_a, a.exit_b, a.cells) <
           std::tie(b.room_a, b.room_b, b.exit_a, b.exit_b, b.cells);
  }
};

bool before_in_scan_order(grid_no a, grid_no b) {
  const battle::grid_point_t pa = battle::from_grid_no(a);
  const battle::grid_point_t pb = battle::from_grid_no(b);
  return std::tie(pa.z, pa.x) < std::tie(pb.z, pb.x);
}

// One exit's walk through the corridor cells, enumerating every route. The visited set is a
// flag per cell with an undo list per point: the same as copying the set at each point and
// restoring the copy on return.
class corridor_walk_t {
 public:
  corridor_walk_t(const floor_structure_t& floor, std::set<corridor_t, corridor_order>& found,
                  std::uint64_t& steps_left)
      : floor_(floor), found_(found), steps_left_(steps_left), visited_(floor.cell_count, 0) {
    path_.reserve(floor.cell_count);
  }

  // False when the step budget ran out.
  bool run(std::int32_t room_index, battle::grid_point_t exit) {
    room_index_ = room_index;
    origin_ = exit;
    std::fill(visited_.begin(), visited_.end(), 0);
    path_.clear();
    return walk(exit, battle::kInvalidPoint);
  }

 private:
  // Depth-first with an explicit stack: a long corridor must not exhaust the call stack.
  struct frame_t {
    battle::grid_point_t point;
    battle::grid_point_t previous;
    // Length of undo_ on entry: marks from here on were set while trying this point's neighbours
    // and are taken back when it is left.
    std::size_t undo_from;
    int next_neighbour = 0;
    // Still false after four neighbours means a dead end.
    bool led_anywhere = false;
  };

  bool walk(battle::grid_point_t start, battle::grid_point_t start_previous) {
    static constexpr battle::grid_point_t kNeighbours[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    frames_.clear();
    undo_.clear();
    if (!enter(start, start_previous)) return false;
    while (!frames_.empty()) {
      // Valid only until enter() pushes a frame, which may move the vector's storage; hence
      // led_anywhere is set before that call.
      frame_t& frame = frames_.back();
      if (frame.next_neighbour == 4) {
        if (!frame.led_anywhere) record(room_index_, -1);
        // A neighbour's mark belongs to the point that tried it, so it outlasts the neighbour's
        // own frame and blocks the point's later directions from passing through that neighbour
        // again.
        for (std::size_t i = frame.undo_from; i < undo_.size(); ++i) visited_[static_cast<std::size_t>(undo_[i])] = 0;
        undo_.resize(frame.undo_from);
        path_.pop_back();
        frames_.pop_back();
        continue;
      }
      if (steps_left_ == 0) return false;
      const battle::grid_point_t& d = kNeighbours[frame.next_neighbour++];
      const battle::grid_point_t p = frame.point;
      const battle::grid_point_t q{p.x + d.x, p.z + d.z};
      // run() does not mark the start, so this test keeps the second cell from stepping straight
      // back onto it.
      if (q == frame.previous) continue;
      // A room ends the route but not the search: the same corridor cell may still lead on in its
      // other directions.
      if (floor_.room_index_at(q) >= 0) {
        frame.led_anywhere = true;
        // A room touching the start gives no corridor, since nothing has been walked yet; the flag
        // set above also keeps such a start from being stored as a dead end.
        if (!(p == origin_)) record(room_index_, floor_.room_index_at(q));
        continue;
      }
      if (!floor_.is_corridor_cell(floor_.floor_cell_at(q))) continue;
      const grid_no n = battle::to_grid_no(q);
      if (n < 0 || visited_[static_cast<std::size_t>(n)]) continue;
      visited_[static_cast<std::size_t>(n)] = 1;
      undo_.push_back(n);
      frame.led_anywhere = true;
      if (!enter(q, p)) return false;
    }
    return true;
  }

  bool enter(battle::grid_point_t point, battle::grid_point_t previous) {
    if (steps_left_ == 0) return false;
    --steps_left_;
    path_.push_back(point);
    frames_.push_back({point, previous, undo_.size()});
    return true;
  }

  // A recorded route costs its length in steps, so long routes cannot outrun the budget.
  void record(std::int32_t room_a, std::int32_t room_b) {
    // The clamp keeps the unsigned budget from wrapping: with 5 steps left, a route of 8 cells
    // leaves 0, is still stored, and the walk stops before trying another neighbour.
    steps_left_ -= std::min<std::uint64_t>(steps_left_, path_.size());
    corridor_t corridor;
    corridor.room_a = room_a;
    corridor.room_b = room_b;
    corridor.path.reserve(path_.size());
    for (const battle::grid_point_t& point : path_) corridor.path.push_back(battle::to_grid_no(point));
    if (room_b >= 0) {
      // One direction is chosen for both walks of a corridor: from room 4 to room 2 it is stored
      // as 2 to 4 with the path reversed. Dead ends skip this, since -1 would sort below every
      // room and put the missing end first.
      const bool swap = room_a > room_b ||
                        (room_a == room_b && before_in_scan_order(corridor.path.back(), corridor.path.front()));
      if (swap) {
        std::swap(corridor.room_a, corridor.room_b);
        std::reverse(corridor.path.begin(), corridor.path.end());
      }
    }
    corridor.exit_a = corridor.path.front();
    corridor.exit_b = corridor.path.back();
    corridor.cells = corridor.path;
    std::sort(corridor.cells.begin(), corridor.cells.end());
    found_.insert(std::move(corridor));
  }

  const floor_structure_t& floor_;
  std::set<corridor_t, corridor_order>& found_;
  std::uint64_t& steps_left_;
  std::vector<std::uint8_t> visited_;
  std::vector<battle::grid_point_t> path_;
  std::vector<frame_t> frames_;
  std::vector<grid_no> undo_;
  std::int32_t room_index_ = 0;
  battle::grid_point_t origin_ = battle::kInvalidPoint;
};

}  // namespace

floor_structure_t::floor_structure_t(const battle::seed_block_t&, draw::container_t& draws,
                                     advancer::container_t& advancers, const configure_t& configure)
    : rogue_map(std::make_unique<ROGUE::CRogueMap>()), draws(draws), advancers(advancers) {
  map = rogue_map.get();
  configure(*rogue_map);
  // Negative counts become 0 first; -1 cast to unsigned would be 4294967295 columns.
  width = static_cast<std::uint32_t>(std::max(rogue_map->tile_columns, 0));
  height = static_cast<std::uint32_t>(std::max(rogue_map->tile_rows, 0));
  cell_count = width * height;
  // A builder that left tiles out reads them as walls rather than past the vector.
  if (rogue_map->tiles.size() < cell_count) rogue_map->tiles.resize(cell_count, ROGUE::CRogueMap::Tip{});
  // Has to precede build_derived, which converts between points and grid numbers.
  battle::set_grid_size(width, height);
  build_derived();
  radar.CreateRadarMap(*rogue_map, 0, true);
  // Registered last: if the builder throws, no destructor runs, and an earlier registration would
  // keep a pointer to a dead object.
  D3D_AddResetCallback(reset_radar, this);
}

void floor_structure_t::build_derived() {
  room_count = static_cast<std::uint32_t>(rogue_map->rooms.size());
  rooms.clear();
  room_exits.clear();
  exit_links.clear();
  corridors.clear();
  walk_truncated = false;
  build_rooms();
  build_corridors();
  build_exit_links();
}

bool floor_structure_t::restore_map(std::span<const std::uint8_t> snapshot) {
  if (!rogue_map) return false;
  // Read into a separate map, so a damaged snapshot cannot leave the floor half replaced.
  ROGUE::CRogueMap restored;
  if (const char* part = ROGUE::CRogueMap::ReadSnapshot(snapshot, restored)) {
    LogPrintf("floor_structure: the map snapshot is damaged (%s); the floor is kept", part);
    return false;
  }
  // Radar flags, drawn bytes and cell marks are left out: a snapshot that differs just in those
  // keeps the existing corridors and links.
  auto same_layout = [](const ROGUE::CRogueMap& a, const ROGUE::CRogueMap& b) {
    if (a.columns != b.columns || a.rows != b.rows || a.cells.size() != b.cells.size() ||
        a.tile_columns != b.tile_columns || a.tile_rows != b.tile_rows || a.tiles.size() != b.tiles.size())
      return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
      const ROGUE::CRogueMap::Cell& x = a.cells[i];
      const ROGUE::CRogueMap::Cell& y = b.cells[i];
      if (x.kind != y.kind || x.room != y.room || !std::equal(std::begin(x.links), std::end(x.links), std::begin(y.links)) ||
          !std::equal(std::begin(x.anchors), std::end(x.anchors), std::begin(y.anchors)))
        return false;
    }
    for (std::size_t i = 0; i < a.tiles.size(); ++i)
      if (a.tiles[i].kind != b.tiles[i].kind || a.tiles[i].room != b.tiles[i].room) return false;
    return a.rooms.size() == b.rooms.size();
  };
  const bool rebuild = !same_layout(*rogue_map, restored);
  rogue_map->columns = restored.columns;
  rogue_map->rows = restored.rows;
  rogue_map->cells = std::move(restored.cells);
  rogue_map->rooms = std::move(restored.rooms);
  rogue_map->tile_columns = restored.tile_columns;
  rogue_map->tile_rows = restored.tile_rows;
  rogue_map->tiles = std::move(restored.tiles);
  rogue_map->tile_rooms = std::move(restored.tile_rooms);
  width = static_cast<std::uint32_t>(rogue_map->tile_columns);
  height = static_cast<std::uint32_t>(rogue_map->tile_rows);
  cell_count = width * height;
  battle::set_grid_size(width, height);
  // Derived data of another layout would let routes cross walls.
  if (rebuild) {
    build_derived();
    outline_segments.reset();
  }
  // Pictures of another size are made again; the mask is repainted from the restored flags.
  if (radar.image && (radar.image_width != width * static_cast<std::uint32_t>(radar.pixels) ||
                      radar.image_height != height * static_cast<std::uint32_t>(radar.pixels)))
    radar.CreateRadarMap(*rogue_map, radar.pixels, radar.has_open);
  radar.redraw_radar_map(*rogue_map);
  return true;
}

const std::vector<grid_no>& floor_structure_t::room_exit_list(std::int32_t room_index) const {
  static const std::vector<grid_no> kNone;
  if (room_index < 0 || static_cast<std::size_t>(room_index) >= room_exits.size()) return kNone;
  return room_exits[static_cast<std::size_t>(room_index)];
}

battle::grid_rect_t floor_structure_t::room_bounds(std::int32_t room_index) const {
  if (room_index < 0 || static_cast<std::size_t>(room_index) >= rooms.size()) return {0, 0, 0, 0};
  return rooms[static_cast<std::size_t>(room_index)];
}

floor_structure_t::~floor_structure_t() { D3D_RemoveResetCallback(reset_radar, this); }

const ROGUE::CRogueMap::Tip& floor_structure_t::floor_cell_at(battle::grid_point_t point) const {
  const grid_no n = battle::to_grid_no(point);
  // The cast turns negative numbers into huge ones, so one comparison rejects both ends; -1
  // becomes 4294967295.
  if (static_cast<std::uint32_t>(n) >= cell_count) return kSolidCell;
  return rogue_map->tiles[static_cast<std::size_t>(n)];
}

std::int32_t floor_structure_t::room_index_at(battle::grid_point_t point) const {
  // Tiles number rooms from 1. With 3 rooms, a tile of room 3 gives index 2, while 0, -1 and 4
  // give -1.
  const std::int32_t room = floor_cell_at(point).room;
  if (room < 1 || static_cast<std::uint32_t>(room) > room_count) return -1;
  return room - 1;
}

bool floor_structure_t::is_corridor_cell(const ROGUE::CRogueMap::Tip& cell) const {
  return cell.kind != ROGUE::CRogueMap::kWall && cell.room <= 0;
}

bool floor_structure_t::is_open_cell(battle::grid_point_t point) const {
  return is_corridor_cell(floor_cell_at(point));
}

bool floor_structure_t::is_closed_cell(battle::grid_point_t point) const {
  return floor_cell_at(point).kind == ROGUE::CRogueMap::kWall;
}

bool floor_structure_t::is_walkable(battle::grid_point_t point) const {
  // A tile that is no wall but carries a number above room_count fails both tests and cannot be
  // walked.
  return room_index_at(point) >= 0 || is_corridor_cell(floor_cell_at(point));
}

void floor_structure_t::build_rooms() {
  rooms.assign(room_count, battle::grid_rect_t{0, 0, 0, 0});
  room_exits.assign(room_count, {});
  std::vector<ROGUE::CRogueMap::Point> points;
  for (std::uint32_t i = 0; i < room_count; ++i) {
    const auto number = static_cast<std::int32_t>(i + 1);
    std::int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    // The bounds come back inclusive and are stored with exclusive ends: x from 3 to 7 becomes 3
    // to 8. Without bounds the rectangle stays empty.
    if (rogue_map->GetRoomBounds(number, x0, z0, x1, z1)) rooms[i] = {x0, z0, x1 + 1, z1 + 1};
    points.clear();
    rogue_map->GetRoomExits(number, points);
    std::vector<grid_no>& exits = room_exits[i];
    for (const ROGUE::CRogueMap::Point& point : points) {
      const grid_no n = battle::to_grid_no({point.x, point.y});
      if (n != outside_grid) exits.push_back(n);
    }
    std::sort(exits.begin(), exits.end());
  }
}

void floor_structure_t::build_corridors() {
  std::set<corridor_t, corridor_order> found;
  std::uint64_t steps_left = kWalkStepBudget;
  corridor_walk_t walk(*this, found, steps_left);
  for (std::uint32_t i = 0; i < room_count && !walk_truncated; ++i) {
    for (grid_no exit : room_exits[i]) {
      if (!walk.run(static_cast<std::int32_t>(i), battle::from_grid_no(exit))) {
        // The flag ends the outer loop as well; routes found so far are still stored below.
        walk_truncated = true;
        LogPrintf("floor_structure: the corridor walk stopped after %llu steps; %zu corridors kept",
                  static_cast<unsigned long long>(kWalkStepBudget), found.size());
        break;
      }
    }
  }
  for (const corridor_t& corridor : found) {
    // room_b fills the high half, so rooms 1 and 2 give 2 * 2^32 + 1 = 8589934593, and dead ends,
    // whose -1 becomes 4294967295, sort last.
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(corridor.room_b)) << 32 |
                              static_cast<std::uint32_t>(corridor.room_a);
    corridors.emplace(key, corridor);
  }
}

void floor_structure_t::build_exit_links() {
  for (const auto& [key, corridor] : corridors) {
    if (corridor.room_a == -1 || corridor.room_b == -1) continue;
    const auto cost = static_cast<std::int32_t>(corridor.cells.size());
    // The pointer goes to the copy inside the multimap, whose nodes do not move, so it stays valid
    // until corridors is cleared.
    add_exit_link(corridor.exit_a, corridor.exit_b, cost, &corridor.cells);
    add_exit_link(corridor.exit_b, corridor.exit_a, cost, &corridor.cells);
  }
  for (const std::vector<grid_no>& exits : room_exits) {
    for (grid_no a : exits) {
      for (grid_no b : exits) {
        if (a == b) continue;
        const battle::grid_point_t pa = battle::from_grid_no(a);
        const battle::grid_point_t pb = battle::from_grid_no(b);
        // Exits of one room are linked directly by column plus row distance: (2, 3) and (6, 5)
        // cost 4 + 2 = 6. Each pair comes up in both orders, and the repeat changes nothing.
        const std::int32_t cost = std::abs(pa.x - pb.x) + std::abs(pa.z - pb.z);
        add_exit_link(a, b, cost, nullptr);
        add_exit_link(b, a, cost, nullptr);
      }
    }
  }
}

void floor_structure_t::add_exit_link(grid_no from, grid_no to, std::int32_t cost, const std::vector<grid_no>* cells) {
  std::map<grid_no, exit_link_t>& links = exit_links[from];
  const auto [at, inserted] = links.try_emplace(to, exit_link_t{cost, cells});
  if (inserted) return;
  exit_link_t& existing = at->second;
  // A cheaper link wins, and a link inside a room replaces a corridor link at any cost: 5 through
  // a corridor gives way to 7 inside the room. A corridor link added later needs a lower cost to
  // take the place back.
  if (cost < existing.cost || (existing.cells && !cells)) existing = {cost, cells};
}

}  // namespace velkor::stratum
