#pragma once
// The storage and the delivery box: item stores that show the money and report nothing.
#include "camp/facility/money_facilitators.h"

namespace velkor::camp {

class storage_t : public static_money_facilitator_t {
 public:
  void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) override;
};

class delivery_t : public static_money_facilitator_t {
 public:
  void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) override;
};

}  // namespace velkor::camp
