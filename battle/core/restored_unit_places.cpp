/*
 * Goes through the saved unit objects in order and picks those that can stand on the floor
 * together. Each object is reduced to a place record, tested against the floor and the places
 * already taken, and entered there only once accepted. An earlier unit therefore wins a contested
 * cell, and a refused one blocks nobody. The plan holds pointers into the caller's array, which
 * must outlive it.
 */
#include "battle/core/restored_unit_places.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {

namespace {

struct place_t {
  std::int32_t saved_serial = 0;
  // The saved serial of the unit this one holds; 0 for none.
  std::int32_t holds = 0;
  // Half-open: x0 and z0 are inside, x1 and z1 are just past the end.
  grid_rect_t area{};
  bool fixed = false;
  bool passes_fixed = false;
};

std::int32_t int_member(const packed_node_t& object, const char* key) {
  const packed_node_t* node = object.find(key);
  return node != nullptr ? node->as_int_or(0) : 0;
}

place_t read_place(const packed_node_t& properties, const info::unitinf_t* info) {
  place_t place;
  place.saved_serial = int_member(properties, "unit");
  if (const packed_node_t* hug = properties.find("hug2"); hug != nullptr && hug->array() != nullptr &&
                                                          !hug->array()->empty()) {
    // Only the first entry counts; further ones are ignored.
    place.holds = hug->array()->front().as_int_or(0);
  }
  const grid_point_t cell = unit::clamp_saved_cell(unit::read_cell(properties));
  // At least 1, so that a unit always covers a cell and its area is never empty.
  const std::int32_t size = std::max(unit::info_int(info, 16), 1);
  // Should a sum wrap, the far edge falls below the near one and may_stand refuses the place.
  place.area = {cell.x, cell.z, unit::wrapping_add(cell.x, size), unit::wrapping_add(cell.z, size)};
  place.fixed = (unit::info_byte(info, 70) & 0x02) != 0;
  place.passes_fixed = (unit::info_byte(info, 73) & 0x80) != 0;
  return place;
}

bool may_share_cell(const place_t& a, const place_t& b) {
  // The tests against 0 keep a unit that holds nothing from matching one whose saved serial is
  // missing and so reads as 0.
  if ((a.holds != 0 && a.holds == b.saved_serial) || (b.holds != 0 && b.holds == a.saved_serial)) return true;
  return (a.fixed && b.passes_fixed) || (b.fixed && a.passes_fixed);
}

std::uint64_t cell_key(std::int32_t x, std::int32_t z) {
  // Both halves go through uint32, or a negative z would spread its sign bits over x. Cell (2, 3)
  // gives 0x0000000200000003.
  return std::uint64_t{static_cast<std::uint32_t>(x)} << 32 | static_cast<std::uint32_t>(z);
}

class floor_occupancy_t {
 public:
  // Without a structure both sizes stay 0, and may_stand then refuses every place.
  explicit floor_occupancy_t(const system_t& system) : system_(system) {
    if (system.stratum && system.stratum->structure) {
      width_ = static_cast<std::int64_t>(system.stratum->structure->width);
      height_ = static_cast<std::int64_t>(system.stratum->structure->height);
    }
  }

  bool may_stand(const place_t& place) const {
    const grid_rect_t& a = place.area;
    // Comes first, as it also bounds the loops below to the grid. On a floor 10 wide, size 2 at x
    // 9 ends at 11 and is refused.
    if (a.x0 < 0 || a.z0 < 0 || a.x1 <= a.x0 || a.z1 <= a.z0 || a.x1 > width_ || a.z1 > height_) return false;
    if (!system_.rect_is_floor(a)) return false;
    for (std::int32_t z = a.z0; z < a.z1; ++z) {
      for (std::int32_t x = a.x0; x < a.x1; ++x) {
        const auto found = cells_.find(cell_key(x, z));
        if (found == cells_.end()) continue;
        // A cell can already have several occupants, and the newcomer must be compatible with
        // each.
        for (std::size_t other : found->second)
          if (!may_share_cell(place, places_[other])) return false;
      }
    }
    return true;
  }

  void stand(const place_t& place) {
    // Cells keep indices because places_ may move its elements as it grows.
    const std::size_t index = places_.size();
    places_.push_back(place);
    for (std::int32_t z = place.area.z0; z < place.area.z1; ++z)
      for (std::int32_t x = place.area.x0; x < place.area.x1; ++x) cells_[cell_key(x, z)].push_back(index);
  }

 private:
  const system_t& system_;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  std::vector<place_t> places_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

}  // namespace

restored_unit_places_t plan_restored_units(const system_t& system, const packed_node_t::array_t& elements) {
  restored_unit_places_t plan;
  floor_occupancy_t floor(system);
  for (const packed_node_t& properties : elements) {
    if (!properties.is_object()) continue;
    const info::unitinf_t* info = info::find_unitinf(int_member(properties, "race"));
    if (info == nullptr) continue;
    const packed_node_t* type_node = properties.find("type");
    const bool player = type_node != nullptr && (type_node->as_uint_or(0) & 1) != 0;
    const place_t place = read_place(properties, info);
    if ((player && plan.has_player) || !floor.may_stand(place)) {
      ++plan.left_out;
      continue;
    }
    floor.stand(place);
    // Set only on acceptance, so a player refused for its place leaves room for a later one.
    plan.has_player = plan.has_player || player;
    plan.kept.push_back(&properties);
  }
  return plan;
}

}  // namespace velkor::battle
