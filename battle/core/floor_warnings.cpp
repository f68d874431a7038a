// The turn-limit stages of a floor: each stage's threshold of floor turns comes from the battle
// configuration, and the due stage fires its log line and presentation once.
#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/core/floor_change.h"
#include "battle/core/event_serial.h"
#include "battle/core/system.h"

namespace velkor::battle {

namespace {

// The largest signed 32-bit value, so it survives being stored in the signed next_warning_turns.
constexpr std::uint32_t kNoWarning = 0x7FFFFFFF;

std::uint32_t stage_threshold(std::int32_t stage) {
  // Each stage takes three configuration entries: stage 0 reads 54 and stage 2 reads 60. Missing
  // or negative limits become 0.
  const std::int32_t turns = get_config_int(54 + 3 * stage, 0);
  return turns > 0 ? static_cast<std::uint32_t>(turns) : 0u;
}

}  // namespace

void system_t::check_floor_warnings(bool silent) {
  controller_state.seen_player_turns = turn.player_turns;
  if (floor_state && floor_kind(floor_state->mode_word) == 2) return;
  const std::int32_t stages = get_config_int(53, 0);
  const std::uint32_t elapsed = turn.player_turns - turn.turn_base;
  const auto next = static_cast<std::uint32_t>(next_warning_turns);
  // Zero means that the next stage has not been worked out; any other value saves the walk through
  // the stages until it is due.
  if (next != 0) {
    if (next <= elapsed && next < kNoWarning) fire_floor_warning(next_warning_stage, silent, elapsed, stages);
    return;
  }
  next_warning_turns = static_cast<std::int32_t>(kNoWarning);
  next_warning_stage = -1;
  // Goes from the last stage down, so the highest due stage fires first. With limits 100, 200 and
  // 300 at 150 turns, 300 and then 200 are noted as next, and stage 0 fires.
  for (std::int32_t stage = stages - 1; stage >= 0; --stage) {
    const std::uint32_t threshold = stage_threshold(stage);
    // Limits up to the last warned turn are done; a limit of 0 also ends the walk.
    if (threshold <= static_cast<std::uint32_t>(warned_turns)) return;
    if (threshold <= elapsed) {
      fire_floor_warning(stage, silent, elapsed, stages);
      if (!silent) return;
    } else {
      next_warning_turns = static_cast<std::int32_t>(threshold);
      next_warning_stage = stage;
    }
  }
}

void system_t::fire_floor_warning(std::int32_t stage, bool silent, std::uint32_t elapsed, std::int32_t stages) {
  // Makes the next check work out the following stage again, overriding what the walk had noted.
  next_warning_turns = 0;
  warned_turns = static_cast<std::int32_t>(elapsed);
  if (view) {
    if (!silent) {
      const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
      view->log(view->second_driver(), key.low, key.high, to_narrow_text(get_bt_message(179 + stage, 0)));
    }
    view->show_floor_warning(view->second_driver(), stage, silent);
  }
  warning_stage = stage;
  // With 3 stages, stage 2 is the final one.
  warning_final = stages != 0 && stage + 1 >= stages;
}

}  // namespace velkor::battle
