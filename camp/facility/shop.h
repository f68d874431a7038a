#pragma once
// The shop: mode 0 buys and sells for money, modes 1 and 2 exchange; it reports what happened
// as "Result" (2 bought, 1 sold, 3 both).
#include <cstdint>
#include <vector>

#include "camp/facility/money_facilitators.h"
#include "camp/facility/shop_goods.h"

namespace velkor::camp {

class shop_t : public dynamic_money_facilitator_t {
 public:
  shop_t(int32_t mode, const std::vector<int32_t>& goods_spec);
  ~shop_t() override;

  void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) override;

  int32_t mode;
  bool sold = false;
  bool bought = false;
  goods_t goods;
};

}  // namespace velkor::camp
