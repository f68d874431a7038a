/*
 * Fills a floor's map either with a random layout or with one walled room, and wraps that choice
 * in a callable to be run later. plain_floor_size settles the size of a plain room, and
 * floor_builder binds it, or the key and seed for the random floor. Random generation settles its
 * parameters with a local engine, then seeds the global one and runs three steps in order, each of
 * which must succeed before the next.
 */
#include "battle/stratum/generator/floor_builders.h"

#include <algorithm>
#include <stdexcept>

#include "battle_records/bt_config.h"
#include "battle/stratum/generator/room_info.h"
#include "vlib/log.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/random_engine.h"

namespace velkor::stratum {

namespace {

// The text is the same for each failure, so the log line written before the call is what tells
// them apart.
[[noreturn]] void Fail() { throw std::domain_error("rouge map error."); }

Xorshift::xorshift128_t EngineOf(const random_seed128_t& seed) {
  Xorshift::xorshift128_t engine;
  engine.x = seed[0];
  engine.y = seed[1];
  engine.z = seed[2];
  engine.w = seed[3];
  return engine;
}

// The values stand when no record is found. CreateRogueMap assigns a record as a positional list,
// so the order of the members must match that list; a swap of two would still compile.
struct parameters_t {
  std::int32_t columns = 5, rows = 5;
  std::int32_t room_width_min = 1, room_height_min = 1, room_width_max = 2, room_height_max = 2;
  std::int32_t count_a = 9, count_b = 9;
  std::int32_t column_size_min = 10, row_size_min = 10, column_size_max = 13, row_size_max = 13;
  std::int32_t room_tiles_x_min = 6, room_tiles_y_min = 6;
};

// The generator divides by the minimums and sizes its grid from the record: such records fail
// before any draw, with the field named.
const char* BadField(const roominf_t& record) {
  if (record.cell_columns < 0 || record.cell_columns > 64) return "cell columns";
  if (record.cell_rows < 0 || record.cell_rows > 64) return "cell rows";
  if (record.room_width_min < 1) return "room width min";
  if (record.room_height_min < 1) return "room height min";
  if (record.room_count_a < 0) return "room count A";
  if (record.room_count_b < 0) return "room count B";
  return nullptr;
}

}  // namespace

void CreateRogueMap(ROGUE::CRogueMap& map, std::uint32_t key, const random_seed128_t& seed) {
  // Xorshift never leaves an all-zero state: every draw would be 0.
  if (seed[0] == 0 && seed[1] == 0 && seed[2] == 0 && seed[3] == 0) {
    LogPrintf("CreateRogueMap: the seed is zero.");
    Fail();
  }
  Xorshift::xorshift128_t engine = EngineOf(seed);
  parameters_t p;
  if (const roominf_t* record = find_roominf(key, engine)) {
    if (const char* field = BadField(*record)) {
      LogPrintf("CreateRogueMap: btRoom %u: bad %s.", record->key, field);
      Fail();
    }
    p = {record->cell_columns,     record->cell_rows,       record->room_width_min,   record->room_height_min,
         record->room_width_max,   record->room_height_max, record->room_count_a,     record->room_count_b,
         record->column_size_min,  record->row_size_min,    record->column_size_max,  record->row_size_max,
         record->room_tiles_x_min, record->room_tiles_y_min};
    // SplitRect is given one number twice: counts of 4 and 7 become a single draw between them.
    // Equal counts draw nothing.
    if (p.count_a != p.count_b) {
      p.count_a = p.count_b =
          draw_uniform_int_from(engine, std::min(p.count_a, p.count_b), std::max(p.count_a, p.count_b));
    }
  }
  // Seeded afresh here, so the draws made above on the local engine do not shift the generation.
  seed_global_random_engine(seed);
  if (!map.SplitRect(p.count_a, p.count_b, p.columns, p.rows, p.room_width_min, p.room_height_min, p.room_width_max,
                     p.room_height_max)) {
    LogPrintf("CreateRogueMap: SplitRect error.");
    Fail();
  }
  if (!map.SetPass()) {
    LogPrintf("CreateRogueMap: SetPass error.");
    Fail();
  }
  if (!map.SetTip(p.column_size_min, p.row_size_min, p.column_size_max, p.row_size_max, p.room_tiles_x_min,
                  p.room_tiles_y_min)) {
    LogPrintf("CreateRogueMap: SetTip error.");
    Fail();
  }
}

void create_plain_floor(ROGUE::CRogueMap& map, std::int32_t width, std::int32_t height) {
  // Checked in 64 bits before the 32-bit arithmetic below: 50000 x 50000 comes to 2500450020
  // tiles, more than an int32 holds.
  if (width < 0 || height < 0 ||
      (static_cast<std::int64_t>(width) + 4) * (static_cast<std::int64_t>(height) + 5) > ROGUE::CRogueMap::kMaxTiles) {
    LogPrintf("create_plain_floor: bad size %d x %d.", width, height);
    Fail();
  }
  using Tip = ROGUE::CRogueMap::Tip;
  const Tip wall{};
  // Cell 1 as the floor has always carried it; saves hold it, and nothing indexes cells by it.
  const Tip floor{1, ROGUE::CRogueMap::kRoomFloor, 1, 1, 0, {0, 0}};
  // Two wall columns on each side, two wall rows above and three below: 21 x 15 becomes 25 x 20,
  // and the first floor tile has index 52.
  const std::int32_t columns = width + 4;
  std::vector<Tip> tiles;
  tiles.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(height + 5));
  tiles.insert(tiles.end(), static_cast<std::size_t>(2 * columns), wall);
  for (std::int32_t y = 0; y < height; ++y) {
    tiles.insert(tiles.end(), 2, wall);
    tiles.insert(tiles.end(), static_cast<std::size_t>(width), floor);
    tiles.insert(tiles.end(), 2, wall);
  }
  tiles.insert(tiles.end(), static_cast<std::size_t>(3 * columns), wall);
  // Checked before the map is touched, so a failure leaves the map as it was.
  if (tiles.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(height + 5)) Fail();
  map.columns = 1;
  map.rows = 1;
  map.cells.assign(1, ROGUE::CRogueMap::Cell{ROGUE::CRogueMap::kRoom, 1});
  map.rooms.assign(1, {0, 0, 1, 1});
  map.tile_columns = columns;
  map.tile_rows = height + 5;
  map.tiles = std::move(tiles);
  // Covers the whole floor, walls included, not just the interior.
  map.tile_rooms.assign(1, {0, 0, columns, height + 5});
}

std::pair<std::int32_t, std::int32_t> plain_floor_size(std::int32_t mode, std::uint32_t key,
                                                       const random_seed128_t& seed) {
  if (mode == 0) return {0, 0};
  Xorshift::xorshift128_t engine = EngineOf(seed);
  const roominf_t* record = find_roominf(key, engine);
  if (record && mode == 1) return {record->plain_width, record->plain_height};
  if (record && mode == 2) {
    // Started again, so the size does not depend on draws the lookup may have made. Height is
    // drawn first; swapping the two would change the size a seed gives.
    engine = EngineOf(seed);
    // Configured bounds in the wrong order are drawn between as if ordered.
    const std::int32_t h0 = get_config_int(87, 10), h1 = get_config_int(89, 20);
    const std::int32_t height = draw_uniform_int_from(engine, std::min(h0, h1), std::max(h0, h1));
    const std::int32_t w0 = get_config_int(86, 10), w1 = get_config_int(88, 20);
    const std::int32_t width = draw_uniform_int_from(engine, std::min(w0, w1), std::max(w0, w1));
    return {width, height};
  }
  // Also reached by modes 1 and 2 when no record is found.
  return {21, 15};
}

floor_builder_t floor_builder(std::int32_t mode, std::uint32_t key, const random_seed128_t& seed,
                              std::pair<std::int32_t, std::int32_t> size) {
  // Captured by value, so the builder can outlive the caller's arguments.
  if (mode == 0) return [key, seed](ROGUE::CRogueMap& map) { CreateRogueMap(map, key, seed); };
  return [size](ROGUE::CRogueMap& map) { create_plain_floor(map, size.first, size.second); };
}

}  // namespace velkor::stratum
