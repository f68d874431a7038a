#pragma once
// The refinery; it reports "Result" 1 when something was refined.
#include "camp/facility/money_facilitators.h"

namespace velkor::camp {

class refinery_t : public dynamic_money_facilitator_t {
 public:
  refinery_t() : dynamic_money_facilitator_t(0) {}
  ~refinery_t() override;

  void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) override;

  bool refined = false;
};

}  // namespace velkor::camp
