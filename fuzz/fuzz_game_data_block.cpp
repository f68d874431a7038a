// Loads arbitrary bytes as a saved game-data block, decodes every section it carries and saves
// it again: a damaged save must load as defaults, never crash or allocate without bound, and
// the saved block must load again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/sections/game_data_block.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/streak_rolls.h"
#include "vlib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace game = velkor::data;
  loggingEnabled = 0;
  const std::uint8_t* cursor = data;
  if (!DecodeGameDataBlock(cursor, data + size)) return 0;
  (void)game::ivalues();
  (void)game::fvalues();
  (void)game::svalues();
  (void)game::player_progress();
  (void)game::entered_players();
  (void)game::active_valets();
  (void)game::valet_youriki();
  (void)game::capture_counts_section().get();
  (void)game::youriki_ranks_section().get();
  (void)game::best_experience_section().get();
  (void)game::kill_section().get();
  (void)game::streak_rolls();
  (void)game::latest_result();
  game::set_ivalue(1, 1);
  std::vector<std::uint8_t> saved;
  EncodeGameDataBlock(saved);
  const std::uint8_t* again = saved.data();
  if (!DecodeGameDataBlock(again, saved.data() + saved.size())) std::abort();
  return 0;
}
