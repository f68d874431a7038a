/*
 * Runs a battle on a turn logic that records the steps it is given instead of playing them. SetUp
 * installs that logic before the node is made and settled, so settling already runs on it. The
 * helpers then add a player unit to the system, make bag items and lay them on the floor, and
 * FloorItems reads the floor back for comparison.
 */
#include "tests/battle/io/battle_io_fixture.h"

#include "battle/core/system.h"
#include "data/sections/saving_switch.h"
#include "vlib/records/info_lookups.h"
#include "tests/support/idle_turn_logic.h"

namespace battle_test {

namespace unit = velkor::battle::unit;

void BattleIoFixture::SetUp() {
  MainNodeTest::SetUp();
  velkor::data::bag().clear();
  velkor::data::bag().set_limit(20);
  velkor::battle::turn_logic_t logic;
  logic.prepare_turn = [](velkor::battle::system_t&) {};
  // Each step advances both of the system's turn counters by one. A use without a skill is
  // recorded as 0, and its completion runs inside the call, so a test sees the results as soon as
  // the operation returns. The lambda works through this fixture and must not run after it is
  // gone.
  logic.step_turn = [this](velkor::battle::system_t& system, unit::unit_t&, bool,
                           const velkor::battle::logic::use_context_t* use) {
    ++turns_;
    ++system.turn.step_count;
    ++system.turn.turn_count;
    if (use != nullptr) {
      used_skills_.push_back(use->skill != nullptr ? use->skill->id : 0);
      if (use->completion) use->completion();
    }
    return velkor::battle::act::orders_t{};
  };
  logic.open_player_turn = [](velkor::battle::system_t&) { return velkor::battle::act::orders_t{}; };
  logic.action_state = [](velkor::battle::system_t&, unit::unit_t&) { return 0; };
  velkor::battle::install_turn_logic(test_support::with_idle_turns(std::move(logic)));
  MakeNode();
  Settle();
}

void BattleIoFixture::TearDown() {
  velkor::data::bag().clear();
  MainNodeTest::TearDown();
}

std::shared_ptr<unit::player_unit_t> BattleIoFixture::AddRealPlayer(velkor::battle::grid_point_t cell) {
  // The unit is given a plain pointer to its record, so infos_ has to keep the record alive.
  // Growing the vector does not move the record, as it sits behind its own pointer.
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(0x21000001)));
  unit::object_args_t args;
  args.owner = system_;
  args.serial = unit::take_serial(*system_->next_serial);
  args.info = infos_.back().get();
  args.cell = cell;
  args.type = 1;
  auto player = std::make_shared<unit::player_unit_t>(args);
  system_->units[player->serial] = player;
  // Drops a player remembered from before, so that the next lookup can find the new unit.
  system_->player_cache.reset();
  return player;
}

std::shared_ptr<velkor::battle::io_t> BattleIoFixture::Io() { return velkor::battle::io_t::create(); }

velkor::data::item_t BattleIoFixture::MakeItem(std::int32_t id, std::int32_t count) {
  velkor::data::item_t item;
  item.id = id;
  item.info = velkor::info::find_unitinf(id);
  item.flags = velkor::data::item_t::kIdentified;
  // Kinds 7 to 9 are marked as equipment and the count is ignored. An id without a record leaves
  // info null and takes the stack branch.
  if (item.info != nullptr && item.info->kind >= 7 && item.info->kind <= 9) {
    item.flags |= velkor::data::item_t::kEquipment;
  } else {
    item.stack_count = count;
  }
  return item;
}

std::shared_ptr<unit::litem_t> BattleIoFixture::Lay(const velkor::data::item_t& item,
                                                    velkor::battle::grid_point_t at) {
  // The item's record must have been found, since it is dereferenced here.
  return system_->add_item(*item.info, at, 1, item).item;
}

std::vector<velkor::data::item_t> BattleIoFixture::FloorItems() {
  std::vector<velkor::data::item_t> items;
  for (const auto& object : system_->lowers.collect_in_area({0, 0, 8, 4})) {
    // Traps and other lower objects fail the cast and are left out.
    if (auto* item = dynamic_cast<unit::litem_t*>(object.get())) items.push_back(item->item);
  }
  return items;
}

}  // namespace battle_test
