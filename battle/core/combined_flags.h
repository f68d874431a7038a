#pragma once
// The battle-wide condition record: four fixed flag words and the added conditions, combined
// into one mask, and the optional battle-wide states.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle {

class combined_flags_t {
 public:
  struct added_t {
    std::int32_t condition_id;
    std::uint32_t flags;
  };
  struct state_t {
    std::int32_t value;
    float level;
    std::int32_t extra;
  };
  struct stw_t {
    std::int32_t value;
    std::uint32_t words[2];
    // The view's holder of the running time stop, which lasts while it is held here.
    std::shared_ptr<const void> held{};
  };

  // Sets script int 25 from `general_int`; a difficulty with bit 0 of its flags sets the seven
  // low fixed flags.
  explicit combined_flags_t(const info::difficultyinf_t* difficulty);

  // values[0] = OR of values[1..4] and of every added entry's flags.
  void update();

  std::unique_ptr<std::array<std::uint32_t, 5>> values;
  std::vector<added_t> added;
  bool general_flag = false;
  std::unique_ptr<state_t> alert;
  std::unique_ptr<state_t> anacoustic;
  std::unique_ptr<std::int32_t> loss;
  std::unique_ptr<float> dkfh;
  std::unique_ptr<stw_t> stw;
  std::int32_t general_int = 0;
  std::int32_t vision_floor = 0;
  // The player's map-knowledge counter; the map loss sets it back to 0. Not saved.
  std::int32_t map_knowledge = 0;
};

}  // namespace velkor::battle
