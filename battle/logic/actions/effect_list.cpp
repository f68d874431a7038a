/*
 * Turns one skill use into the ordered list of actions that will carry it out. The effect records
 * are gathered and sorted first, then each is offered to the action factory, and the attack
 * records among those that got an action set the flags of the list. Those flags, the passives of
 * user and targets and the user's side byte then decide which built-in actions follow. Built-in
 * actions have no table entry, so their records are made here and kept for the program's run. Both
 * the record order and the append order matter, since the actions land in use.actions in that
 * sequence.
 */
#include "battle/logic/actions/effect_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <utility>

#include "battle/logic/actions/action_factory.h"
#include "battle/logic/summons/capture_actions.h"
#include "battle/logic/conditions/condition_actions.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kEffectRecordBit = 0x00800000;
constexpr std::uint32_t kInvalidCoordinateBits = 0x80000000u;
constexpr std::uint32_t kQuietNanBits = 0x7fc00000u;

bool runs_first(const info::skillinf_t& record) { return (record.flags_85 & 0x20) != 0; }
// The first parameter word packs several byte fields; this is its lowest byte and byte_33 the next
// one. A word of 0x1002 gives 0x02 here and 0x10 there.
std::uint8_t byte_32(const info::skillinf_t& record) { return static_cast<std::uint8_t>(record.params[0]); }
std::uint8_t byte_33(const info::skillinf_t& record) {
  return static_cast<std::uint8_t>(record.params[0] >> 8);
}

// A unit whose information byte 72 has bit 6, using a standard-attack record (byte 84 bit 7)
// of its own: neither thrown nor a trap's.
bool is_special_user(const use_t& use, const info::skillinf_t& base, const info::skillinf_t* header) {
  const unit::unit_t* user = use.user != nullptr ? use.user->unit.get() : nullptr;
  if (user == nullptr || user->info == nullptr || header != nullptr) return false;
  if (use.context != nullptr && use.context->floor_object_record != nullptr) return false;
  const auto* info_bytes = reinterpret_cast<const std::uint8_t*>(user->info);
  return (info_bytes[72] & 0x40) != 0 && (base.flags_84 & 0x80) != 0;
}

// Null entries and entries without a unit count as not holding the passive.
bool any_target_holds(const targets_t& targets, std::int32_t kind) {
  return std::any_of(targets.begin(), targets.end(), [kind](const target_entry_t* entry) {
    return entry != nullptr && entry->unit && entry->unit->has_passive(kind);
  });
}

// Gives every action class built through it the same argument order. The record goes in by
// address, and the built-in ones come from static storage.
template <class Action>
std::unique_ptr<action_t> made(use_t& use, touched_items_t& touched, const info::skillinf_t& record,
                               const info::skillinf_t* header) {
  return std::make_unique<Action>(use.act, use.user, &touched, use.context, &record, header);
}

void append(use_t& use, std::unique_ptr<action_t> action) {
  if (action) use.actions.push_back(std::move(action));
}

}  // namespace

void collect_effect_records(effect_records_t& out, const info::skillinf_t& effective) {
  out.clear();
  // The records that run first, then the others, each group by order and equal orders as the
  // table gives them: each goes in after all that do not come after it, so `out` keeps its room
  // and nothing else is asked of the heap.
  const auto before = [](const info::skillinf_t* a, const info::skillinf_t* b) {
    // False sorts before true, so the negated flag puts the records that run first in front. With
    // A (order 2), B (order 1, runs first) and C (order 1), the sorted list is B, C, A, and with
    // the effective record put in it ends as B, effective, C, A.
    return std::pair{!runs_first(*a), a->order} < std::pair{!runs_first(*b), b->order};
  };
  for (const info::skillinf_t& record : info::equal_range_skillinf(effective.id | kEffectRecordBit))
    out.insert(std::upper_bound(out.begin(), out.end(), &record, before), &record);
  // The search relies on the sorting above, which left all records that run first in one block at
  // the front. The effective record's own byte 85 and order play no part; without effect records
  // it stands alone.
  const auto boundary = std::partition_point(
      out.begin(), out.end(), [](const info::skillinf_t* record) { return runs_first(*record); });
  out.insert(boundary, &effective);
}

void make_builtin_effect_record(info::skillinf_t& record, std::int32_t kind) {
  static_assert(sizeof(info::skillinf_t) == 88);
  std::memset(&record, 0, sizeof record);
  record.effect_kind = kind;
  // Zero would be a real cell and a real factor, so both groups get bit patterns that mean no
  // value. Copying the bits keeps the patterns exact whatever the type of the field.
  for (int i = 1; i < 5; ++i) std::memcpy(&record.params[i], &kInvalidCoordinateBits, 4);
  for (float& factor : record.factors) std::memcpy(&factor, &kQuietNanBits, 4);
  // This is the bit inactive_user_cells asks for, so a built-in record passes that test.
  record.flags_84 = 0x20;
}

const info::skillinf_t& builtin_effect_record(std::int32_t kind) {
  // The four usual kinds are filled once, during the static's initialization, and only read
  // afterwards, so finding them needs no lock.
  static const std::array<info::skillinf_t, 4> common = [] {
    std::array<info::skillinf_t, 4> made{};
    const std::int32_t kinds[4] = {28, 60, 64, 74};
    for (int i = 0; i < 4; ++i) make_builtin_effect_record(made[i], kinds[i]);
    return made;
  }();
  for (const info::skillinf_t& record : common)
    if (record.effect_kind == kind) return record;
  static std::mutex lock;
  static std::map<std::int32_t, info::skillinf_t> others;
  const std::lock_guard<std::mutex> guard(lock);
  // The lock covers both the lookup and the filling, so no other caller can see a half-made
  // record. The reference stays good after the lock is released, because a std::map never moves
  // its elements and nothing is erased here.
  auto [found, inserted] = others.try_emplace(kind);
  if (inserted) make_builtin_effect_record(found->second, kind);
  return found->second;
}

std::unique_ptr<action_t> make_inflict(use_t& use, touched_items_t& touched, const info::skillinf_t& record,
                                       const info::skillinf_t* header) {
  return make_inflict_action(use.act, use.user, &touched, use.context, &record, header);
}

std::unique_ptr<action_t> make_bad_condition(use_t& use, touched_items_t& touched,
                                             const info::skillinf_t& record, const info::skillinf_t* header) {
  return made<bad_condition_t>(use, touched, record, header);
}

std::unique_ptr<action_t> make_hug_condition(use_t& use, touched_items_t& touched,
                                             const info::skillinf_t& record, const info::skillinf_t* header) {
  return made<hug_condition_t>(use, touched, record, header);
}

std::unique_ptr<action_t> make_auto_capture(use_t& use, touched_items_t& touched,
                                            const info::skillinf_t& record, const info::skillinf_t* header,
                                            bool user_attacks) {
  return std::make_unique<auto_capture_t>(use.act, use.user, &touched, use.context, &record, header,
                                          user_attacks);
}

effect_list_t make_use_actions(use_t& use, touched_items_t& touched, const info::skillinf_t& effective,
                               const info::skillinf_t& base, const info::skillinf_t* header) {
  effect_list_t list;
  make_use_actions_into(list, use, touched, effective, base, header);
  return list;
}

void make_use_actions_into(effect_list_t& list, use_t& use, touched_items_t& touched,
                           const info::skillinf_t& effective, const info::skillinf_t& base,
                           const info::skillinf_t* header) {
  // The caller may hand in a list from an earlier use, so its flags are cleared;
  // collect_effect_records clears the records.
  list.attacks = false;
  list.weapon_flick = false;
  list.companions_first = false;
  collect_effect_records(list.records, effective);
  // A special user's attack is tested on another bit of byte 32: a value of 0x01 sets the weapon
  // flick for an ordinary user but not for a special one.
  const std::uint8_t flick_bit = is_special_user(use, base, header) ? 0x02 : 0x01;
  for (const info::skillinf_t* record : list.records) {
    std::unique_ptr<action_t> action = make_action(*record, use, touched, header);
    // A record whose kind gets no action is passed over completely, so even an attack record would
    // leave the three flags alone.
    if (!action) continue;
    use.actions.push_back(std::move(action));
    if (record->effect_kind != 2) continue;
    list.attacks = true;
    if ((byte_32(*record) & flick_bit) != 0) list.weapon_flick = true;
    if ((byte_33(*record) & 0x10) != 0) list.companions_first = true;
  }

  const unit::unit_t* user = use.user != nullptr ? use.user->unit.get() : nullptr;
  if (list.weapon_flick) append(use, make_inflict(use, touched, builtin_effect_record(28), header));
  // One holder is enough, user or target, and the action is added once however many hold the
  // passive.
  if ((user != nullptr && user->has_passive(114)) || any_target_holds(use.targets, 114))
    append(use, make_bad_condition(use, touched, builtin_effect_record(60), header));
  if (user != nullptr && user->has_passive(120))
    append(use, make_hug_condition(use, touched, builtin_effect_record(64), header));
  // A use with a header record never gets this action. The last argument needs both an attack
  // action from the loop above and a user with type bit 0.
  if (user != nullptr && side_byte_a(*user) != 0 && header == nullptr) {
    const bool user_attacks = list.attacks && (user->type & 0x01) != 0;
    append(use, make_auto_capture(use, touched, builtin_effect_record(74), header, user_attacks));
  }
}

void sort_companions_first(targets_t& targets) {
  std::stable_partition(targets.begin(), targets.end(), [](const target_entry_t* entry) {
    return entry != nullptr && entry->unit && (entry->unit->type & 0x02) != 0;
  });
}

}  // namespace velkor::battle::logic
