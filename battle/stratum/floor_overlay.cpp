// The floor's overlay requests: an equal live mark is handed out again; expired entries go when
// a cache is searched.
#include <algorithm>
#include <utility>

#include "battle/stratum/floor_structure.h"

namespace velkor::stratum {

namespace {

// One pass does both jobs: it drops expired entries and remembers the first live match. The caches
// searched hold weak pointers, so a mark lives only as long as somebody else keeps it, and the
// lock holds it alive while match looks at it.
template <class Source, class Match>
std::shared_ptr<Source> find_live(std::vector<std::weak_ptr<Source>>& cache, Match match) {
  std::shared_ptr<Source> found;
  cache.erase(std::remove_if(cache.begin(), cache.end(),
                             [&](const std::weak_ptr<Source>& entry) {
                               std::shared_ptr<Source> live = entry.lock();
                               if (!live) return true;
                               if (!found && match(*live)) found = live;
                               return false;
                             }),
              cache.end());
  return found;
}

constexpr std::uint32_t kOutlineColour = 0xFFFFFFFF;
constexpr std::uint32_t kBoxColour = 0x80FF4000;
constexpr std::uint32_t kDirectionColour = 0xFFFF8000;
constexpr std::uint32_t kObliqueColour = 0xFFFFFF00;

}  // namespace

std::shared_ptr<line_source_t> floor_structure_t::grid_outline() {
  if (std::shared_ptr<line_source_t> live = outline_cache.lock()) return live;
  // The segments are kept by the floor itself, so when every holder has let the outline go, a new
  // source is made without working them out again.
  if (!outline_segments)
    outline_segments = std::make_shared<const std::vector<D3DXVECTOR3>>(grid_outline_segments(*rogue_map));
  auto source = std::make_shared<line_source_t>(2, outline_segments, kOutlineColour, 1.0f, false, draws);
  outline_cache = source;
  return source;
}

std::shared_ptr<line_source_t> floor_structure_t::squares(const overlay_points_t& points, std::uint32_t colour) {
  // The parked source is tried first. Moving it out leaves the member null, so it is handed out
  // once and then belongs to the caller.
  if (parked_squares && parked_squares->colour == colour && parked_squares->points == points) {
    parked_squares->shown = true;
    return std::move(parked_squares);
  }
  if (auto live = find_live(square_cache, [&](const line_source_t& s) {
        return s.shown && s.colour == colour && s.points == points;
      }))
    return live;
  auto source = std::make_shared<line_source_t>(5, std::make_shared<const std::vector<D3DXVECTOR3>>(square_loops(points)),
                                                colour, 3.0f, false, draws);
  // Set by hand because the constructor gets only the loops; without the points the comparisons
  // above could not recognise this source.
  source->points = points;
  square_cache.push_back(source);
  return source;
}

// Takes the pointer by value: a caller must move its last reference in, since a copy kept outside
// makes the count 2 and nothing is parked.
void floor_structure_t::park_squares(std::shared_ptr<line_source_t> squares) {
  // Another holder's squares stay shown for it; another floor's are not drawn by this one.
  if (!squares || squares.use_count() != 1) return;
  // Neither owner sorting before the other means the same control block, which compares identity
  // without locking the entry.
  const auto same = [&](const std::weak_ptr<line_source_t>& made) {
    return !made.owner_before(squares) && !squares.owner_before(made);
  };
  if (std::none_of(square_cache.begin(), square_cache.end(), same)) return;
  squares->shown = false;
  // The floor parks one source at a time; an earlier one is released by this assignment.
  parked_squares = std::move(squares);
}

std::shared_ptr<box_source_t> floor_structure_t::boxes(const overlay_points_t& points) {
  if (auto live = find_live(box_cache, [&](const box_source_t& s) { return s.points == points; })) return live;
  auto source = std::make_shared<box_source_t>(points, kBoxColour, draws, advancers);
  box_cache.push_back(source);
  return source;
}

std::shared_ptr<line_source_t> floor_structure_t::ray(battle::grid_point_t start, std::int32_t direction,
                                                      std::uint32_t colour) {
  if (auto live = find_live(ray_cache, [&](const line_source_t& s) {
        return s.start == start && s.direction == direction && s.colour == colour;
      }))
    return live;
  auto source = std::make_shared<line_source_t>(
      5, std::make_shared<const std::vector<D3DXVECTOR3>>(square_loops(ray_tiles(*rogue_map, start, direction))), colour,
      3.0f, true, draws);
  source->start = start;
  source->direction = direction;
  ray_cache.push_back(source);
  return source;
}

// Straight directions send one ray from each tile of the edge they face, diagonal ones a single
// ray from the corner. The area excludes x1 and z1: for x 2 to 4 and z 3 to 5, direction 0 starts
// at (2, 3) and (3, 3), direction 2 at (3, 3) and (3, 4), direction 3 only at (3, 4).
std::shared_ptr<ray_group_t> floor_structure_t::direction_rays(const battle::grid_rect_t& area, std::int32_t direction) {
  if (auto live = find_live(group_cache, [&](const ray_group_t& g) { return g.area == area && g.direction == direction; }))
    return live;
  auto group = std::make_shared<ray_group_t>();
  group->area = area;
  group->direction = direction;
  auto add = [&](std::int32_t x, std::int32_t z, std::int32_t d) { group->rays.push_back(ray({x, z}, d, kDirectionColour)); };
  switch (direction) {
    case 0: for (std::int32_t x = area.x0; x < area.x1; ++x) add(x, area.z0, 0); break;
    case 2: for (std::int32_t z = area.z0; z < area.z1; ++z) add(area.x1 - 1, z, 2); break;
    case 4: for (std::int32_t x = area.x0; x < area.x1; ++x) add(x, area.z1 - 1, 4); break;
    case 6: for (std::int32_t z = area.z0; z < area.z1; ++z) add(area.x0, z, 6); break;
    case 1: add(area.x1 - 1, area.z0, 1); break;
    case 3: add(area.x1 - 1, area.z1 - 1, 3); break;
    case 5: add(area.x0, area.z1 - 1, 5); break;
    case 7: add(area.x0, area.z0, 7); break;
    default: break;
  }
  group_cache.push_back(group);
  return group;
}

std::shared_ptr<ray_group_t> floor_structure_t::oblique_rays(const battle::grid_rect_t& area) {
  if (auto live = find_live(group_cache, [&](const ray_group_t& g) { return g.area == area && g.direction == -1; }))
    return live;
  // The direction is not set here, so a later search finds the group only if ray_group_t starts
  // out with -1.
  auto group = std::make_shared<ray_group_t>();
  group->area = area;
  group->rays = {ray({area.x1 - 1, area.z0}, 1, kObliqueColour), ray({area.x1 - 1, area.z1 - 1}, 3, kObliqueColour),
                 ray({area.x0, area.z1 - 1}, 5, kObliqueColour), ray({area.x0, area.z0}, 7, kObliqueColour)};
  group_cache.push_back(group);
  return group;
}

std::shared_ptr<grid_enclosed_t> floor_structure_t::frame(const battle::grid_rect_t& area) {
  // The sweep has to come before the lookup: a missing key makes an empty slot, which counts as
  // expired and would be erased again.
  for (auto entry = frame_cache.begin(); entry != frame_cache.end();)
    entry = entry->second.expired() ? frame_cache.erase(entry) : std::next(entry);
  std::weak_ptr<grid_enclosed_t>& slot = frame_cache[{area.x0, area.z0, area.x1, area.z1}];
  if (std::shared_ptr<grid_enclosed_t> live = slot.lock()) return live;
  auto made = std::make_shared<grid_enclosed_t>(area, draws);
  slot = made;
  return made;
}

}  // namespace velkor::stratum
