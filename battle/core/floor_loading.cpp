// Floor loading and floor change: the scripts' integers name the floor, the floor holder builds
// it from the battle's seeds, and the field of the stage is attached.
#include <algorithm>
#include <cstring>

#include "battle_records/bt_config.h"
#include "battle/core/floor_change.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "battle/stratum/generator/floor_builders.h"
#include "battle/stratum/stage_floor.h"
#include "model/stage/stage_field_parts.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

// Replaces the upper half of the mode word and keeps the lower half, so a change of kind leaves
// the number stored there untouched.
void write_mode(std::uint32_t kind_word, std::uint32_t mode) {
  data::set_ivalue(6, static_cast<std::int32_t>((kind_word << 16) | (mode & 0xFFFF)));
}

// The first floor record whose key is greater than `target`.
const info::floorinf_t* floor_after(std::int64_t target) {
  // The binary search relies on the records being sorted by ascending id. The 64-bit target lets
  // callers pass a value one below the smallest 32-bit key.
  const std::span<info::floorinf_t> records = fld_table<info::floorinf_t>().records();
  const auto found = std::upper_bound(records.begin(), records.end(), target,
                                      [](std::int64_t key, const info::floorinf_t& r) { return key < r.id; });
  return found == records.end() ? nullptr : &*found;
}

std::string record_name(const info::floorinf_t& record) {
  // The length is bounded by the array, since a path that fills it has no terminating zero.
  return std::string(record.stage_path, strnlen(record.stage_path, sizeof record.stage_path));
}

// Chances and flags of the floor events in the stage field record: the flag byte is the low
// byte of its flag word, the two chances the single-precision values in its second and third
// stage words.
float event_chance(const stratum::fieldinf_t& field, int kind) {
  float chance = 0.0f;
  std::memcpy(&chance, &field.stage_values[kind], sizeof chance);
  return chance;
}

// One round of event attempts on a shared word. try_event writes the kind into the low byte
// through the reference, and its caller adds the flag that belongs to a success.
struct event_roll_t {
  std::uint32_t& word;
  std::int32_t floor_kind;

  bool try_event(int kind, float chance) {
    // Written as a negation so that a NaN chance is refused along with zero and negative ones; the
    // word and integer 36 then stay as they were.
    if (!(chance > 0.0f)) return false;
    const std::int32_t seen = data::get_signed(36);
    // Integer 36 holds one bit per event kind already met, so kind 2 uses bit 4. The first meeting
    // succeeds without a roll, whatever the positive chance, and is marked with 0x100.
    if ((seen & (1 << kind)) == 0) {
      data::set_ivalue(36, seen | (1 << kind));
      word = (word & ~0xFFu) | 0x100 | static_cast<std::uint32_t>(kind);
      return true;
    }
    // The kind is written before the roll and stays in the low byte when the roll fails.
    word = (word & ~0xFFu) | static_cast<std::uint32_t>(kind);
    // These cases succeed without drawing from the event generator held in the dungeon state.
    if (floor_kind == 3 || chance >= 1.0f) return true;
    return chance > data::floor_event_generator(data::dungeon_state_for_write()).canonical_real();
  }
};

}  // namespace

// Kind 2 is tried first and kind 1 only if that fails, so at most one of them succeeds. For a
// first kind-2 event on a stage with flag 0x08, the word goes from 0x200 to 0x302 and ends as
// 0x702.
std::uint32_t compute_floor_event(const floor_state_t& state) {
  std::uint32_t word = 0;
  const std::int32_t kind = floor_kind(state.mode_word);
  if (kind == 2 || state.start_kind == 3 || state.floor == nullptr) return word;
  const terrain_t terrain = get_terrain(*state.floor);
  if (!terrain.valid) return word;
  if ((terrain.field.stage_flags & 0x08) != 0) word |= 0x200;
  // Stops the rolls for this floor but keeps the 0x200 that the stage flag may have set.
  if ((state.floor->flags & 0x04) != 0) return word;
  event_roll_t roll{word, kind};
  if (roll.try_event(2, event_chance(terrain.field, 2))) {
    word |= 0x400;
  } else if (roll.try_event(1, event_chance(terrain.field, 1))) {
    word |= 0x200;
  }
  return word;
}

// Moves on either by changing the kind in integer 6 while the floor key stays, or by applying a
// later record. The cases are tried in order and the first match returns; a kind-0 floor that does
// not turn into kind 1 falls through to the record search. False means that the mode word was 0 or
// that no later record exists.
bool system_t::next_floor(bool stay, bool advance, bool force) {
  const std::int32_t key = data::get_signed(7);
  const auto mode = static_cast<std::uint32_t>(data::get_signed(6));
  std::uint32_t kind_word = mode >> 16;
  const std::uint32_t kind = kind_word & 0xFF;
  const std::int32_t jump = data::get_signed(33);
  // The jump request is cleared as soon as it is read, so it counts for this call only, even if an
  // earlier return leaves it unused.
  data::set_ivalue(33, 0);
  {
    data::dungeon_state_t& state = data::dungeon_state_for_write();
    data::per_floor_flag(state) = false;
    data::per_floor_value(state) = 0;
  }
  if (mode == 0) return false;
  if (force) {
    // Forces kind 4 on the same floor; the flags in the upper byte survive, and a later call turns
    // kind 4 back into kind 0.
    write_mode((kind_word & 0xFF04) | 4, mode);
    return true;
  }
  if (advance && kind == 0) {
    const double chance = get_config_real(84, 0.5);
    // A nonzero integer 22 or a chance of 1 or more decides without a draw; a chance of 0 turns
    // the floor only through integer 22.
    bool turns = data::get_signed(22) != 0 || chance >= 1.0;
    if (!turns && chance > 0.0)
      turns = chance > data::floor_kind_generator(data::dungeon_state_for_write()).canonical_real();
    if (turns) {
      write_mode((kind_word & 0xFF01) | 1, mode);
      // Remembers which floor was turned into kind 1, as the key in integer 7 does not change
      // here.
      data::kind1_floor_key(data::dungeon_state_for_write()) = key;
      return true;
    }
  } else if (advance && kind == 3) {
    // An advance on a kind-3 floor leaves key and mode word alone and reports success; without
    // advance, kind 3 goes on to the record search.
    data::set_ivalue(22, 0);
    return true;
  }
  if (kind == 4) {
    write_mode(kind_word & 0xFF00, mode);
    data::set_ivalue(22, 0);
    return true;
  }
  if (kind == 2 && !stay) {
    // The mask also drops flag 0x200, so 0x0202 becomes 0x0003 on the same floor key.
    kind_word = (kind_word & 0xFD03) | 3;
    write_mode(kind_word, mode);
    data::set_ivalue(22, 0);
    return true;
  }
  // floor_after looks for a strictly greater key, so one is taken off to let the jump target
  // itself match: a jump to 500 searches above 499. Widening first keeps the subtraction from
  // overflowing.
  const std::int64_t target = jump != 0 ? static_cast<std::int64_t>(jump) - 1 : key;
  const info::floorinf_t* record = floor_after(target);
  if (record == nullptr) return false;
  data::set_ivalue(22, 0);
  return apply_floor_record(*record);
}

// These records are cached for one floor; keeping them across a load would carry the old floor's
// records into the new one.
void system_t::clear_floor_record_caches() {
  item_floor_record.reset();
  trap_floor_record.reset();
  reward_floor_record.reset();
  aux_floor_record.reset();
}

// Refreshes floor_state from the script integers and returns the upper half of the mode word. It
// must run before compute_floor_event, which reads floor_state and not the integers.
std::uint32_t system_t::read_floor_state() {
  floor_state->mode_word = static_cast<std::uint32_t>(data::get_signed(6));
  floor_state->floor_key = static_cast<std::uint32_t>(data::get_signed(7));
  floor_state->floor_level = static_cast<std::uint32_t>(data::get_signed(18));
  floor_state->floor = info::find_floorinf(static_cast<std::int32_t>(floor_state->floor_key));
  const std::uint32_t kind_word = floor_state->mode_word >> 16;
  // Flag 0x2000 in the kind word means that no races are pending for this floor.
  races_pending = (kind_word & 0x2000) == 0;
  clear_floor_record_caches();
  return kind_word;
}

// Reads the floor state, settles the event, then picks a builder by kind. False comes from a
// missing record or a failed build, and by then the event and the race list have already been
// renewed.
bool system_t::load_stratum(bool stage_flag) {
  const std::uint32_t kind_word = read_floor_state();
  floor_event = std::make_unique<std::uint32_t>(compute_floor_event(*floor_state));
  if (enemy_races) {
    enemy_races->entries.clear();
    enemy_races->prepare();
  }
  const info::floorinf_t* record = floor_state->floor;
  if (record == nullptr) return false;
  const std::string name = record_name(*record);
  // Kinds 2 and 5 take their size from the configuration. Kind 3 uses its record's size unless the
  // z size is 0, and the default kinds do so only with flag 0x2000 as well; otherwise a raw floor
  // is loaded by number.
  switch (kind_word & 0xFF) {
    case 1:
    case 4: return load_raw_stratum(2, record->raw_number, name, 2, stage_flag);
    case 2: return create_random_stratum(get_config_int(92, 9), get_config_int(93, 9), name, 2, stage_flag);
    case 3:
      if (record->size_z() == 0) return load_raw_stratum(1, record->raw_number, name, 2, stage_flag);
      return create_random_stratum(record->size_x(), record->size_z(), name, 2, stage_flag);
    case 5: return create_random_stratum(get_config_int(90, 5), get_config_int(91, 5), name, 2, stage_flag);
    default:
      if ((record->floor_flags & 0x2000) != 0 && record->size_z() != 0)
        return create_random_stratum(record->size_x(), record->size_z(), name, 2, stage_flag);
      return load_raw_stratum(0, record->raw_number, name, 2, stage_flag);
  }
}

bool system_t::load_raw_stratum(std::int32_t raw_kind, std::int32_t number, const std::string& name, std::int32_t ver,
                                bool stage_flag) {
  // The size is known only after the build, so it stays 0 if create_by_room_info fails.
  floor_state->width = 0;
  floor_state->height = 0;
  stratum_desc = std::make_unique<stratum_desc_t>();
  stratum_desc->type = 1;
  stratum_desc->ver = ver;
  stratum_desc->rank = number;
  stratum_desc->name = name;
  // A second load on the same battle replaces the floor.
  stratum->structure.reset();
  std::pair<std::int32_t, std::int32_t> size{0, 0};
  if (!stratum->create_by_room_info(seeds, seeds, *draws, *advancers, raw_kind, static_cast<std::uint32_t>(number),
                                    size))
    return false;
  floor_state->width = static_cast<std::int32_t>(stratum->structure->width);
  floor_state->height = static_cast<std::int32_t>(stratum->structure->height);
  return attach_floor_field(name, ver, stage_flag);
}

bool system_t::create_random_stratum(std::int32_t x, std::int32_t z, const std::string& name, std::int32_t ver,
                                     bool stage_flag) {
  // Here the size is given beforehand and is stored before the build, so a failed build leaves the
  // requested size in floor_state.
  floor_state->width = x;
  floor_state->height = z;
  stratum_desc = std::make_unique<stratum_desc_t>();
  stratum_desc->type = 2;
  stratum_desc->ver = ver;
  stratum_desc->x = static_cast<std::int16_t>(x);
  stratum_desc->z = static_cast<std::int16_t>(z);
  stratum_desc->name = name;
  stratum->structure.reset();
  if (!stratum->create(seeds, *draws, *advancers,
                       [x, z](ROGUE::CRogueMap& map) { stratum::create_plain_floor(map, x, z); }))
    return false;
  return attach_floor_field(name, ver, stage_flag);
}

// Loads the stage models when there is both a view implementation and a structure. Without them
// the floor still counts as built, so the battle can go on with no field shown.
bool system_t::attach_floor_field(const std::string& name, std::int32_t ver, bool /*stage_flag*/) {
  stratum::floor_structure_t* floor = stratum->structure.get();
  if (implement && floor != nullptr) {
    // The generator starts from the battle's four seeds rather than from the running draws, so
    // loading models does not depend on how much the floor build consumed.
    const Xorshift::xorshift128_t random{seeds[0], seeds[1], seeds[2], seeds[3]};
    // A stage with parts missing still shows what loaded.
    implement->load_field([&](loader_args_t& args) {
      CStageFieldParts parts(*args.map, &args.state->base, *args.models);
      // Both objects live only for this callback, and work points at parts, so neither may be kept
      // after the load returns.
      SStageWork work{&args.state->base, &parts};
      return stratum::LoadStageModels(*floor, work, random, ver, name.c_str());
    });
    implement->opaque_stage = (floor->field_info.stage_flags & 0x1) != 0 ? 5 : 1;
  }
  stratum_desc->built = true;
  return true;
}

}  // namespace velkor::battle
