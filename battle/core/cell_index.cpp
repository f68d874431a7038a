/*
 * Finds objects by binary search in a vector that is put in order only when a query needs it.
 * Adding or touching raises a version number; refresh compares it with the version last sorted,
 * reads each object's cell again and sorts. The public queries refresh first, then take the run of
 * entries that equal_range finds for each cell. Collecting over several cells ends in make_unique,
 * which drops repeats and leaves the result in pointer order.
 */
#include "battle/core/cell_index.h"

#include <algorithm>

#include "battle/unit/object.h"

namespace velkor::battle {

namespace {

stratum::grid_no cell_of(const unit::lower_t& object) { return to_grid_no(object.point); }

// Cell numbers compare as unsigned, so any negative value sorts last. The sort and both searches
// in equal_range must share this order.
bool cell_less(stratum::grid_no a, stratum::grid_no b) {
  return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
}

bool is_single_cell(const grid_rect_t& area) {
  return area.x1 - area.x0 == 1 && area.z1 - area.z0 == 1;
}

// Serves as a reserve hint. An empty or inverted area gives 0; without the check a negative side
// would turn into a huge size.
std::size_t area_of(const grid_rect_t& area) {
  if (area.x1 <= area.x0 || area.z1 <= area.z0) return 0;
  return static_cast<std::size_t>(area.x1 - area.x0) * static_cast<std::size_t>(area.z1 - area.z0);
}

}  // namespace

// Counts in unsigned arithmetic, where wrapping is defined, and steps over 0, the value both
// counters start from: after -1 comes 1.
void cell_index_t::bump() {
  version = static_cast<std::int32_t>(static_cast<std::uint32_t>(version) + 1u);
  if (version == 0) version = 1;
}

// Refusing null here lets the other methods dereference entries without a check.
bool cell_index_t::add(std::shared_ptr<unit::lower_t>&& object) {
  if (!object) return false;
  const stratum::grid_no cell = cell_of(*object);
  entries.push_back({cell, std::move(object)});
  bump();
  return true;
}

void cell_index_t::touch() { bump(); }

// No bump is needed, since removing entries keeps the rest in order. Returns how many were
// removed, 0 for an unknown serial.
std::int32_t cell_index_t::erase_serial(std::int32_t serial) {
  const std::size_t before = entries.size();
  std::erase_if(entries, [serial](const entry_t& entry) { return entry.object->serial == serial; });
  return static_cast<std::int32_t>(before - entries.size());
}

void cell_index_t::refresh() {
  if (sorted_version == version) return;
  // touch does not say which object moved, so each cell is read again.
  for (entry_t& entry : entries) entry.cell = cell_of(*entry.object);
  // The stable sort keeps objects that share a cell in their previous relative order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const entry_t& a, const entry_t& b) { return cell_less(a.cell, b.cell); });
  sorted_version = version;
}

// Being const it cannot sort, so the caller must have refreshed first. A cell without objects
// gives two equal iterators.
std::pair<cell_index_t::iterator, cell_index_t::iterator> cell_index_t::equal_range(stratum::grid_no cell) const {
  const auto first = std::partition_point(entries.begin(), entries.end(),
                                          [cell](const entry_t& entry) { return cell_less(entry.cell, cell); });
  const auto last = std::partition_point(first, entries.end(),
                                         [cell](const entry_t& entry) { return !cell_less(cell, entry.cell); });
  return {first, last};
}

bool cell_index_t::any_at(stratum::grid_no cell, const predicate_t& predicate) {
  refresh();
  const auto [first, last] = equal_range(cell);
  // The predicate runs while iterators into entries are live, so it must not add or erase objects
  // here.
  for (auto at = first; at != last; ++at)
    if (predicate(*at->object)) return true;
  return false;
}

bool cell_index_t::any_in_rect(const grid_rect_t& rect) {
  refresh();
  for (std::int32_t z = rect.z0; z < rect.z1; ++z) {
    for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
      const auto [first, last] = equal_range(to_grid_no({x, z}));
      if (first != last) return true;
    }
  }
  return false;
}

bool cell_index_t::any_in_rect_if(const grid_rect_t& rect, const predicate_t& predicate) {
  refresh();
  for (std::int32_t z = rect.z0; z < rect.z1; ++z) {
    for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
      const auto [first, last] = equal_range(to_grid_no({x, z}));
      for (auto at = first; at != last; ++at)
        if (predicate(*at->object)) return true;
    }
  }
  return false;
}

void cell_index_t::append_cell(stratum::grid_no cell, objects_t& out) const {
  const auto [first, last] = equal_range(cell);
  for (auto at = first; at != last; ++at) out.push_back(at->object);
}

void cell_index_t::make_unique(objects_t& objects) {
  // Sorting by pointer puts repeats side by side for std::unique. They arise when a cell is listed
  // twice or an object was added twice.
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

// Keeps the order of the entries and does not drop repeats, unlike the collecting methods.
cell_index_t::objects_t cell_index_t::objects_at(stratum::grid_no cell) {
  refresh();
  objects_t out;
  append_cell(cell, out);
  return out;
}

cell_index_t::objects_t cell_index_t::collect_in_rect(const grid_rect_t& rect, std::size_t expected) {
  refresh();
  objects_t out;
  // The hint is capped by the number of entries, so a huge area does not reserve a huge vector.
  out.reserve(std::min(expected, entries.size()));
  for (std::int32_t z = rect.z0; z < rect.z1; ++z)
    for (std::int32_t x = rect.x0; x < rect.x1; ++x) append_cell(to_grid_no({x, z}), out);
  make_unique(out);
  return out;
}

cell_index_t::objects_t cell_index_t::collect_in_cells(const std::vector<stratum::grid_no>& cells,
                                                       std::size_t expected) {
  refresh();
  objects_t out;
  out.reserve(std::min(expected, entries.size()));
  for (stratum::grid_no cell : cells) append_cell(cell, out);
  make_unique(out);
  return out;
}

cell_index_t::objects_t cell_index_t::collect_in_area(const grid_rect_t& area) {
  // This shortcut returns entry order and the path below pointer order, so callers should not rely
  // on either.
  if (is_single_cell(area)) return objects_at(to_grid_no({area.x0, area.z0}));
  return collect_in_rect(area, area_of(area));
}

cell_index_t::objects_t cell_index_t::collect_in_area_except(const grid_rect_t& area, const predicate_t& predicate) {
  objects_t objects = collect_in_area(area);
  // Objects for which the predicate holds are removed, not kept.
  std::erase_if(objects, [&predicate](const std::shared_ptr<unit::lower_t>& object) { return predicate(*object); });
  return objects;
}

bool cell_index_t::any_in_area(const grid_rect_t& area, const predicate_t& predicate) {
  if (is_single_cell(area)) return any_at(to_grid_no({area.x0, area.z0}), predicate);
  // Works on a collected copy, so an object is tested once and stays alive during the test.
  for (const auto& object : collect_in_rect(area, area_of(area)))
    if (predicate(*object)) return true;
  return false;
}

// An empty list of cells answers false.
bool cell_index_t::any_in_cells(const std::vector<stratum::grid_no>& cells, const predicate_t& predicate) {
  if (cells.size() == 1) return any_at(cells.front(), predicate);
  for (const auto& object : collect_in_cells(cells, cells.size()))
    if (predicate(*object)) return true;
  return false;
}

}  // namespace velkor::battle
