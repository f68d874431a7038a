/*
 * Rebuilds a battle from its saved document. The pending bytes are taken over first, a fresh
 * battle is made, and the parsed tree goes to restore_data, which settles the floor and the unit
 * places before it fills in counters, conditions, generators, units and floor objects. Units and
 * objects get new serials, so the saved ones are collected in a shared context and links are
 * translated only once everything stands. The view is told last, when the actors it has to name
 * are queued. A refusal releases the new battle and puts the outside state back.
 */
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "battle/core/battle_state.h"
#include "battle/core/lifecycle.h"
#include "battle/core/restored_unit_places.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "battle/unit/valet.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/reserves.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"

namespace velkor::battle {

namespace {

using array_t = packed_node_t::array_t;

// The element at `index` of an array, null past its end.
const packed_node_t* element(const array_t* array, std::size_t index) {
  return array != nullptr && index < array->size() ? &(*array)[index] : nullptr;
}

// A missing node and one of the wrong kind both give the fallback, so one unreadable field does
// not refuse the document. The readers below follow the same rule.
std::uint32_t read_uint(const packed_node_t* node, std::uint32_t fallback) {
  if (node == nullptr) return fallback;
  const auto value = node->as_uint();
  return value.ok ? value.value : fallback;
}

std::int32_t read_int(const packed_node_t* node, std::int32_t fallback) {
  if (node == nullptr) return fallback;
  const auto value = node->as_int();
  return value.ok ? value.value : fallback;
}

bool read_bool(const packed_node_t* node, bool fallback) {
  if (node == nullptr) return fallback;
  const auto value = node->as_bool();
  return value.ok ? value.value : fallback;
}

double read_real(const packed_node_t* node, double fallback) {
  return node == nullptr ? fallback : node->as_double_or(fallback);
}

// An int, or a boolean as 0 or 1.
std::int32_t read_int_or_bool(const packed_node_t* node, std::int32_t fallback) {
  if (node == nullptr) return fallback;
  const auto value = node->as_int();
  if (value.ok) return value.value;
  const auto flag = node->as_bool();
  return flag.ok ? (flag.value ? 1 : 0) : fallback;
}

// An absent member, one that is not an array and an empty array all come back as null, so a caller
// takes an empty array as a condition that was not set.
const array_t* non_empty_array(const packed_node_t& document, const char* key) {
  const packed_node_t* node = document.find_array_member(key);
  const array_t* array = node != nullptr ? node->array() : nullptr;
  return array != nullptr && !array->empty() ? array : nullptr;
}

// The element order is that of write_state_array: value, level, extra. A short array is filled up
// with 1, 1.0 and 0.
std::unique_ptr<combined_flags_t::state_t> read_state(const array_t& array) {
  return std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{
      read_int(element(&array, 0), 1), static_cast<float>(read_real(element(&array, 1), 1.0)),
      read_int(element(&array, 2), 0)});
}

// A saved generator state: a number only. A zero state would draw zeros for ever, so it keeps
// the generator as it is, as an unreadable one does.
void read_state_into(const packed_node_t* node, Xorshift::xorshift_t<64>& generator) {
  if (node == nullptr || !node->is_scalar() || node->is_string()) return;
  // Read into a copy, so a failed read cannot leave the generator half changed.
  Xorshift::xorshift_t<64> read = generator;
  if (read.read(*node) && read.state() != 0) generator = read;
}

void read_generator(const packed_node_t& document, const char* key, Xorshift::xorshift_t<64>& generator) {
  read_state_into(document.find(key), generator);
}

// A name without a directory part or a parent step; trail bytes of double-byte characters are
// not separators.
bool is_plain_name(const std::string& name) {
  // Two dots are refused anywhere in the name, not just as a whole path step: "a..b" fails too.
  if (name.find("..") != std::string::npos) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0) return false;
    // A lead byte takes the next byte with it. In the pair 0x83 0x5C the second byte equals a
    // backslash but belongs to the character. A lead byte at the very end has no partner and is
    // tested like a single byte.
    if (IsCp932LeadByte(byte) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (byte == '/' || byte == '\\') return false;
  }
  return true;
}

}  // namespace

// Reads only the fields that go with the type: a rank for type 1, a size for type 2. An object
// without a type reads as type 0, which stratum_desc_is_buildable refuses.
stratum_desc_t read_stratum_desc(const packed_node_t& object) {
  stratum_desc_t desc;
  desc.type = read_int(object.find("type"), 0);
  desc.ver = read_int(object.find("ver"), 0);
  if (const packed_node_t* name = object.find("name")) {
    const auto text = name->as_string();
    if (text.ok) desc.name.assign(text.value.c_str(), text.value.length());
  }
  if (desc.type == 1) desc.rank = read_int(object.find("rank"), 0);
  if (desc.type == 2) {
    // Kept apart from the narrow stored fields until the size is checked.
    const std::int32_t x = read_int(object.find("x"), 0);
    const std::int32_t z = read_int(object.find("z"), 0);
    // The range tests come before the narrowing, since 65537 cast to 16 bits would pass as 1. The
    // tile count includes a margin and is multiplied in 64 bits so it cannot wrap: 20 by 15 counts
    // as 24 * 20 = 480 tiles. A size that does not fit becomes 0 by 0, which marks the description
    // as not buildable.
    const bool fits = x > 0 && z > 0 && x <= INT16_MAX && z <= INT16_MAX &&
                      (std::int64_t{x} + 4) * (std::int64_t{z} + 5) <= ROGUE::CRogueMap::kMaxTiles;
    desc.x = fits ? static_cast<std::int16_t>(x) : 0;
    desc.z = fits ? static_cast<std::int16_t>(z) : 0;
  }
  return desc;
}

// Must hold before the name reaches a loader. Type 1 needs only a plain name, type 2 a positive
// size as well, and other types are refused.
bool stratum_desc_is_buildable(const stratum_desc_t& desc) {
  if (!is_plain_name(desc.name)) return false;
  if (desc.type == 1) return true;
  return desc.type == 2 && desc.x > 0 && desc.z > 0;
}

// Takes exactly 16 bytes, four words with the lowest byte first, as save_data writes them: 78 56
// 34 12 becomes 0x12345678. With another length the seeds stay as they are.
void system_t::read_seeds(const packed_node_t& document) {
  const auto [first, last] = document.find_binary_member("seeds");
  if (first == nullptr || last == nullptr || last - first != 16) return;
  for (std::size_t word = 0; word < 4; ++word) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{first[word * 4 + i]} << (8 * i);
    seeds[word] = value;
  }
}

// Builds the floor from the saved description and reports whether it can be used. On true, stratum
// and its structure are set, and restore_data reads the structure's size without testing again.
bool system_t::restore_floor(const packed_node_t& document, std::uint32_t kind_word) {
  const packed_node_t* node = document.find("stratum");
  const stratum_desc_t desc = node != nullptr && node->is_object() ? read_stratum_desc(*node) : stratum_desc_t{};
  bool built = false;
  if (stratum_desc_is_buildable(desc)) {
    if (desc.type == 1) {
      // Only the low byte of the kind word counts: 1 and 4 load as raw kind 2, 3 as 1, the rest as
      // 0. So 0x0104 gives 4 and then raw kind 2.
      const std::uint32_t floor_kind = kind_word & 0xFF;
      const std::int32_t raw_kind = floor_kind == 1 || floor_kind == 4 ? 2 : floor_kind == 3 ? 1 : 0;
      built = load_raw_stratum(raw_kind, desc.rank, desc.name, desc.ver, true);
    } else {
      built = create_random_stratum(desc.x, desc.z, desc.name, desc.ver, true);
    }
  }
  // A build that reports success but leaves no structure counts as failed. The short circuit keeps
  // stratum from being followed after a failed build.
  built = built && stratum->structure;
  if (!built) {
    GetLogStream() << "battle\\btSystem(-1): saved floor refused (type " << desc.type << ")" << LOG::log_endl;
  }
  return built;
}

// Makes one unit under a new serial and records the pair in both directions for the later link
// pass. A race that is not known, or a unit that cannot be made, is passed over without failing
// the restore.
void system_t::restore_unit(restore_context_t& context, const packed_node_t& properties) {
  const info::unitinf_t* info = info::find_unitinf(read_int(properties.find("race"), 0));
  if (info == nullptr) return;
  const std::shared_ptr<unit::unit_t> unit =
      unit::make_unit_from_properties({&properties, this, make_context.next_serial}, info);
  if (!unit) return;
  const std::int32_t saved = read_int(properties.find("unit"), 0);
  // A node without a "unit" number is recorded under 0. If two nodes carry the same number, the
  // later one takes the entry in serial_map.
  context.serial_map[saved] = unit->serial;
  context.reverse_serial_map[unit->serial] = saved;
  // Bit 0 of the type marks the player.
  if ((unit->type & 1) != 0) player_cache = unit;
  // Valets are only gathered here; restore_data adds them after the last unit is in the map.
  if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(unit)) context.restored_valets.push_back(valet);
  units[unit->serial] = unit;
  unit::note_unit_map_change();
}

// Floor objects enter the same two serial maps as units, so one table resolves links to either
// kind.
void system_t::restore_lower(restore_context_t& context, const packed_node_t& properties) {
  const info::unitinf_t* info = info::find_unitinf(read_int(properties.find("race"), 0));
  if (info == nullptr) return;
  std::shared_ptr<unit::lower_t> object =
      unit::make_lower_from_properties({&properties, this, make_context.next_serial}, info);
  if (!object) return;
  const std::int32_t saved = read_int(properties.find("unit"), 0);
  // The serial is recorded before the object is moved into the list, because the pointer is empty
  // afterwards.
  context.serial_map[saved] = object->serial;
  context.reverse_serial_map[object->serial] = saved;
  lowers.add(std::move(object));
}

// Returns false only for an unusable floor, too many units or a missing player. The order of the
// steps matters: seeds, floor, unit places, plain state, generators, units and objects, links, and
// finally the view.
bool system_t::restore_data(const packed_node_t& document) {
  stratum_desc.reset();
  restore_context_t context;

  // The floor and where the units stand decide whether the battle can run at all: both are
  // settled before anything outside the battle changes.
  read_seeds(document);
  const std::uint32_t kind_word = read_floor_state();
  if (!restore_floor(document, kind_word)) return false;
  const array_t* saved_units = nullptr;
  if (const packed_node_t* node = document.find_array_member("units")) saved_units = node->array();
  // More units than cells cannot all have a place, so such a list is refused before it is planned.
  // The product is taken in 64 bits.
  const std::uint64_t floor_cells =
      std::uint64_t{stratum->structure->width} * std::uint64_t{stratum->structure->height};
  if (saved_units != nullptr && saved_units->size() > floor_cells) {
    GetLogStream() << "battle\\btSystem(-1): saved units refused (" << saved_units->size()
                   << " units, the floor holds " << floor_cells << ")" << LOG::log_endl;
    return false;
  }
  // The plan keeps pointers to property nodes, not units. The document therefore has to stay alive
  // until restore_unit has run over them.
  const restored_unit_places_t places =
      saved_units != nullptr ? plan_restored_units(*this, *saved_units) : restored_unit_places_t{};
  if (!places.has_player) {
    GetLogStream() << "battle\\btSystem(-1): saved battle refused (no player)" << LOG::log_endl;
    return false;
  }
  if (places.left_out != 0) {
    GetLogStream() << "battle\\btSystem(-1): " << places.left_out
                   << " saved units left out (outside the floor, on a wall, on another unit or a second player)"
                   << LOG::log_endl;
  }

  // From here on nothing returns false. Missing values fall back one by one, so a short or absent
  // array still gives a complete turn state. The positions must match the order in which save_data
  // writes them.
  const array_t* turn_array = nullptr;
  if (const packed_node_t* node = document.find_array_member("turn")) turn_array = node->array();
  turn.step_count = read_uint(element(turn_array, 0), 1);
  turn.turn_count = read_uint(element(turn_array, 1), 1);
  turn.first = read_bool(element(turn_array, 2), true);
  turn.stepped = read_bool(element(turn_array, 3), true);
  turn.player_turns = read_uint(element(turn_array, 4), 0);
  turn.words[0] = read_uint(element(turn_array, 5), 0);
  turn.words[1] = read_uint(element(turn_array, 6), 0);
  turn.turn_base = read_uint(element(turn_array, 7), 0);
  // Derived rather than saved: true only while the restored turn count is 1.
  controller_state.fresh = turn.turn_count == 1;

  const array_t* general_array = nullptr;
  if (const packed_node_t* node = document.find_array_member("general")) general_array = node->array();
  general.player_cell = static_cast<stratum::grid_no>(read_uint(element(general_array, 0), 0xFFFFFFFFu));
  general.win_event_state = read_int(element(general_array, 1), 0);
  general.resolution_value = read_int(element(general_array, 2), 0);
  // Accepts a number or a boolean and stores 0 or 1, so a saved 5 becomes 1.
  general.mutant_reserved = read_int_or_bool(element(general_array, 3), 0) != 0 ? 1 : 0;
  // A new block starts zeroed, because make_unique value-initialises it. Only words 2 and 3 come
  // from the document, from positions 4 and 9 of the array.
  if (!conditions.values) conditions.values = std::make_unique<std::array<std::uint32_t, 5>>();
  (*conditions.values)[2] = read_uint(element(general_array, 4), 0);
  general.zako_reserved = read_bool(element(general_array, 5), false);
  general.rules_flag = read_bool(element(general_array, 6), false);
  conditions.general_int = read_int_or_bool(element(general_array, 7), 0);
  conditions.general_flag = read_bool(element(general_array, 8), false);
  (*conditions.values)[3] = read_uint(element(general_array, 9), 0);
  conditions.vision_floor = read_int(element(general_array, 10), 0);
  floor_event = std::make_unique<std::uint32_t>(read_uint(element(general_array, 11), 0));
  // Script int 25 mirrors general_int as 0 or 1, so it has to be set again whenever that value is
  // loaded.
  data::set_ivalue(25, conditions.general_int != 0 ? 1 : 0);

  if (const array_t* added = non_empty_array(document, "gacnd")) {
    const array_t* ids = element(added, 0) != nullptr ? element(added, 0)->array() : nullptr;
    const array_t* flags = element(added, 1) != nullptr ? element(added, 1)->array() : nullptr;
    if (ids != nullptr && flags != nullptr) {
      // Ids and flags are two parallel arrays, paired by position. The shorter one decides: three
      // ids with two flags give two entries.
      const std::size_t count = std::min(ids->size(), flags->size());
      for (std::size_t i = 0; i < count; ++i) {
        conditions.added.push_back({read_int(&(*ids)[i], 0), read_uint(&(*flags)[i], 0)});
      }
    }
  }
  if (const array_t* alert = non_empty_array(document, "alert")) conditions.alert = read_state(*alert);
  if (const array_t* anacoustic = non_empty_array(document, "anacoustic")) {
    conditions.anacoustic = read_state(*anacoustic);
  }
  if (const array_t* loss = non_empty_array(document, "loss")) {
    conditions.loss = std::make_unique<std::int32_t>(read_int(element(loss, 0), 1));
  }
  // The pointer is kept past this block, because the view's stop is queued only after the actors
  // are.
  const array_t* stw = non_empty_array(document, "stw");
  if (stw != nullptr) {
    conditions.stw =
        std::make_unique<combined_flags_t::stw_t>(combined_flags_t::stw_t{read_int(element(stw, 0), 1), {0, 0}});
  }
  conditions.update();

  if (const array_t* history = non_empty_array(document, "hi")) {
    auto entries = std::make_unique<std::deque<std::int32_t>>();
    for (const packed_node_t& entry : *history) {
      // These are still saved serials; they are translated once the units exist. A 0 is dropped,
      // being also what an unreadable entry gives.
      const std::int32_t serial = read_int(&entry, 0);
      if (serial != 0) entries->push_back(serial);
    }
    // An empty history is stored as null, so that save_data leaves the member out.
    general.history = entries->empty() ? nullptr : std::move(entries);
  }

  {
    const auto [first, last] = document.find_binary_member("result");
    if (first != nullptr && last != nullptr) data::load_section_slice(data::latest_result_section(), first, last);
  }

  for (const auto& [key, set] : {std::pair{"lyki", &lyki}, std::pair{"lyriki", &lyriki}}) {
    if (const array_t* values = non_empty_array(document, key)) {
      for (const packed_node_t& value : *values) {
        const std::int32_t id = read_int(&value, 0);
        // An unreadable entry reads as 0 and is therefore left out with a saved 0.
        if (id != 0) set->insert(id);
      }
    }
  }

  // Saved as a plain number; an array holding it is read as well.
  if (const packed_node_t* dkfh = document.find("dkfh")) {
    const array_t* array = dkfh->array();
    // The value has to be readable before the condition is made, since a set dkfh of 0 is not the
    // same as none: the view is told of the former.
    if (array == nullptr && dkfh->is_scalar() && dkfh->as_float().ok) {
      conditions.dkfh = std::make_unique<float>(static_cast<float>(read_real(dkfh, 0.0)));
    } else if (array != nullptr && !array->empty()) {
      conditions.dkfh = std::make_unique<float>(static_cast<float>(read_real(element(array, 0), 0.0)));
    }
  }

  // Read after the floor is built, so a readable saved state replaces whatever was drawn from
  // these generators until now. An absent or unreadable one leaves its generator running on.
  read_generator(document, "reloc", rng_reloc);
  read_generator(document, "rlocate", rng_locate);
  read_generator(document, "ritem", rng_item);
  read_generator(document, "rtrap", rng_trap);
  read_generator(document, "rbomb", rng_bomb);
  if (const packed_node_t* node = document.find_array_member("renemy")) {
    // The distributer must exist before the states can be put into it. It is made from the seeds,
    // which read_seeds has already restored.
    if (!enemy_races) enemy_races = std::make_unique<race_distributer_t>(seeds);
    const array_t* states = node->array();
    read_state_into(element(states, 0), enemy_races->rng);
    read_state_into(element(states, 1), enemy_races->hit_rng);
  }
  if (const packed_node_t* node = document.find_array_member("racqs")) {
    const array_t* states = node->array();
    // Runs over the generators, not over the saved states: with too few states the remaining
    // generators keep theirs, and surplus states are ignored.
    for (std::size_t i = 0; i < rng_acq.size(); ++i) {
      read_state_into(element(states, i), rng_acq[i]);
    }
  }

  // The markers name saved serials, which mean nothing until the units have been made, so they
  // wait here.
  std::set<std::int32_t> marked;
  if (view) marked = view->restore_markers(document);

  {
    const auto [first, last] = document.find_binary_member("radar");
    // save_data writes an empty range when there is no map to snapshot; that is skipped here.
    if (first != nullptr && last != nullptr && first < last && stratum && stratum->structure) {
      stratum->structure->restore_map(std::span<const std::uint8_t>(first, last));
    }
  }

  // All kept units are in the map before the valets are added and before the floor objects follow.
  for (const packed_node_t* properties : places.kept) restore_unit(context, *properties);
  add_valets(context.restored_valets);
  if (const packed_node_t* node = document.find_array_member("lowers")) {
    for (const packed_node_t& properties : *node->array()) {
      if (properties.is_object()) restore_lower(context, properties);
    }
  }

  // Links are translated only now, when units and floor objects both have their new serials. Done
  // earlier, a link to something made later would find no entry.
  for (auto& [kind, record] : data::reserves().records) {
    if (record) record->remap_ids(context.serial_map);
  }
  for (auto& [serial, unit] : units) {
    if (unit) unit->resolve_links(context.serial_map, context.reverse_serial_map);
  }
  for (auto& entry : lowers.entries) {
    if (entry.object) entry.object->resolve_links(context.serial_map, context.reverse_serial_map);
  }

  restored_serials = std::make_unique<std::set<std::int32_t>>();
  // A marker saved for unit 12 that now has serial 3 becomes 3. Markers whose unit was left out
  // are dropped.
  for (std::int32_t saved : marked) {
    const auto found = context.serial_map.find(saved);
    if (found != context.serial_map.end()) restored_serials->insert(found->second);
  }
  if (general.history) {
    for (std::int32_t& serial : *general.history) {
      const auto found = context.serial_map.find(serial);
      // An entry without a unit becomes 0 instead of being erased, so the others keep their
      // positions.
      serial = found != context.serial_map.end() ? found->second : 0;
    }
  }

  if (races_pending) {
    // Cleared at once so the work is done a single time. Only races with a weight above 0 are
    // preloaded.
    races_pending = false;
    race_distributer_t& races = get_race_distributer();
    if (view) {
      for (const auto& entry : races.entries) {
        if (entry.weight > 0.0) view->preload_race(entry.value);
      }
    }
  }

  // Pairs are gathered during the loop and begun after it, because the partner may come later in
  // the map.
  std::vector<std::pair<std::int32_t, std::int32_t>> hugs;
  for (auto& [serial, unit] : units) {
    if (!unit) continue;
    // The actor is queued before the view calls below, which name it by serial.
    queue_restored_actor(*unit);
    if (unit->hug) {
      if (const auto partner = unit::get_hug_partner(*unit->hug))
        hugs.emplace_back(unit->serial, partner->serial);
    }
    if (view && unit->ai_inactive() && (unit->type & 1) == 0) {
      // Tests the second byte of the type: 0x0004 fades at once, 0x0204 does not. A unit with the
      // 0x200 bit is thus never faded immediately.
      const bool immediate = ((unit->type >> 8) & 0xFF) == 0;
      view->fade(view->first_driver(), unit->serial, false, immediate);
    }
    if (view && (unit->type & 1) != 0) {
      const world_point_t centre = rect_center_to_world(unit->area);
      view->look_at(view->first_driver(), centre.x, centre.y, centre.z, 0.0f);
    }
    // Units with this bit also go into second_table_units and have their appearance time tracked,
    // neither of which is in the document.
    if ((unit->type & 0x200) != 0) {
      track_appear_time(*unit);
      second_table_units.push_back(unit);
    }
  }
  // The actors of a pair are all made by now, so the hug binds both.
  if (view) {
    for (const auto& [holder, partner] : hugs) view->begin_hug(view->first_driver(), holder, partner, true);
  }
  for (auto& entry : lowers.entries) {
    if (entry.object) queue_restored_actor(*entry.object);
  }
  // Queued behind the actors of units and floor objects.
  if (stw != nullptr && conditions.stw) queue_restored_time_stop();

  if (view && get_player()) {
    driver::container_t& first = view->first_driver();
    view->battle_conditions(first, conditions.values ? (*conditions.values)[0] : 0);
    show_dp_gauge(first);
  }
  // One-time work for the start of a floor. The flag is cleared first, and loss and darkness are
  // shown only where the document set them.
  if (refresh_player_pending) {
    refresh_player_pending = false;
    mp_gained = false;
    if (const auto player = get_player()) show_floor_start_status(player);
    if (view && conditions.loss) view->show_loss(view->first_driver(), false, true);
    if (view && conditions.dkfh) view->show_dark(view->first_driver(), *conditions.dkfh, 1);
  }

  // Starts level with the restored count, so turns played before the save do not look new.
  controller_state.seen_player_turns = turn.player_turns;
  warned_turns = 0;
  check_floor_warnings(true);
  reveal_known_objects();
  return true;
}

// The time stop goes on where it was saved: the view's stop is held by the battle's record, and
// the floor's music is faded out as while time stands.
void system_t::queue_restored_time_stop() {
  if (!view) return;
  // The holder arrives through a callback, so the condition and the view are tested again inside
  // it: either may be gone by then. Without the condition the holder is not stored.
  view->the_world(view->first_driver(), [this](std::shared_ptr<const void> holder) {
    if (conditions.stw) conditions.stw->held = std::move(holder);
    if (view) view->control_music(view->second_driver(), 0);
  });
}

bool has_pending_battle() { return !data::restored_battle_bytes().empty(); }

namespace {

// What making and releasing a battle changes outside it: the script ints that a new battle sets
// and the game mode that a release clears. A refused restore puts them back.
class outside_state_t {
 public:
  // The ints are written only if they differ, which avoids opening the section for modification
  // without need. The mode is simply assigned.
  void put_back() const {
    if (data::ivalues() != ints_) data::ivalue_section().modify() = ints_;
    game_mode_state() = mode_;
  }

 private:
  // The copies are taken by the member initialisers, so the object must be constructed before a
  // battle is made or released.
  std::vector<std::int32_t> ints_ = data::ivalues();
  game_mode_state_t mode_ = game_mode_state();
};

}  // namespace

// Uses up the pending bytes whatever the outcome, so a refused battle is not tried a second time.
bool restore_pending_battle() {
  if (data::restored_battle_bytes().empty()) return false;
  const std::vector<std::uint8_t> bytes = std::move(data::restored_battle_bytes());
  // A moved-from vector has no promised content. Clearing it makes has_pending_battle return false
  // from here on.
  data::restored_battle_bytes().clear();
  const outside_state_t before;
  // The release comes first because it clears the game mode itself; put back earlier, the mode
  // would be lost again.
  const auto refuse = [&before] {
    release_battle();
    before.put_back();
    return false;
  };
  if (!initialize_battle(false, false) || current_system() == nullptr) return refuse();
  const std::uint8_t* position = bytes.data();
  // A document cut short or refused part-way is damaged: half a battle is not restored.
  bool complete = false;
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false, &complete);
  if (!root.is_object() || !complete) return refuse();
  // A battle without a floor or a player never reaches its command wait.
  if (!current_system()->restore_data(root)) return refuse();
  return true;
}

}  // namespace velkor::battle
