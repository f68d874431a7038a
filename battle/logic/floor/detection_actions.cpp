/*
 * Switches detection on and off, clears floor objects, hides hit units and sets the retreat
 * result, all as skill effects working on the battle system's shared state. Each effect does its
 * floor-wide work in before_compute, taking its mask, turns or message from record fields; only
 * removal adds a step for each target. Detection is kept as timed entries plus one permanent word,
 * and both switches finish by updating the combined flags and queuing the marker. The state
 * changes even when there is no act order, which only receives suborders and log lines.
 */
#include "battle/logic/floor/detection_actions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/change_hooks.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/object.h"
#include "data/party/player_status_record.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/latest_result.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kPermanentTurns = 0x7fffffff;
constexpr std::int32_t kVisionUnchanged = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kMapKnownMessage = 7;
constexpr std::int32_t kKindsKnownMessage = 284;
constexpr std::int32_t kRetreatResult = 1;

std::array<std::uint32_t, 5>& detection_words(combined_flags_t& flags) {
  // The words are created on first use and start at zero, so a floor without detection reads as no
  // bits set.
  if (!flags.values) flags.values = std::make_unique<std::array<std::uint32_t, 5>>();
  return *flags.values;
}

void append_detection_marker(act::action_t* action, combined_flags_t& flags) {
  // The update comes before the null check because the changed bits must count even when nothing
  // is displayed.
  flags.update();
  if (action == nullptr) return;
  append_update_marker(*action, static_cast<std::int32_t>((*flags.values)[0]),
                       data::floor_flag_word(data::dungeon_state()));
}

std::uint32_t bits_at(const info::skillinf_t* record) {
  return static_cast<std::uint32_t>(int_at(record, 32));
}

// Hidden traps show again, the first with its sound.
void reveal_hidden_traps(system_t& world, act::action_t* action) {
  bool first = true;
  for (const cell_index_t::entry_t& entry : world.lowers.entries) {
    auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    // Traps already showing are skipped before the flag changes, so they do not use up the sound:
    // with one visible trap followed by two hidden ones, the first hidden one sounds.
    if (trap == nullptr || !trap->ext) continue;
    trap->ext = false;
    if (action != nullptr)
      append_suborder(*action, std::make_shared<act::ignite_actor_t>(trap->serial, true, first));
    first = false;
  }
}

log_text_t detection_line(std::uint32_t bits) {
  // Bit 0 outranks the rest: 0x09 gives the map line alone. Bits without any kind text give null,
  // and the caller then logs nothing.
  if ((bits & 0x01) != 0) return message_line(get_bt_message(kMapKnownMessage, 0));
  const std::string kinds = detected_kinds_text(bits);
  if (kinds.empty()) return nullptr;
  bt_message_t message = get_bt_message(kKindsKnownMessage, 0);
  fill_tag_narrow(message, tag_str, make_basic_string(kinds.c_str()), nullptr);
  return message_line(message);
}

// Whether the object's kind may go under the mask: traps (4), barriers (5) and the kinds 6 to 11
// each by their bit; kinds 3 and 12 never.
bool clearable_kind(std::int32_t kind, std::uint32_t mask) {
  // A mask of 0x28 (bits 3 and 5) clears traps and kinds 6 to 11 but leaves barriers. Kinds
  // outside 3 to 12 go under any mask, even 0, and that includes the 0 the caller uses for an
  // object without info.
  if (kind == 3 || kind == 12) return false;
  if (kind == 4) return (mask & (1u << 3)) != 0;
  if (kind == 5) return (mask & (1u << 4)) != 0;
  if (kind >= 6 && kind <= 11) return (mask & (1u << 5)) != 0;
  return true;
}

}  // namespace

std::uint32_t& permanent_detection(combined_flags_t& flags) { return detection_words(flags)[2]; }

bool detector_t::before_compute(const targets_t&) {
  if (world == nullptr) return true;
  combined_flags_t& flags = world->conditions;
  const std::uint32_t bits = bits_at(record);
  const std::int32_t turns = int_at(record, 36);
  // Only the maximum turn count is permanent. A record with 20 turns and bits 0x08 adds the entry
  // {20, 0x08} and leaves the permanent word alone.
  if (turns < kPermanentTurns)
    flags.added.push_back({turns, bits});
  else
    permanent_detection(flags) |= bits;
  append_detection_marker(act, flags);
  const std::int32_t mode = int_at(record, 40);
  // The vision value is reset and the user rechecked only on a real change, so repeating the same
  // mode costs nothing.
  if (mode != kVisionUnchanged && mode != flags.vision_floor) {
    flags.vision_floor = mode;
    data::player_status().vision = 0;
    if (user != nullptr && user->unit) queue_unit_recheck(*user->unit);
  }
  if ((bits & (1u << 3)) != 0) reveal_hidden_traps(*world, act);
  if (act == nullptr) return true;
  if (log_text_t line = detection_line(bits)) append_show_log(*act, line);
  return true;
}

bool jamming_t::before_compute(const targets_t&) {
  if (world == nullptr) return true;
  combined_flags_t& flags = world->conditions;
  const std::uint32_t bits = bits_at(record);
  permanent_detection(flags) &= ~bits;
  // Jamming strips bits rather than whole entries: with mask 0x03, {12, 0x0B} keeps its 12 turns
  // as {12, 0x08}, while {5, 0x02} reaches zero and is erased below.
  for (combined_flags_t::added_t& entry : flags.added) entry.flags &= ~bits;
  std::erase_if(flags.added, [](const combined_flags_t::added_t& entry) { return entry.flags == 0; });
  append_detection_marker(act, flags);
  return true;
}

bool remove_t::before_compute(const targets_t&) {
  if (world == nullptr) return true;
  const std::uint32_t mask = bits_at(record);
  const bool on_barrier = user != nullptr && user->stands_on_kind5_trap();
  const grid_rect_t user_area = user != nullptr && user->unit ? user->unit->area : grid_rect_t{0, 0, 0, 0};
  // Empty entries are dropped first, because the loops below dereference each object without a
  // check.
  std::erase_if(world->lowers.entries, [](const cell_index_t::entry_t& entry) { return !entry.object; });
  // Decided on a copy: the barrier test sorts the list it looks in.
  std::vector<std::shared_ptr<unit::lower_t>> objects;
  for (const cell_index_t::entry_t& entry : world->lowers.entries) objects.push_back(entry.object);
  std::vector<std::int32_t> removed;
  for (const std::shared_ptr<unit::lower_t>& object : objects) {
    const std::int32_t kind = object->info != nullptr ? object->info->kind : 0;
    if (!clearable_kind(kind, mask)) continue;
    // From a barrier, only objects whose first corner matches the user's go; from elsewhere,
    // objects standing on a barrier are spared. The zero area of a missing user is never compared,
    // since on_barrier is then false.
    const grid_rect_t area = object->get_area();
    // Standing on a barrier the user is one cell wide.
    const bool goes =
        on_barrier ? area.x0 == user_area.x0 && area.z0 == user_area.z0 : !stands_on_kind5_trap(world, area);
    if (goes) removed.push_back(object->serial);
  }
  // Erasing by serial waits until the choice is complete, so each barrier test still sees the full
  // set of floor objects.
  for (const std::int32_t serial : removed) world->lowers.erase_serial(serial);
  if (!removed.empty()) {
    world->lowers.touch();
    // The revision skips 0 when it wraps, so a change never leaves it at 0.
    if (++world->floor_revision == 0) world->floor_revision = 1;
    if (act != nullptr) {
      auto erase = std::make_shared<act::erase_actors_t>();
      // The list is moved out here, so the erase loop and the emptiness test have to come before
      // it.
      erase->targets = std::move(removed);
      append_suborder(*act, std::move(erase));
    }
  }
  const std::int32_t message = int_at(record, 36);
  if (message != 0 && act != nullptr) append_show_log_move<5>(*act, message_line(get_bt_message(message, 0)));
  return true;
}

bool remove_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || (bits_at(record) & (1u << 1)) == 0 || !target.unit) return false;
  const unit::unit_t& unit = *target.unit;
  // Health below 1 counts as gone, so 0.5 fails here. Units with a non-zero low type byte or with
  // type bit 9 are never hidden.
  if (unit.get_raw_hp() < 1.0 || (unit.type & 0xFF) != 0 || (unit.type & (1 << 9)) != 0) return false;
  subject.result_value = act::subject_t::kTakenOff;
  if (act != nullptr) append_suborder(*act, std::make_shared<act::hide_actor_t>(unit.serial));
  return true;
}

bool retreat_t::before_compute(const targets_t&) {
  data::latest_result_t& result = data::latest_result();
  // Only an undecided result, -1, is replaced; an outcome already set survives the retreat and is
  // not marked as changed.
  if (result.result == -1) {
    result.result = kRetreatResult;
    data::latest_result_section().mark_changed();
  }
  auto token = std::make_shared<int>(0);
  // The world takes its copy before the move below empties the local pointer; both then share one
  // token.
  if (world != nullptr) world->held_tokens.push_back(token);
  if (act != nullptr) append_suborder(*act, std::make_shared<act::discard_object_t<7>>(std::move(token)));
  return true;
}

std::int32_t evaluate_detection(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                                std::int32_t) {
  if (user.owner == nullptr) return 0;
  const std::uint32_t bits = bits_at(&record);
  // Every requested bit must be permanent: 0x03 against a permanent 0x01 gives 0. Timed entries do
  // not count, and a record without bits gives 2.
  return (permanent_detection(user.owner->conditions) & bits) == bits ? 2 : 0;
}

}  // namespace velkor::battle::logic
