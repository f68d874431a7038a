#pragma once
// Information records built in place, and units made of them at a cell.
#include <cstring>
#include <memory>

#include "battle/unit/object.h"
#include "tests/battle/plain_unit.h"
#include "vlib/records/info_lookups.h"
#include "tests/data/game_tables_fixture.h"

namespace battle_test {

// A unit record: id, size in cells, maximum HP as its first base value, flag byte A (offset 70).
inline velkor::info::unitinf_t UnitInfo(int32_t id, int32_t size = 1, float max_hp = 50.0f, uint8_t flag_a = 0,
                                        uint8_t flag_73 = 0) {
  auto record = game_tables::Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + 16, &size, sizeof size);
  record.base[0] = max_hp;
  reinterpret_cast<uint8_t*>(&record)[70] = flag_a;
  reinterpret_cast<uint8_t*>(&record)[73] = flag_73;
  return record;
}

// Makes a unit at a cell with the next serial of `counter`.
inline std::shared_ptr<TestUnit> MakeUnit(velkor::battle::system_t* owner, const velkor::info::unitinf_t& info,
                                          velkor::battle::grid_point_t cell, std::int32_t& counter) {
  velkor::battle::unit::object_args_t args;
  args.owner = owner;
  args.serial = velkor::battle::unit::take_serial(counter);
  args.info = &info;
  args.cell = cell;
  return std::make_shared<TestUnit>(args);
}

}  // namespace battle_test
