// Floor objects and items held by the battle system, and the questions the turn logic asks
// about them: stop markers in a rectangle, the cells of flagged units, the trap that ends the
// floor.
#include <algorithm>

#include "battle/core/system.h"
#include "battle/unit/creation.h"
#include "data/sections/dungeon_state.h"

namespace velkor::battle {

namespace {

// Byte offsets into a unit's information record: bit 0x02 of the first marks the units
// get_flagged_cells collects, bit 0x01 of the second gives a trap's starting ext value.
constexpr std::size_t kFlagByteA = 0x46;
constexpr std::size_t kFlagByteB = 0x47;

bool is_trap_kind(std::int32_t kind) { return (kind >= 3 && kind <= 5) || kind == 12; }
bool is_item_kind(std::int32_t kind) { return kind >= 6 && kind <= 11; }

// Stop kinds are named by the low 24 bits of the information id.
bool is_stop_marker(const unit::object_t& object) {
  // The mask drops the top byte, so an id of 0x250003F7 counts as 1015.
  const std::int32_t id = unit::info_int(object.info, 0) & 0x00FFFFFF;
  return id == 1015 || id == 1016;
}

// The dungeon knows the kind for certain.
bool kind_is_known(std::int32_t id) {
  const std::uint16_t value = data::dungeon_state().known_kind_value(id);
  // Both halves must agree: 0x0102 counts as known, while 0x0002, with an empty high byte, does
  // not.
  return (value & 0xFF) == 2 && (value >> 8) != 0;
}

// Identification of a dropped item by the drop mode.
void settle_identification(data::item_t& item, std::int32_t mode) {
  const bool has_state = (item.flags & (data::item_t::kUnidentified | data::item_t::kIdentified)) != 0;
  // Mode 1 and modes above 5 leave the item as it came; mode 5 settles only items that carry
  // neither flag yet.
  if (mode == 1 || mode > 5 || (mode == 5 && has_state) || item.id == 0) return;
  if ((item.flags & data::item_t::kIdentified) != 0) return;
  // An item with neither flag whose information has this bit stays without a state, even if its
  // kind is known.
  if (!has_state && (unit::info_byte(item.info, 0x44) & 0x01) != 0) return;
  if (kind_is_known(item.id)) {
    // The old flag is cleared first so that an item does not end up both unidentified and
    // identified.
    item.flags &= ~data::item_t::kUnidentified;
    item.flags |= data::item_t::kIdentified;
  }
}

// Copies only the fields that belong to the item's sort. An equipment copy keeps the default
// stack_count and decay, and any other item the default wearer, level and abilities.
data::item_t copy_item(const data::item_t& item) {
  data::item_t copy;
  copy.id = item.id;
  copy.info = item.info;
  copy.flags = item.flags;
  if (item.is_equipment()) {
    copy.wearer = item.wearer;
    copy.level = item.level;
    copy.abilities[0] = item.abilities[0];
    copy.abilities[1] = item.abilities[1];
  } else {
    copy.stack_count = item.stack_count;
    copy.decay = item.decay;
  }
  return copy;
}

}  // namespace

// Works only for a caller that asked for the handle, and only with a sequence and a view;
// otherwise the handle is left untouched.
void system_t::hand_over_appearance(const command_handle_t& sequence, std::int32_t serial, command_handle_t* handle) {
  if (handle == nullptr || !sequence || !view) return;
  const command_handle_t hidden = view->hide(*sequence, serial, true);
  // Follows the command returned by the first hide call, or the appearance sequence itself when
  // that call returned none.
  view->hide(hidden ? *hidden : *sequence, serial, false);
  *handle = sequence;
}

// Creates a trap or a plain floor object, enters it in lowers and queues its appearance. Item
// kinds are turned away before a serial is taken, as they go through add_item.
system_t::added_lower_t system_t::add_lower(const info::unitinf_t& record, grid_point_t point, std::int32_t count,
                                            std::int32_t reveal, command_handle_t* handle) {
  if (is_item_kind(record.kind)) return {};
  // The serial is used up even if creation fails below, so serials may have gaps.
  const std::int32_t serial = unit::take_serial(*next_serial);
  const bool hidden_kind = (unit::info_byte(&record, kFlagByteB) & 0x01) != 0;
  std::shared_ptr<unit::lower_t> object;
  if (is_trap_kind(record.kind)) {
    unit::trap_args_t args;
    args.owner = this;
    args.serial = serial;
    args.info = &record;
    args.cell = point;
    // A count of 0 means that the record's own value is used.
    args.no = count != 0 ? count : unit::info_int(&record, 0x20);
    args.ext = hidden_kind;
    args.rem = unit::info_int(&record, 0x14) == 5 ? unit::info_int(&record, 0x28) : unit::kNoRemainingCount;
    object = make_ltrap(args);
  } else {
    unit::object_args_t args;
    args.owner = this;
    args.serial = serial;
    args.info = &record;
    args.cell = point;
    object = make_lower(args);
  }
  if (!object) return {};
  lowers.add(std::shared_ptr<unit::lower_t>(object));
  if (reveal != 0) {
    // A positive reveal clears ext, a negative one sets it from the record's flag, and 0 skips
    // this step.
    if (auto* trap = dynamic_cast<unit::ltrap_t*>(object.get())) trap->ext = hidden_kind && reveal < 1;
  }
  // Drops the cached cells so that touches_stop rebuilds its list with the new marker.
  if (is_stop_marker(*object)) stop_cells.reset();
  command_handle_t sequence = queue_lower_appearance(*object, handle != nullptr);
  hand_over_appearance(sequence, object->serial, handle);
  return {object, sequence};
}

system_t::added_item_t system_t::add_item(const info::unitinf_t& record, grid_point_t point, std::int32_t mode,
                                          const data::item_t& item, command_handle_t* handle) {
  unit::litem_args_t args;
  args.item = copy_item(item);
  // Works on the copy, so the caller's item keeps its own flags, and comes before make_litem so
  // that the object starts with the settled state.
  settle_identification(args.item, mode);
  args.owner = this;
  args.serial = unit::take_serial(*next_serial);
  args.info = &record;
  args.cell = point;
  std::shared_ptr<unit::litem_t> object = make_litem(args);
  if (!object) return {};
  lowers.entries.push_back({to_grid_no(point), object});
  lowers.touch();
  command_handle_t sequence = queue_item_appearance(*object);
  hand_over_appearance(sequence, object->serial, handle);
  return {object, sequence};
}

// Builds the sorted list of marker cells on first use and keeps it until stop_cells is reset. Code
// that adds, moves or removes a marker must reset it, or the answer comes from old cells.
bool system_t::touches_stop(const grid_rect_t& rect) {
  if (!stop_cells) {
    stop_cells = std::make_unique<std::vector<stratum::grid_no>>();
    for (const cell_index_t::entry_t& entry : lowers.entries)
      if (entry.object && is_stop_marker(*entry.object)) stop_cells->push_back(to_grid_no(entry.object->point));
    std::sort(stop_cells->begin(), stop_cells->end());
  }
  const auto holds = [this](grid_point_t cell) {
    const stratum::grid_no number = to_grid_no(cell);
    // Cells outside the grid share one number, so without this test any of them would match a
    // marker that also lies outside.
    return number != stratum::outside_grid && std::binary_search(stop_cells->begin(), stop_cells->end(), number);
  };
  if (rect.x1 - rect.x0 == 1 && rect.z1 - rect.z0 == 1) return holds({rect.x0, rect.z0});
  // The upper bounds are exclusive: x0 3 and x1 5 cover cells 3 and 4, and an empty rectangle
  // touches nothing.
  for (std::int32_t z = rect.z0; z < rect.z1; ++z)
    for (std::int32_t x = rect.x0; x < rect.x1; ++x)
      if (holds({x, z})) return true;
  return false;
}

// Collects the corner cell (x0, z0) of each flagged unit, not its whole area. The sorted list is
// kept until flagged_cells is reset, so a later move does not show by itself, and a reset ends the
// returned reference.
const std::vector<stratum::grid_no>& system_t::get_flagged_cells() {
  if (!flagged_cells) {
    flagged_cells = std::make_unique<std::vector<stratum::grid_no>>();
    for (const auto& [serial, unit] : units)
      if (unit && (unit::info_byte(unit->info, kFlagByteA) & 0x02) != 0)
        flagged_cells->push_back(to_grid_no({unit->area.x0, unit->area.z0}));
    std::sort(flagged_cells->begin(), flagged_cells->end());
  }
  return *flagged_cells;
}

// Scans all floor objects and ranks the exit traps: 0x80000003, 0x80000005 and 0x80000007 win at
// once, 0x80000002 replaces 0x80000001, and the last of equals is kept. With no match, the start
// values come back with a null trap.
system_t::exit_trap_t system_t::find_exit_trap(const exit_trap_start_t& start) {
  constexpr auto kLeave = static_cast<std::int32_t>(0x80000001u);
  constexpr auto kDescend = static_cast<std::int32_t>(0x80000002u);
  exit_trap_t found{nullptr, start.dir, start.code, start.extra, start.flag};
  for (const cell_index_t::entry_t& entry : lowers.entries) {
    // A null entry or another information value is skipped before the costlier cast.
    if (!entry.object || unit::info_int(entry.object->info, 0x14) != 2) continue;
    auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(entry.object);
    if (!trap) continue;
    switch (static_cast<std::uint32_t>(trap->no)) {
      case 0x80000001u:
        // The test also covers the start code, so a caller that begins with 0x80000002 is not
        // moved to 0x80000001.
        if (found.code != kDescend) {
          found.trap = trap;
          found.dir = 4;
          found.code = kLeave;
        }
        break;
      case 0x80000002u:
        found.trap = trap;
        found.dir = 4;
        found.code = kDescend;
        break;
      case 0x80000003u:
      case 0x80000005u:
      case 0x80000007u:
        return {trap, 4, trap->no, start.extra, start.flag};
      default:
        break;
    }
  }
  return found;
}

system_t::exit_trap_t system_t::find_exit_trap_default() { return find_exit_trap(exit_trap_start_t{}); }

void system_t::show_lower_actor(unit::lower_t& object, const command_handle_t&) {
  if (view) view->hide(view->first_driver(), object.serial, false);
}

}  // namespace velkor::battle
