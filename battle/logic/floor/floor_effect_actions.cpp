/*
 * Raises, extends and lowers states that hold for the whole floor, kept as optional entries on the
 * battle system where a null pointer means the state is off. Each effect checks its trap condition
 * and the world first, then changes the entry, and last queues the display and log line if there
 * is an act order. The alert and anacoustic effects share one routine each for raising and
 * lowering, with a traits object choosing the entry, messages and display. The return value tells
 * whether the effect took place.
 */
#include "battle/logic/floor/floor_effect_actions.h"

#include <algorithm>
#include <memory>

#include "battle/act/orders/overlays/floor_effect_suborders.h"
#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/orders/effect_walks.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/orders/show_log.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {
namespace {

// A record whose message field holds this value leaves the wording to the traits.
constexpr std::int32_t kTraitsMessage = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kLossExtended = 195;
constexpr std::int32_t kLossStarted = 196;
constexpr std::int32_t kWorldExtended = 239;
constexpr std::int32_t kWorldStarted = 240;
// The third stage value of the field record holds the scale as a float.
constexpr std::size_t kTerrainScaleOffset = 36;

// A running state lasts the longer of its turns and the duration, a new one the duration; true
// when it was running.
template <class Record, class Turns>
bool extend_or_start(std::unique_ptr<Record>& entry, std::int32_t duration, Turns turns_of) {
  if (entry) {
    std::int32_t& turns = turns_of(*entry);
    // Durations never add up or shorten: 5 turns left and a duration of 8 give 8, while 12 left
    // and 8 stay at 12.
    turns = std::max(turns, duration);
    return true;
  }
  entry = std::make_unique<Record>();
  turns_of(*entry) = duration;
  return false;
}

std::int32_t duration_of(const info::skillinf_t* record) { return int_at(record, 32); }

// The line with the user's name in its unit tag.
log_text_t named_line(std::int32_t message, const target_entry_t* user) {
  bt_message_t text = get_bt_message(message, 0);
  // Without a user unit the line is still built, only its name is not filled in.
  if (user != nullptr && user->unit) unit::fill_unit_name(text, *user->unit);
  return message_line(text);
}

// The scale factor of the loaded floor's terrain record, when it has one.
bool terrain_scale(const system_t& system, float& scale) {
  // The scale is written only on success, so a caller must test the answer or preset a value.
  if (!system.stratum || !system.stratum->structure || !system.floor_state ||
      system.floor_state->floor == nullptr)
    return false;
  const terrain_t terrain = system_t::get_terrain(*system.floor_state->floor);
  if (!terrain.valid) return false;
  scale = float_at(&terrain.field, kTerrainScaleOffset);
  return true;
}

}  // namespace

bool global_bad_t::stopped_by_trap_guard() const { return context != nullptr && context->is_disarmed_trap(); }

bool is_trap_use(const use_context_t* context) {
  return context != nullptr && context->floor_object_record != nullptr;
}

void mark_player_trap_use(act::action_t* act, const target_entry_t* user, const use_context_t* context,
                          std::int32_t code) {
  // All conditions must hold, the last being bit 0 of the user's type; otherwise the codes stay
  // untouched.
  if (is_trap_use(context) && act != nullptr && user != nullptr && user->unit &&
      (user->unit->type & 0x01) != 0)
    act->user.codes.push_back(code);
}

void global_bad_t::mark_trap_use_by_player() { mark_player_trap_use(act, user, context, kTrapUseCode); }

bool alert_like_t::before_compute(const targets_t&) {
  if (stopped_by_trap_guard() || world == nullptr) return false;
  std::int32_t message = int_at(record, 40);
  const bool own_message = message != kTraitsMessage;
  // This is a reference to the world's own pointer, so assigning to it below is what raises the
  // state.
  std::unique_ptr<raised_effect_t>& entry = traits->entry(*world);
  if (!entry) {
    entry = std::make_unique<raised_effect_t>(
        raised_effect_t{duration_of(record), float_at(record, 52), int_at(record, 36)});
    if (!own_message) message = traits->raised_message();
  } else {
    // Only the turns keep the larger value; level and extra come from the latest use even when
    // weaker. With 10 turns at level 3, a use of 6 turns at level 1 leaves 10 turns at level 1.
    entry->value = std::max(entry->value, duration_of(record));
    entry->level = float_at(record, 52);
    entry->extra = int_at(record, 36);
    if (!own_message) message = traits->raised_again_message();
  }
  if (act != nullptr) {
    traits->queue_display(act->log_suborders, true);
    log_text_t line = message_line(get_bt_message(message, 0));
    // A message with empty text adds no log line, though the display has already been queued.
    if (!line->empty()) append_show_log_move(*act, std::move(line));
  }
  mark_trap_use_by_player();
  return true;
}

bool anacoustic_t::before_compute(const targets_t& targets) {
  // The base routine runs first so that the refresh works on the new state; its answer is kept
  // because the refresh must follow even a refused raise.
  const bool raised = alert_like_t::before_compute(targets);
  if (world != nullptr && act != nullptr) refresh_condition_suborders(*world, *act);
  return raised;
}

bool dealert_like_t::before_compute(const targets_t&) {
  if (world == nullptr) return false;
  std::unique_ptr<raised_effect_t>& entry = traits->entry(*world);
  // Lowering a state that is not running answers false and queues no display.
  if (!entry) return false;
  entry.reset();
  if (act != nullptr) traits->queue_display(act->log_suborders, false);
  return true;
}

bool deanacoustic_t::before_compute(const targets_t& targets) {
  // As with raising, the refresh comes after the change and also runs when there was nothing to
  // lower.
  const bool lowered = dealert_like_t::before_compute(targets);
  if (world != nullptr && act != nullptr) refresh_condition_suborders(*world, *act);
  return lowered;
}

bool loss_t::before_compute(const targets_t&) {
  if (stopped_by_trap_guard() || world == nullptr) return false;
  // The loss entry is itself the turn count, so the accessor hands back the same integer.
  const bool ran = extend_or_start(world->conditions.loss, duration_of(record),
                                   [](std::int32_t& turns) -> std::int32_t& { return turns; });
  if (act != nullptr) {
    act->log_suborders.push_back(std::make_shared<act::show_loss_so>(true));
    append_show_log(*act, named_line(ran ? kLossExtended : kLossStarted, user));
  }
  mark_trap_use_by_player();
  return true;
}

float displayed_darkness(float level, float scale) {
  // The formula works out to level times scale: level 0.75 at scale 0.8 has half 0.4 and gives
  // 0.25 * 2 * 0.4 + 0.4 = 0.6. Scale 1 returns the level without rounding, and scale 0 leaves
  // through the second test with 0.
  if (scale == 1.0f) return level;
  const float half = scale * 0.5f;
  if (half == scale) return half;
  return (level - 0.5f) * 2.0f * (scale - half) + half;
}

bool dark_kfh_t::before_compute(const targets_t&) {
  if (is_trap_use(context) || world == nullptr) return false;
  const float level = float_at(record, 52);
  // The world keeps the unscaled level, replacing any earlier one; the terrain scale affects only
  // the value handed to the display.
  world->conditions.dkfh = std::make_unique<float>(level);
  float scale = 1.0f;
  const float shown = terrain_scale(*world, scale) ? displayed_darkness(level, scale) : level;
  if (act != nullptr) act->log_suborders.push_back(std::make_shared<act::show_dark_so>(shown, 1));
  return true;
}

bool the_world_t::before_compute(const targets_t&) {
  // Any trap use is refused here, not just a disarmed one, so no trap code has to be marked at the
  // end.
  if (is_trap_use(context) || world == nullptr) return false;
  const bool ran = extend_or_start(world->conditions.stw, duration_of(record),
                                   [](combined_flags_t::stw_t& stw) -> std::int32_t& { return stw.value; });
  if (act != nullptr) {
    act->log_suborders.push_back(std::make_shared<act::the_world_so>(world));
    append_show_log(*act, named_line(ran ? kWorldExtended : kWorldStarted, user));
  }
  return true;
}

}  // namespace velkor::battle::logic
