#pragma once
// Items lying under the player: everything on the cell a move enters, or one item the turn
// phases meet, taken into the bag.
#include <memory>
#include <vector>

namespace velkor::battle {

namespace unit {
class litem_t;
class unit_t;
}

struct move_pickup_t {
  std::vector<std::shared_ptr<unit::litem_t>> left;
  std::vector<std::shared_ptr<unit::litem_t>> picked;
  // Another kind of floor object lies there (or no battle runs): nothing was picked.
  bool blocked = false;
  // The cell was new to the pick-up and the skip binding was held: the turn is cut short.
  bool skip_held = false;
};

// For the move resolution: the items on the cell the moving player enters. Stores the cell as the
// last checked player cell, so the turn phases do not collect it again.
move_pickup_t pick_up_items_on_move(unit::unit_t& unit);

// Takes one floor item into the bag and off the floor; its bag position, or -1 when it stays.
std::int32_t add_floor_item_to_bag(unit::litem_t& item, unit::unit_t& player);

}  // namespace velkor::battle
