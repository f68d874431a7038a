#pragma once
// What a whole floor's set-up draws on besides its races: three traps (one of them one-of),
// two items and the eight bonus items, the six stop kinds, their drop records, the counts of
// the floor record and a difficulty with bonus chances. The floor replay test and the set-up
// benchmark share them.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/battle/drop_record.h"
#include "vlib/records/fld_table_records.h"

namespace battle_test::floor_setup {

inline constexpr std::int32_t kTrapA = 0x01000001;
inline constexpr std::int32_t kTrapB = 0x01000002;
inline constexpr std::int32_t kOneOfTrap = 0x01000003;
inline constexpr std::int32_t kHerb = 0x06000001;
inline constexpr std::int32_t kArmour = 0x06000002;
inline constexpr std::int32_t kBonusA = 0x06300001;

constexpr std::int32_t Stop(std::int32_t kind) { return 0x26000000 | kind; }

template <class Record>
Record Blank() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A record one cell in size, so that objects placed without a point never share a cell; flag
// byte B (0x47) and, for items, the identified flag and a stack limit of 1.
inline velkor::info::unitinf_t ObjectRecord(std::int32_t id, std::int32_t kind, std::uint8_t flag_b = 0) {
  auto record = Blank<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = kind;
  const std::int32_t size = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &size, sizeof size);
  if (kind >= 6 && kind <= 11) {
    record.flags1 = 0x01;
    record.stack_limit = 1;
  }
  reinterpret_cast<std::uint8_t*>(&record)[0x47] = flag_b;
  return record;
}

inline std::vector<velkor::info::unitinf_t> ObjectRecords() {
  std::vector<velkor::info::unitinf_t> records = {ObjectRecord(kTrapA, 3), ObjectRecord(kTrapB, 3),
                                                  ObjectRecord(kOneOfTrap, 3, 0x40), ObjectRecord(kHerb, 9),
                                                  ObjectRecord(kArmour, 8)};
  for (std::int32_t i = 0; i < 8; ++i) records.push_back(ObjectRecord(kBonusA + i, 9));
  for (std::int32_t kind = 1011; kind <= 1016; ++kind) records.push_back(ObjectRecord(Stop(kind), 12));
  return records;
}

// Drawn by its rate at every level; placed first on the levels fixed_lo to fixed_hi.
inline velkor::info::droppedinf_normal_t Drop(std::int32_t id, std::int16_t rate, std::int16_t fixed_lo = 0,
                                              std::int16_t fixed_hi = 0) {
  return DropRecord(id, rate, fixed_lo, fixed_hi);
}

// Trap B is fixed on level 3.
inline std::vector<velkor::info::droppedinf_normal_t> DropRecords() {
  std::vector<velkor::info::droppedinf_normal_t> drops = {Drop(kTrapA, 60), Drop(kTrapB, 30, 3, 3),
                                                          Drop(kOneOfTrap, 40), Drop(kHerb, 80), Drop(kArmour, 45)};
  for (std::int32_t kind = 1011; kind <= 1016; ++kind)
    drops.push_back(Drop(Stop(kind), static_cast<std::int16_t>(10 * (kind - 1010))));
  return drops;
}

// {minimum, maximum} of each count.
struct counts_t {
  std::int8_t enemies[2];
  std::int8_t traps[2];
  std::int8_t room_stops[2];
  std::int8_t corridor_stops[2];
  std::int8_t items[2];
  std::int8_t armour[2];  // item class 7
  std::int8_t herbs[2];   // item class 8
};

inline void SetCounts(velkor::info::floorinf_t& floor, const counts_t& counts) {
  for (int i = 0; i < 2; ++i) {
    floor.enemy_count[i] = counts.enemies[i];
    floor.trap_count[i] = counts.traps[i];
    floor.stop_count1[i] = counts.room_stops[i];
    floor.stop_count2[i] = counts.corridor_stops[i];
    auto* pairs = reinterpret_cast<std::int8_t*>(&floor) + 44;
    pairs[i] = counts.items[i];
    pairs[2 * 7 + i] = counts.armour[i];
    pairs[2 * 8 + i] = counts.herbs[i];
  }
}

// The reward bonus rate 1.5 and bonus A's chance 0.5; bonus B never.
inline velkor::info::difficultyinf_t Difficulty() {
  auto record = Blank<velkor::info::difficultyinf_t>();
  const std::pair<std::size_t, float> values[] = {{12, 1.0f}, {16, 1.0f}, {124, 1.5f}, {140, 0.5f}};
  for (const auto& [offset, value] : values)
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offset, &value, sizeof value);
  return record;
}

}  // namespace battle_test::floor_setup
