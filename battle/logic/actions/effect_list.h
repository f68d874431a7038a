#pragma once
// The action list of one use: the skill's effect records in their running order, one action
// each, then the actions the execution adds by itself (weapon flick, bad condition, hug
// condition, auto capture), and the target order some attacks ask for.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

using effect_records_t = std::vector<const info::skillinf_t*>;

// The effective record's effect records (its id with bit 23 set) in file order, those with
// byte 85 bit 5 first, and the effective record itself between the two groups.
void collect_effect_records(effect_records_t& out, const info::skillinf_t& effective);

// A built-in record: every field 0 but the kind, four invalid coordinates at offsets 36 to 48,
// four quiet NaNs at 52 to 67 and byte 84 = 0x20.
void make_builtin_effect_record(info::skillinf_t& record, std::int32_t kind);
// The built-in record of kind 28, 60, 64 or 74, made once for the program's run; any other kind
// gets a record of its own, made once as well.
const info::skillinf_t& builtin_effect_record(std::int32_t kind);

// The built-in actions' makers; each may answer null.
std::unique_ptr<action_t> make_inflict(use_t& use, touched_items_t& touched, const info::skillinf_t& record,
                                       const info::skillinf_t* header);
std::unique_ptr<action_t> make_bad_condition(use_t& use, touched_items_t& touched,
                                             const info::skillinf_t& record, const info::skillinf_t* header);
std::unique_ptr<action_t> make_hug_condition(use_t& use, touched_items_t& touched,
                                             const info::skillinf_t& record, const info::skillinf_t* header);
// The join flag: the use attacks and its user is the player.
std::unique_ptr<action_t> make_auto_capture(use_t& use, touched_items_t& touched,
                                            const info::skillinf_t& record, const info::skillinf_t* header,
                                            bool user_attacks);

// What making the action list found out.
struct effect_list_t {
  effect_records_t records;
  bool attacks = false;
  bool weapon_flick = false;
  // An attack record with byte 33 bit 4: companions go first among the targets.
  bool companions_first = false;
};

// Appends to `use.actions` one action per effect record (null answers add nothing), then the
// built-in actions in their order. `use.targets` must hold the target snapshots already: a
// target's passive 114 adds the bad-condition action.
effect_list_t make_use_actions(use_t& use, touched_items_t& touched, const info::skillinf_t& effective,
                               const info::skillinf_t& base, const info::skillinf_t* header);
// The same into `list`, whose records keep their room.
void make_use_actions_into(effect_list_t& list, use_t& use, touched_items_t& touched,
                           const info::skillinf_t& effective, const info::skillinf_t& base,
                           const info::skillinf_t* header);

// Stable: the snapshots of units with type bit 1 first, each group in its order.
void sort_companions_first(targets_t& targets);

}  // namespace velkor::battle::logic
