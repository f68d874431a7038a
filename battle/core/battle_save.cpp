/*
 * Writes the running battle into a document of named members, the counterpart of
 * system_t::restore_data. Small groups of state go out as arrays without names, so position alone
 * gives a value its meaning and both sides must keep the same order. Optional conditions are
 * written only while they are set, and their absence is what tells the reader they were not. Units
 * and floor objects come last and write their own properties.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "battle/core/battle_state.h"
#include "battle/stratum/generator/rogue_map.h"
#include "battle/unit/object.h"
#include "data/sections/latest_result.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle {

namespace {

// The reader takes the three values by position, and read_state has to change along with this
// order.
void write_state_array(tree_writer_t& document, const char* key, const combined_flags_t::state_t& state) {
  document.put_string(key);
  auto array = tree_array_writer_t::open_nested(document);
  array.write_int(state.value);
  array.write_double(state.level);
  array.write_int(state.extra);
}

// An empty set writes no member at all; the reader then leaves its own set untouched.
void write_int_set(tree_writer_t& document, const char* key, const std::set<std::int32_t>& values) {
  if (values.empty()) return;
  document.put_string(key);
  auto array = tree_array_writer_t::open_nested(document);
  for (std::int32_t value : values) array.write_int(value);
}

}  // namespace

// Writes only the fields that read_stratum_desc reads for the same type: the rank for 1, the size
// for 2. The name goes out with its length.
void write_stratum_desc(tree_writer_t& document, const stratum_desc_t& desc) {
  document.put_string("type");
  document.write_int(desc.type);
  document.put_string("ver");
  document.write_int(desc.ver);
  document.put_string("name");
  document.put_string(desc.name.c_str(), static_cast<std::ptrdiff_t>(desc.name.size()));
  if (desc.type == 1) {
    document.put_string("rank");
    document.write_int(desc.rank);
  } else if (desc.type == 2) {
    document.put_string("x");
    document.write_int(desc.x);
    document.put_string("z");
    document.write_int(desc.z);
  }
}

// Always returns true. New values in the unnamed arrays belong at the end: an older document then
// gives the reader its fallback for them, while an insertion would shift the values behind it.
bool system_t::save_data(tree_object_writer_t& document) {
  {
    document.put_string("turn");
    auto array = tree_array_writer_t::open_nested(document);
    array.write_uint(turn.step_count);
    array.write_uint(turn.turn_count);
    array.write_bool(turn.first);
    array.write_bool(turn.stepped);
    array.write_uint(turn.player_turns);
    array.write_uint(turn.words[0]);
    array.write_uint(turn.words[1]);
    array.write_uint(turn.turn_base);
  }
  {
    document.put_string("general");
    auto array = tree_array_writer_t::open_nested(document);
    array.write_uint(static_cast<std::uint32_t>(general.player_cell));
    array.write_int(general.win_event_state);
    array.write_int(general.resolution_value);
    // Reduced to 0 or 1, as the reader does on its side.
    array.write_int(general.mutant_reserved != 0 ? 1 : 0);
    // Without a condition block, words 2 and 3 are written as 0, so the positions behind them do
    // not move.
    array.write_uint(conditions.values ? (*conditions.values)[2] : 0u);
    array.write_bool(general.zako_reserved);
    array.write_bool(general.rules_flag);
    array.write_int(conditions.general_int);
    array.write_bool(conditions.general_flag);
    array.write_uint(conditions.values ? (*conditions.values)[3] : 0u);
    array.write_int(conditions.vision_floor);
    array.write_uint(floor_event ? *floor_event : 0u);
  }
  if (!conditions.added.empty()) {
    document.put_string("gacnd");
    auto array = tree_array_writer_t::open_nested(document);
    {
      // The inner braces end this writer before the one for the flags is opened. Ids and flags run
      // over the same list, which keeps them paired by position.
      auto ids = tree_array_writer_t::open_nested(array);
      for (const auto& entry : conditions.added) ids.write_int(entry.condition_id);
    }
    auto flags = tree_array_writer_t::open_nested(array);
    for (const auto& entry : conditions.added) flags.write_uint(entry.flags);
  }
  if (conditions.alert) write_state_array(document, "alert", *conditions.alert);
  if (conditions.anacoustic) write_state_array(document, "anacoustic", *conditions.anacoustic);
  if (conditions.loss) {
    document.put_string("loss");
    auto array = tree_array_writer_t::open_nested(document);
    array.write_int(*conditions.loss);
  }
  if (general.history) {
    document.put_string("hi");
    auto array = tree_array_writer_t::open_nested(document);
    for (std::int32_t serial : *general.history) array.write_int(serial);
  }
  {
    // Written after every command of a fight: the snapshot keeps its storage.
    thread_local std::vector<std::uint8_t> radar;
    // Clearing keeps the capacity, so repeated saves on a thread need not allocate again. It also
    // drops the previous snapshot, and without a map the member is written empty.
    radar.clear();
    if (stratum && stratum->structure && stratum->structure->rogue_map) {
      stratum->structure->rogue_map->WriteSnapshot(radar);
    }
    document.put_string("radar");
    document.put_binary(radar.data(), radar.data() + radar.size());
  }
  {
    const std::vector<std::uint8_t>& result = data::latest_result_slice();
    document.put_string("result");
    document.put_binary(result.data(), result.data() + result.size());
  }
  write_int_set(document, "lyki", lyki);
  write_int_set(document, "lyriki", lyriki);
  if (conditions.dkfh) {
    const double value = *conditions.dkfh;
    document.put_string("dkfh");
    // Whole values go out as integers: 3.0 is written as 3, 2.5 as a double. The bound keeps the
    // cast within 32 bits, and a NaN fails the comparison and stays a double.
    if (value == std::trunc(value) && std::fabs(value) < 2147483648.0) {
      document.write_int(static_cast<std::int32_t>(value));
    } else {
      document.write_double(value);
    }
  }
  if (conditions.stw) {
    document.put_string("stw");
    auto array = tree_array_writer_t::open_nested(document);
    // Only the value is saved. The view's hold on the stop is taken anew by
    // queue_restored_time_stop.
    array.write_int(conditions.stw->value);
  }
  {
    std::uint8_t bytes[16];
    for (std::size_t word = 0; word < 4; ++word) {
      // Lowest byte first by shifting, so the bytes do not depend on the machine: 0x12345678 gives
      // 78 56 34 12.
      for (std::size_t i = 0; i < 4; ++i) bytes[word * 4 + i] = static_cast<std::uint8_t>(seeds[word] >> (8 * i));
    }
    document.put_string("seeds");
    document.put_binary(bytes, bytes + 16);
  }
  document.write_member_uint64("reloc", rng_reloc.state());
  document.write_member_uint64("rlocate", rng_locate.state());
  document.write_member_uint64("ritem", rng_item.state());
  document.write_member_uint64("rtrap", rng_trap.state());
  document.write_member_uint64("rbomb", rng_bomb.state());
  // Left out while there is no distributer; the reader makes one only when it finds this member.
  if (enemy_races) {
    document.put_string("renemy");
    auto array = tree_array_writer_t::open_nested(document);
    array.write_uint64(enemy_races->rng.state());
    array.write_uint64(enemy_races->hit_rng.state());
  }
  {
    document.put_string("racqs");
    auto array = tree_array_writer_t::open_nested(document);
    for (const auto& generator : rng_acq) array.write_uint64(generator.state());
  }
  if (stratum_desc) {
    document.put_string("stratum");
    auto object = tree_object_writer_t::open_nested(document);
    write_stratum_desc(object, *stratum_desc);
  }
  if (view) view->save_markers(document);
  {
    document.put_string("units");
    auto array = tree_array_writer_t::open_nested(document);
    for (const auto& [serial, unit] : units) {
      // Empty slots are skipped, so the array may be shorter than the map.
      if (!unit) continue;
      auto object = tree_object_writer_t::open_nested(array);
      unit->write_properties(object);
    }
  }
  {
    document.put_string("lowers");
    auto array = tree_array_writer_t::open_nested(document);
    for (const auto& entry : lowers.entries) {
      if (!entry.object) continue;
      auto object = tree_object_writer_t::open_nested(array);
      entry.object->write_properties(object);
    }
  }
  return true;
}

}  // namespace velkor::battle
