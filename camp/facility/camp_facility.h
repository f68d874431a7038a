#pragma once
// The camp proper: opened by the scenario (mode 0), which it keeps running beneath it and to
// which it reports "Result", or from a battle (any other mode), which it keeps running instead.
#include <cstdint>
#include <memory>

#include "camp/facility/floor_lists.h"
#include "camp/facility/money_facilitators.h"

namespace velkor::camp {

class camp_t : public static_youkon_facilitator_t, public std::enable_shared_from_this<camp_t> {
 public:
  enum result_id : int32_t { result_none = 0, result_saved = 1, result_loaded = 2 };

  explicit camp_t(int32_t mode);
  ~camp_t() override;

  bool shows_balloon() override { return false; }
  void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) override;
  floor_lists_t* lower_source() override;
  void clear_lower_source() override;

  int32_t result = result_none;
  floor_lists_t floor;
};

}  // namespace velkor::camp
