#pragma once
// The barn, the companions' place, drawn over its own background picture.
#include "camp/facility/money_facilitators.h"

namespace velkor::camp {

class barn_t : public dynamic_youkon_facilitator_t, public has_bg_name_t {
 public:
  explicit barn_t(const basic_string_t<char>& name);

  void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) override;
};

}  // namespace velkor::camp
