/*
 * Runs four small effects and keeps the list of names that one of them borrows. The apply methods
 * work on one target at a time: one drops the target to one HP, one moves HP to the user and adds
 * up the gains until after_compute reports them, and one marks the user for a further step. The
 * message effect runs before the targets are computed and fills its text from a list shared by the
 * whole program. Names enter that list through insert_pending_tag_fill and leave when a line uses
 * them, when a later line finds them too old, or when the list is cleared.
 */
#include "battle/logic/damage/sacrifice_actions.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/damage/hp_lines.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/actions/value_kinds.h"
#include "battle/unit/properties.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"
#include "platform/clock/elapsed_time.h"

namespace velkor::battle::logic {
namespace {

// The next double above 1: shown as 1, yet a living unit's HP.
constexpr double kOneHp = 1.0000000000000002;
// Source value that makes absorb_t scale the target's damage_total instead of a figure from
// value_of.
constexpr std::int32_t kDamageTaken = static_cast<std::int32_t>(0x80000000u);
constexpr double kFillLifetime = 30.0;

bool sacrifice_inert(const unit::unit_t& unit) { return (unit::info_byte(unit.info, 70) & 0x02) != 0; }

// Built on first use and shared by every message_t. The multimap sorts by time and keeps entries
// of equal time in insertion order, so the oldest name is tried first.
std::multimap<double, pending_tag_fill_t>& pending_fills() {
  static std::multimap<double, pending_tag_fill_t> fills;
  return fills;
}

// The unsigned cast makes the shift bring in zeros: 0x20000005 gives 0x20, and an id with its top
// bit set still gives a value from 0x80 to 0xff, not a negative one.
std::int32_t top_byte(std::int32_t id) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) >> 24);
}

// The moment is a template argument, so a number read from a record at run time has to pass
// through the switch in append_at_moment.
template <int Moment>
void append_at(act::action_t& action, log_text_t&& text) {
  append_show_log_move<Moment>(action, std::move(text));
}

// Moments 0 to 8 by their number; any other number shows at moment 5.
void append_at_moment(act::action_t& action, std::int32_t moment, log_text_t&& text) {
  switch (moment) {
    case 0: return append_at<0>(action, std::move(text));
    case 1: return append_at<1>(action, std::move(text));
    case 2: return append_at<2>(action, std::move(text));
    case 3: return append_at<3>(action, std::move(text));
    case 4: return append_at<4>(action, std::move(text));
    case 6: return append_at<6>(action, std::move(text));
    case 7: return append_at<7>(action, std::move(text));
    case 8: return append_at<8>(action, std::move(text));
    default: return append_at<5>(action, std::move(text));
  }
}

}  // namespace

// Needs a hit level of at least 2 and a living target. The HP is set even without an action; the
// action is needed for the message lines and for code 12.
bool sacrifice_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (subject.hit_level < 2 || !target.unit || target.unit->get_raw_hp() < 1.0 ||
      sacrifice_inert(*target.unit))
    return false;
  unit::unit_t& unit = *target.unit;
  // Read before set_hp, since the recorded change needs the old value.
  const double before = target.capped_hp();
  // From 250 HP the loss is just under 249. From exactly 1 HP the subtraction gives about
  // -2.2e-16, so the lower bound keeps the loss above zero and the recorded change negative.
  const double loss = std::max(before - kOneHp, std::numeric_limits<double>::min());
  target.set_hp(kOneHp);
  record_hp_change(subject, target, kOneHp, -loss, before);
  if (act != nullptr) {
    bt_message_t text = get_bt_message(17, 0);
    unit::fill_unit_name(text, unit);
    fill_num(text, 1);
    append_show_log_move(*act, message_line(text));
  }
  if (loss > 0.0 && subject.info != nullptr && (unit::info_byte(subject.info, 70) & 0x20) != 0 &&
      act != nullptr && (act->flags & 0x01) != 0 && (byte_at(record, 81) & 0x20) == 0)
    subject.codes.push_back(12);
  // For a unit with type bit 0 the condition value and the game variable change with or without an
  // action; the second message alone depends on it.
  if ((unit.type & 0x01) != 0) {
    if (world != nullptr) world->conditions.general_int = -1;
    data::set_ivalue(25, 1);
    if (act != nullptr) {
      bt_message_t text = get_bt_message(96, 0);
      unit::fill_unit_name(text, unit);
      append_show_log_move(*act, message_line(text));
    }
  }
  return true;
}

bool absorb_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit || user == nullptr || !user->unit || sacrifice_inert(*target.unit)) return false;
  // Bit 0x02 lets the effect work at hit level 1 or below, and bit 0x01 lets it draw on a target
  // under 1.0 raw HP.
  const std::int32_t flags = int_at(record, 32);
  if ((flags & 0x02) == 0 && subject.hit_level <= 1) return false;
  if ((flags & 0x01) == 0 && target.unit->get_raw_hp() < 1.0) return false;
  const std::int32_t source = int_at(record, 36);
  const double rate = float_at(record, 52);
  double amount;
  if (source == kDamageTaken) {
    // Written as a negation so that a NaN total is refused along with zero and negative ones.
    if (!(target.damage_total > 0.0)) return false;
    amount = rate * target.damage_total;
  } else {
    amount = rate * value_of(target, target, source) + float_at(record, 56);
  }
  // Whole points, at least one: a rate of 0.25 on 30 damage gives 7.5 and so 7, while 0.1 on 5
  // gives 0.5 and so 1.
  const double gain = std::max(1.0, std::floor(amount));
  const double before = user->capped_hp();
  user->set_hp(before + gain);
  if (act != nullptr) {
    act::hp_change_t& shown = act->user.hp;
    // Gains from several targets are merged into one shown change that keeps the first starting
    // HP. If 100 before and a change of 7 are already shown, a gain of 5 passes on a change of 12,
    // still from 100.
    const double first = shown.set ? shown.before : before;
    const double sum = (shown.set ? shown.change : 0.0) + gain;
    record_hp_change(act->user, *user, before + gain, sum, first);
  }
  total += gain;
  return true;
}

void absorb_t::after_compute(const targets_t&, std::int32_t) {
  if (total > 0.0 && act != nullptr && act->user.hp.set && user != nullptr && user->unit) {
    bt_message_t text = get_bt_message(16, 0);
    unit::fill_unit_name(text, *user->unit);
    fill_num(text, static_cast<std::int32_t>(total));
    append_show_log_move(*act, message_line(text));
  }
  // Reset even when no line was written, or the next use would report this one's gains too.
  total = 0.0;
}

// The theft or money message must already be on the target, so the step that sets it has to run
// earlier. The answer is true whether or not the user is marked.
bool req_step_t::apply(act::subject_t&, target_entry_t& target) {
  if ((target.theft_message != 0 || target.money_message != 0) && world != nullptr && user != nullptr &&
      !world->next_living_in_queue())
    user->result_mark = 1;
  return true;
}

// A message number of 0 returns before the list is touched, so old names are not swept out by such
// a record.
bool message_t::before_compute(const targets_t&) {
  const std::int32_t message = int_at(record, 32);
  if (message == 0) return true;
  bt_message_t text = get_bt_message(message, 0);
  const unit::unit_t* unit = user != nullptr ? user->unit.get() : nullptr;
  const std::int32_t race = unit != nullptr ? unit->get_race() : 0;
  const std::int32_t user_serial = unit != nullptr ? unit->serial : 0;
  // Without a context the id is 0, whose top byte lies outside 2 to 8, so no item name can match
  // it.
  const std::int32_t item_id = context != nullptr ? context->item_id : 0;
  const std::int32_t skill_id = int_at(record, 0);
  // At time 100 the cutoff is 70: a name registered at 70 is dropped, one from 70.5 can still be
  // used.
  const double cutoff = GetElapsedTime() - kFillLifetime;
  auto& fills = pending_fills();
  // The loop header has no increment because erase already returns the next entry; stepping again
  // would skip one.
  for (auto entry = fills.begin(); entry != fills.end();) {
    const pending_tag_fill_t& fill = entry->second;
    const std::int32_t owner_kind = top_byte(fill.owner);
    const bool owner = unit != nullptr && ((owner_kind == 0x00 && fill.owner == race) ||
                                           (owner_kind == 0x20 && fill.owner == user_serial));
    const std::int32_t subject_kind = top_byte(fill.subject);
    const bool subject = (subject_kind >= 2 && subject_kind <= 8 && fill.subject == item_id) ||
                         (subject_kind == 0x10 && fill.subject == skill_id);
    // A name older than the window is stale even for its own line.
    if (fill.time <= cutoff) {
      entry = fills.erase(entry);
    } else if (owner && subject) {
      // The fill refers into the list entry, so it must be used before the erase.
      fill_tag_narrow(text, fill.tag, fill.text, fill.colour.c_str());
      entry = fills.erase(entry);
    } else {
      ++entry;
    }
  }
  if (unit != nullptr) unit::fill_unit_name(text, *unit);
  if (act != nullptr) append_at_moment(*act, int_at(record, 40), message_line(text));
  return true;
}

// The time overwrites whatever the entry carried, so the sort key and the field that message_t
// checks for age agree.
void insert_pending_tag_fill(double time, pending_tag_fill_t entry) {
  entry.time = time;
  pending_fills().emplace(time, std::move(entry));
}

// Counts names past their window too, until a message line sweeps them out.
std::size_t pending_tag_fill_count() { return pending_fills().size(); }

void clear_pending_tag_fills() { pending_fills().clear(); }

// An item without an info record registers nothing. The name can be taken only if the race has top
// byte 0 and the item id one from 2 to 8; otherwise it waits until it is too old.
void register_item_name_fill(const data::item_t& item, std::int32_t item_id, std::int32_t race) {
  if (item.info == nullptr) return;
  pending_tag_fill_t entry;
  entry.owner = race;
  entry.subject = item_id;
  entry.tag = tag_item;
  entry.colour = L"[ffff40]";
  entry.text = data::labelled_item_name(item);
  insert_pending_tag_fill(GetElapsedTime(), std::move(entry));
}

// Empty slots in the unit map are skipped, and a unit left at kOneHp still counts as living.
bool has_living_marked_enemy(const system_t& world) {
  for (const auto& [serial, unit] : world.units)
    if (unit && (side_byte_b(*unit) & 0x02) != 0 && unit->get_raw_hp() >= 1.0) return true;
  return false;
}

}  // namespace velkor::battle::logic
