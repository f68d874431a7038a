#pragma once
// A command wait on the small open floor with a player and the standard attack of a unit without
// an attack record reaching the cell ahead (all eight around it in scope); the pointer in use,
// the cursor requests of the process kept aside.
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/command/hover_marker.h"
#include "battle/logic/targets/range_placement.h"
#include "battle_records/range_table.h"
#include "battle/stratum/floor_holder.h"
#include "battle/stratum/floor_structure.h"
#include "scene/core/core_registry.h"
#include "tests/battle/io/battle_io_fixture.h"
#include "tests/battle_records/range_writer.h"

namespace battle_test {

class HoverMarkerFixture : public BattleIoFixture {
 protected:
  static constexpr std::int32_t kNoRecordAttackRange = 0x220000F1;

  void SetUp() override {
    BattleIoFixture::SetUp();
    RangeWriter().entry(kNoRecordAttackRange, 1, 0, {{0, -1}, {1, -1}}).install();
    velkor::core::registry_t& registry = velkor::core::registry();
    saved_requests_ = std::move(registry.requests);
    saved_requested_ = registry.requested;
    registry.requested = true;
    player_ = AddPlayer({2, 1});
    player_->dir = 0;
    node_->command_wait = true;
    node_->undecided = true;
  }
  void TearDown() override {
    parts_ = {};
    velkor::core::registry_t& registry = velkor::core::registry();
    registry.requests = std::move(saved_requests_);
    registry.requested = saved_requested_;
    velkor::battle::logic::drop_range_table();
    BattleIoFixture::TearDown();
  }
  // A unit of the other side (type byte two) at the cell.
  std::shared_ptr<TestUnit> AddFoe(velkor::battle::grid_point_t cell, std::int32_t type = 0x100) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(0x21000100)));
    auto foe = MakeUnit(system_, *infos_.back(), cell, *system_->next_serial);
    foe->type = type;
    system_->units[foe->serial] = foe;
    return foe;
  }
  void Point(velkor::battle::grid_point_t cell, float x, float y) {
    node_->pick->cell_x = cell.x;
    node_->pick->cell_z = cell.z;
    node_->pick->screen_x = x;
    node_->pick->screen_y = y;
  }
  velkor::stratum::floor_structure_t& Floor() { return *system_->stratum->structure; }

  velkor::battle::command_parts_t parts_;
  std::shared_ptr<TestUnit> player_;

 private:
  std::unique_ptr<velkor::core::cursor_requests_t> saved_requests_;
  bool saved_requested_ = false;
};

}  // namespace battle_test
