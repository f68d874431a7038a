/*
 * Works out where the companions around the player should stand, either in a formation built from
 * a skill's target cells or back on their saved places. The search runs on the live units:
 * companions are gathered with their original state, lifted off the floor and set onto trial
 * cells, so that each later search sees the cells already taken. When the list goes out of scope
 * every unit returns to where it stood, and the result leaves through the placement map. The first
 * formation also notes where the companions stood in the dungeon state, which the restoring use
 * reads later. Hugging companions are not moved.
 */
#include "battle/logic/summons/companion_formation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle_records/grid_point.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/valet.h"
#include "data/sections/dungeon_state.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {

// (((k + 1) div 2) x 0.25 x sqrt(4.1)) squared.
const std::array<double, 8> kChainStepWeights = [] {
  std::array<double, 8> weights{};
  for (std::size_t k = 0; k < weights.size(); ++k) {
    // The integer division pairs the turns to either side: k = 0 gives 0, k = 1 and 2 give
    // 0.25625, 3 and 4 give 1.025, 5 and 6 give 2.30625, and k = 7 gives 4.1.
    const double step = static_cast<double>((k + 1) / 2) * 0.25 * std::sqrt(4.1);
    weights[k] = step * step;
  }
  return weights;
}();

namespace {

constexpr std::int32_t kFormationSkillId = 0x220000f0;
constexpr std::int32_t kRingPlacementLimit = 7;
constexpr std::int32_t kFormationSpiralLimit = 99;
constexpr std::int32_t kLiftedCoordinate = kInvalidCoordinate;
// The neighbour directions of the second stage, relative to the player's facing.
constexpr std::int32_t kFormationNeighbourOrder[8] = {0, 6, 2, 5, 3, 7, 1, 4};
// The chain's neighbours: f, f + 7, f + 1, f + 6, f + 2, f + 5, f + 3, f + 4.
constexpr std::int32_t kChainNeighbourOrder[8] = {0, 7, 1, 6, 2, 5, 3, 4};

// Facing and area keep the original state for the way back. Pending means lifted and still without
// a cell; placed means a new cell was found and will be reported. A hugging companion is neither
// lifted nor placed.
struct formation_companion_t {
  std::shared_ptr<unit::unit_t> unit;
  std::int32_t facing = 0;
  grid_rect_t area{};
  bool pending = false;
  bool placed = false;
  bool hugging = false;
};

// The remainder of a negative number is negative in C++, hence the added 8: -1 becomes 7, and 11
// becomes 3.
std::int32_t formation_wrap_dir(std::int32_t dir) { return ((dir % 8) + 8) % 8; }

grid_point_t formation_origin(const grid_rect_t& area) { return {area.x0, area.z0}; }

// A unit without a hug of its own counts as hugged only while its partner still has at least 1 HP.
bool hugs_or_is_hugged(const unit::unit_t& unit) {
  if (unit.hug) return true;
  const std::shared_ptr<unit::unit_t> partner = unit::lock_hug_unit(unit);
  return partner && partner->get_raw_hp() >= 1.0;
}

// The cell becomes the low corner of the unit's area. From here on is_free_for_companion sees the
// cell as taken, which keeps later companions off it.
void put_companion(formation_companion_t& companion, grid_point_t cell, std::int32_t facing) {
  unit::unit_t& unit = *companion.unit;
  unit::set_area(unit, {cell.x, cell.z, cell.x + unit.size, cell.z + unit.size});
  unit.dir = facing;
  companion.pending = false;
  companion.placed = true;
}

// Taking the unit off its cell frees that cell for the others and for itself; a unit left standing
// would block its own place.
void lift_companion(formation_companion_t& companion) {
  unit::unit_t& unit = *companion.unit;
  unit::set_area(unit, {kLiftedCoordinate, kLiftedCoordinate, kLiftedCoordinate + unit.size,
                        kLiftedCoordinate + unit.size});
  companion.pending = true;
}

// Puts every companion back to where and how it stood, whatever the search did.
class formation_companions_t {
 public:
  std::vector<formation_companion_t> list;
  // Runs on every way out of the search, so whatever is to be reported must be read from the units
  // before the list is destroyed.
  ~formation_companions_t() {
    for (formation_companion_t& companion : list) {
      unit::set_area(*companion.unit, companion.area);
      companion.unit->dir = companion.facing;
    }
  }
};

std::int32_t formation_chebyshev(grid_point_t a, grid_point_t b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}

// The first free point of the spiral around the centre, indices 1 to 99.
std::optional<grid_point_t> spiral_free_point(const system_t& system, grid_point_t centre) {
  // A saved cell beyond this floor (a damaged save) reads back as the invalid point: no spiral.
  if (centre == kInvalidPoint) return std::nullopt;
  for (std::int32_t index = 1; index <= kFormationSpiralLimit; ++index) {
    const grid_point_t offset = ring_offset(index, 0);
    // An invalid offset ends the search early.
    if (offset == kInvalidPoint) break;
    const grid_point_t cell{centre.x + offset.x, centre.z + offset.z};
    if (is_free_for_companion(system, cell)) return cell;
  }
  return std::nullopt;
}

// The saved places live in the dungeon state's keyed triples, under the unit record id; no
// other user of the triples keys them by a unit record id.
bool is_saved_place_key(std::int32_t key) { return key >= 0 && info::find_unitinf(key) != nullptr; }

void restore_saved_places(system_t& system, std::vector<formation_companion_t>& companions,
                          grid_point_t player_cell, std::int32_t player_facing) {
  // All are lifted before any is placed, so two companions that have swapped places since the save
  // do not block each other.
  for (formation_companion_t& companion : companions)
    if (!companion.hugging) lift_companion(companion);
  auto saved_of = [](const formation_companion_t& companion) {
    return find_saved_place(unit::info_int(companion.unit->info, 0));
  };
  // Exact cells come first for everyone. Mixing in the fallbacks below could let one companion's
  // detour take the cell another had saved.
  for (formation_companion_t& companion : companions) {
    if (!companion.pending) continue;
    if (const auto place = saved_of(companion)) {
      const grid_point_t cell = from_grid_no(place->cell);
      if (is_free_for_companion(system, cell)) put_companion(companion, cell, place->facing);
    }
  }
  // Those whose saved cell is taken or not walkable look around it and keep their saved facing.
  for (formation_companion_t& companion : companions) {
    if (!companion.pending) continue;
    if (const auto place = saved_of(companion))
      if (const auto cell = spiral_free_point(system, from_grid_no(place->cell)))
        put_companion(companion, *cell, place->facing);
  }
  // The rest gather around the player. A companion without a saved place takes the player's
  // facing.
  for (formation_companion_t& companion : companions) {
    if (!companion.pending) continue;
    const auto place = saved_of(companion);
    if (const auto cell = spiral_free_point(system, player_cell))
      put_companion(companion, *cell, place ? place->facing : player_facing);
  }
}

// The formation cells in the order of the player's facing.
void order_formation_by_facing(std::vector<grid_point_t>& cells, std::int32_t facing) {
  // Each entry holds factors of 1, 0 or -1, so one comparison serves all eight facings. For facing
  // 3 the keys are rising z, then falling x: (2,1), (0,3), (5,1) become (5,1), (2,1), (0,3).
  struct key_t {
    std::int32_t first_x, first_z, then_x, then_z;
  };
  // Signs of x and z for the first and the second key.
  static constexpr key_t kKeys[8] = {{1, 0, 0, 0},  {1, 0, 0, 1},   {0, 1, 0, 0},  {0, 1, -1, 0},
                                     {-1, 0, 0, 0}, {-1, 0, 0, -1}, {0, -1, 0, 0}, {0, -1, 1, 0}};
  const key_t& key = kKeys[formation_wrap_dir(facing)];
  // Even facings have no second key, so cells that tie there keep the order of the target search;
  // this needs the stable sort.
  std::stable_sort(cells.begin(), cells.end(), [&key](grid_point_t a, grid_point_t b) {
    const std::int64_t first_a = std::int64_t{key.first_x} * a.x + std::int64_t{key.first_z} * a.z;
    const std::int64_t first_b = std::int64_t{key.first_x} * b.x + std::int64_t{key.first_z} * b.z;
    if (first_a != first_b) return first_a < first_b;
    return std::int64_t{key.then_x} * a.x + std::int64_t{key.then_z} * a.z <
           std::int64_t{key.then_x} * b.x + std::int64_t{key.then_z} * b.z;
  });
}

// The angle between the cell's direction from R and the facing, in steps of 15 degrees; a cell
// on R (no direction) after every other of its distance.
double facing_steps_of_cell(grid_point_t cell, grid_point_t reference, float facing_angle) {
  const float angle = grid_vector_angle({cell.x - reference.x, cell.z - reference.z});
  // Infinity puts the cell last. A NaN must not reach the sort, since it compares false with
  // everything and would break the ordering.
  if (std::isnan(angle) || std::isnan(facing_angle)) return std::numeric_limits<double>::infinity();
  double difference = std::fabs(static_cast<double>(angle) - static_cast<double>(facing_angle));
  difference = std::fmod(difference, 2.0 * M_PI);
  // Folds the difference to the shorter way round: 350 degrees become 10, and 10 / 15 rounds to 1
  // step.
  if (difference > M_PI) difference = 2.0 * M_PI - difference;
  return round_half_even(difference * 180.0 / M_PI / 15.0);
}

// Distance from the reference decides first, the turn away from the facing second. Both keys are
// computed once per cell before sorting, and full ties keep their earlier order.
void order_formation_by_distance(std::vector<grid_point_t>& cells, grid_point_t reference,
                                 float facing_angle) {
  struct keyed_t {
    std::int32_t distance;
    double steps;
    grid_point_t cell;
  };
  std::vector<keyed_t> keyed;
  keyed.reserve(cells.size());
  for (grid_point_t cell : cells)
    keyed.push_back(
        {formation_chebyshev(cell, reference), facing_steps_of_cell(cell, reference, facing_angle), cell});
  std::stable_sort(keyed.begin(), keyed.end(), [](const keyed_t& a, const keyed_t& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.steps < b.steps;
  });
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = keyed[i].cell;
}

// The free neighbour of the cell nearest R (Chebyshev; the first in the direction order on ties).
std::optional<grid_point_t> nearest_free_formation_neighbour(const system_t& system, grid_point_t cell,
                                                             grid_point_t reference, std::int32_t facing,
                                                             std::int32_t sense) {
  std::optional<grid_point_t> best;
  std::int32_t best_distance = 0;
  // A sense of -1 mirrors the direction order: with facing 0, the relative direction 6 becomes
  // wrap(-6) = 2.
  for (std::int32_t relative : kFormationNeighbourOrder) {
    const grid_point_t& step =
        dir_step(static_cast<std::uint32_t>(formation_wrap_dir(facing + sense * relative)));
    const grid_point_t neighbour{cell.x + step.x, cell.z + step.z};
    if (!is_free_for_companion(system, neighbour)) continue;
    const std::int32_t distance = formation_chebyshev(neighbour, reference);
    if (!best || distance < best_distance) {
      best = neighbour;
      best_distance = distance;
    }
  }
  return best;
}

// Pairs the i-th companion with the i-th cell and handles blocked cells in widening stages.
// Companions beyond the number of cells stay pending for the caller.
void place_formation_by_facing(system_t& system, std::vector<formation_companion_t>& companions,
                               const std::vector<grid_point_t>& cells, grid_point_t reference,
                               std::int32_t facing, const grid_rect_t& player_area) {
  std::vector<formation_companion_t*> pending;
  for (formation_companion_t& companion : companions)
    if (companion.pending) pending.push_back(&companion);
  auto relative_dir = [&](const formation_companion_t* companion) {
    // Uses the area kept from before the lift, because the unit itself is off the floor by now. A
    // companion without a direction gets 8 and sorts after the real directions 0 to 7.
    const std::int32_t dir = direction_between_centres(player_area, companion->area);
    return dir < 0 ? 8 : formation_wrap_dir(dir - facing);
  };
  std::stable_sort(pending.begin(), pending.end(),
                   [&](const formation_companion_t* a, const formation_companion_t* b) {
                     return relative_dir(a) < relative_dir(b);
                   });
  const std::size_t pairs = std::min(pending.size(), cells.size());
  // Free cells are all filled before any detour starts, so a blocked companion cannot take a cell
  // meant for a later one.
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < pairs; ++i) {
    if (is_free_for_companion(system, cells[i]))
      put_companion(*pending[i], cells[i], facing);
    else
      waiting.push_back(i);
  }
  std::int32_t sense = 1;
  for (std::size_t i : waiting) {
    if (const auto cell = nearest_free_formation_neighbour(system, cells[i], reference, facing, sense)) {
      put_companion(*pending[i], *cell, facing);
      // Flips only after a success, so that successive detours start on alternating sides.
      sense = -sense;
    }
  }
  if (waiting.empty()) return;
  // The last stage walks every pair, the settled ones too, because each search starts from where
  // the companion before it ended up.
  grid_point_t previous = reference;
  for (std::size_t i = 0; i < pairs; ++i) {
    formation_companion_t& companion = *pending[i];
    const grid_point_t cell = cells[i];
    if (companion.pending) {
      ring_placement_entry_t entry{companion.unit, true};
      // The rings are searched around the previous companion, then around the blocked cell, both
      // preferring cells near the reference; last around the reference, preferring cells near the
      // blocked one.
      const bool placed = place_in_ring_cell(system, entry, facing, reference, previous) ||
                          place_in_ring_cell(system, entry, facing, reference, cell) ||
                          place_in_ring_cell(system, entry, facing, cell, reference);
      // The ring search moves the unit but knows only its own entry, so the companion's flags are
      // updated here.
      if (placed) {
        companion.pending = false;
        companion.placed = true;
      }
    }
    // If the companion found nothing, its planned cell stands in for it.
    previous = companion.pending ? cell : formation_origin(companion.unit->area);
  }
}

// Builds a line in list order: each companion takes the best free neighbour of the one before it,
// scored by its distance from the line through the reference along the facing plus a weight for
// turning away.
void place_formation_chain(const system_t& system, std::vector<formation_companion_t>& companions,
                           grid_point_t reference, std::int32_t facing) {
  const grid_point_t& s = dir_step(static_cast<std::uint32_t>(formation_wrap_dir(facing)));
  const double length = std::sqrt(static_cast<double>(s.x * s.x + s.z * s.z));
  grid_point_t anchor = reference;
  for (formation_companion_t& companion : companions) {
    if (!companion.pending) {
      const grid_point_t at = formation_origin(companion.unit->area);
      // Only hugging companions are not pending here. The chain goes on from such a companion if
      // it stands within one cell of the current end, and otherwise ignores it.
      if (formation_chebyshev(at, anchor) <= 1) anchor = at;
      continue;
    }
    std::optional<grid_point_t> best;
    double best_score = 0.0;
    for (std::size_t k = 0; k < 8; ++k) {
      const grid_point_t& step =
          dir_step(static_cast<std::uint32_t>(formation_wrap_dir(facing + kChainNeighbourOrder[k])));
      const grid_point_t cell{anchor.x + step.x, anchor.z + step.z};
      if (!is_free_for_companion(system, cell)) continue;
      // The cross product divided by the step's length is the distance from the line. With s =
      // (1,1), a cell one step in x from the reference is |0 - 1| / sqrt(2) = 0.707 off; with s =
      // (1,0), a cell one row aside is 1 off.
      const double off_line = std::fabs(static_cast<double>(cell.z - reference.z) * s.x -
                                        static_cast<double>(s.z) * (cell.x - reference.x)) /
                              length;
      const double score = off_line + kChainStepWeights[k];
      if (!best || score < best_score) {
        best = cell;
        best_score = score;
      }
    }
    // Without a free neighbour the companion stays pending and the anchor stays put, so the next
    // companion tries from the same end.
    if (best) {
      put_companion(companion, *best, facing);
      anchor = *best;
    }
  }
}

}  // namespace

bool is_free_for_companion(const system_t& system, grid_point_t cell) {
  const stratum::floor_structure_t* floor = system.stratum ? system.stratum->structure.get() : nullptr;
  // The bounds come before the walkable test so that it is asked only about cells on the floor.
  if (floor == nullptr || cell.x < 0 || cell.z < 0 || static_cast<std::uint32_t>(cell.x) >= floor->width ||
      static_cast<std::uint32_t>(cell.z) >= floor->height || !floor->is_walkable(cell))
    return false;
  // Every unit in the system blocks, the player and defeated units still listed included. Upper
  // bounds are exclusive: an area from 4 to 5 covers cell 4 alone.
  for (const auto& [serial, unit] : system.units) {
    if (!unit) continue;
    const grid_rect_t& area = unit->area;
    if (area.x0 <= cell.x && cell.x < area.x1 && area.z0 <= cell.z && cell.z < area.z1) return false;
  }
  return true;
}

bool place_in_ring_cell(system_t& system, ring_placement_entry_t& entry, std::int32_t facing,
                        grid_point_t reference, grid_point_t centre) {
  // The smallest ring with a free cell wins, even if a wider ring holds a cell closer to the
  // reference.
  for (std::int32_t r = 1; r <= kRingPlacementLimit; ++r) {
    std::optional<grid_point_t> best;
    std::int64_t best_distance = 0;
    for (std::int32_t z = centre.z - r; z <= centre.z + r; ++z) {
      for (std::int32_t x = centre.x - r; x <= centre.x + r; ++x) {
        // Keeps just the border of the square, since the inner cells were covered by smaller
        // rings; the centre itself is never tried.
        if (std::max(std::abs(x - centre.x), std::abs(z - centre.z)) != r) continue;
        if (!is_free_for_companion(system, {x, z})) continue;
        // Steps along x and z are added up here, unlike the larger-of-both distance of the
        // formation code. On ties the cell with the lowest z, then the lowest x, stays.
        const std::int64_t distance =
            std::llabs(std::int64_t{x} - reference.x) + std::llabs(std::int64_t{z} - reference.z);
        if (!best || distance < best_distance) {
          best = grid_point_t{x, z};
          best_distance = distance;
        }
      }
    }
    if (!best) continue;
    unit::unit_t& unit = *entry.unit;
    unit::set_area(unit, {best->x, best->z, best->x + unit.size, best->z + unit.size});
    unit.dir = facing;
    entry.pending = false;
    return true;
  }
  return false;
}

// False means that the skill's target search found no cells. True may still come with an empty
// map, as when the player has no owner or nobody could be placed.
bool reposition_companions(companion_placements_t& placements, unit::unit_t& player,
                           const info::skillinf_t& record) {
  placements.clear();
  if (player.owner == nullptr) return true;
  system_t& system = *player.owner;
  const grid_point_t reference = formation_origin(player.area);
  const std::int32_t facing = player.dir;
  const float facing_angle = grid_vector_angle(dir_step(static_cast<std::uint32_t>(facing)));

  formation_companions_t companions;
  for (const auto& [serial, unit] : system.units) {
    if (!unit || dynamic_cast<unit::valet_unit_t*>(unit.get()) == nullptr) continue;
    // Only flagged companions with at least 1 HP take part; the others stay and block their cells.
    if ((unit->type & 0x02) == 0 || unit->get_raw_hp() < 1.0) continue;
    companions.list.push_back({unit, unit->dir, unit->area, false, false, hugs_or_is_hugged(*unit)});
  }
  std::vector<formation_companion_t>& list = companions.list;

  if (record.params[0] == kRestoreSavedPlaces) {
    restore_saved_places(system, list, reference, facing);
  } else {
    // The target search runs on a copy of the record whose attack id is the first parameter; the
    // caller's record is untouched.
    info::skillinf_t head = record;
    head.id = kFormationSkillId;
    head.attack_id = record.params[0];
    std::vector<grid_point_t> cells;
    {
      const skill_targets_t found = ai_skill_targets(head, player, facing);
      cells.assign(found.cells.begin(), found.cells.end());
    }
    // Leaves before anyone is lifted or any place is noted.
    if (cells.empty()) return false;
    // A fixed order decides who gets which cell when directions tie, and who comes first in the
    // chain.
    std::stable_sort(list.begin(), list.end(),
                     [&system](const formation_companion_t& a, const formation_companion_t& b) {
                       return system.order_key_of(*a.unit) < system.order_key_of(*b.unit);
                     });
    // Places are noted only while none are saved, so repeated formations do not overwrite the
    // original stand. If two companions share a record id, the first in order provides the note.
    const bool first_use = !has_saved_places();
    std::map<std::int32_t, saved_place_t> notes;
    if (first_use)
      for (const formation_companion_t& companion : list)
        notes.try_emplace(unit::info_int(companion.unit->info, 0),
                          saved_place_t{to_grid_no(formation_origin(companion.area)), companion.facing});
    if (record.params[1] == 0)
      order_formation_by_facing(cells, facing);
    else
      order_formation_by_distance(cells, reference, facing_angle);
    // Cut after sorting, so the best cells stay: with 8 cells and 3 companions, the first 3 in
    // order remain.
    if (cells.size() > list.size()) cells.resize(list.size());
    for (formation_companion_t& companion : list)
      if (!companion.hugging) lift_companion(companion);
    // The chain does not use the cells at all; in that mode they serve only the fallback below.
    if (record.params[1] == 0)
      place_formation_by_facing(system, list, cells, reference, facing, player.area);
    else
      place_formation_chain(system, list, reference, facing);
    // Whoever is still pending searches around each formation cell in turn. If that fails too, the
    // companion returns to its old place and is missing from the result.
    for (formation_companion_t& companion : list) {
      if (!companion.pending) continue;
      for (grid_point_t cell : cells) {
        if (const auto free = spiral_free_point(system, cell)) {
          put_companion(companion, *free, facing);
          break;
        }
      }
    }
    if (first_use && !has_saved_places()) store_saved_places(notes);
  }

  // Reads the trial positions while they still hold; the list puts the units back as the function
  // returns.
  for (const formation_companion_t& companion : list)
    if (companion.placed)
      placements[companion.unit->serial] = {companion.unit->dir, companion.unit->area.x0,
                                            companion.unit->area.z0};
  return true;
}

bool has_saved_places() {
  const data::dungeon_state_t& state = data::dungeon_state();
  return std::any_of(state.triples.begin(), state.triples.end(),
                     [](const auto& entry) { return is_saved_place_key(entry.first); });
}

// An id that belongs to no unit record is refused before the lookup, because the same map holds
// entries of other kinds. The pair stores the cell number first and the facing second.
std::optional<saved_place_t> find_saved_place(std::int32_t unit_id) {
  if (!is_saved_place_key(unit_id)) return std::nullopt;
  const data::dungeon_state_t& state = data::dungeon_state();
  const auto found = state.triples.find(unit_id);
  if (found == state.triples.end()) return std::nullopt;
  return saved_place_t{static_cast<stratum::grid_no>(found->second.first), found->second.second};
}

// Adds to the existing triples: an id already present is overwritten, other entries stay, and ids
// without a unit record are dropped.
void store_saved_places(const std::map<std::int32_t, saved_place_t>& places) {
  data::dungeon_state_t& state = data::dungeon_state_for_write();
  for (const auto& [id, place] : places)
    if (is_saved_place_key(id)) state.triples[id] = {static_cast<std::uint32_t>(place.cell), place.facing};
}

}  // namespace velkor::battle::logic
