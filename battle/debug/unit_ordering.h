#pragma once
// The orders in which the state dump lists units and floor objects: the party first (the player,
// then companions by party order, devils last), and floor objects by kind, item and serial.
#include <cstdint>

namespace velkor::battle::unit {
class unit_t;
class lower_t;
}  // namespace velkor::battle::unit

namespace velkor::battle {

struct party_order_key_t {
  std::int32_t rank = 0;
  bool flag = false;  // a devil companion
};

party_order_key_t party_order_key(const unit::unit_t& unit);
bool party_order_less(const unit::unit_t& a, const unit::unit_t& b);
bool floor_object_less(const unit::lower_t& a, const unit::lower_t& b);

}  // namespace velkor::battle
