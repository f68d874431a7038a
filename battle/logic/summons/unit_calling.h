#pragma once
// Actions that call new computer-controlled units onto the floor: units of the floor around the
// target (kind 13), delivered units on rings around the party (kind 41), helpers around an enemy
// in need (kind 73) and guards until enough enemies live (kind 77); the presentation of the
// called units, and the tests by which an enemy decides to use them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/actions/action.h"

namespace velkor::battle::logic {

struct pending_view_changes_t;
class ai_t;

using called_units_t = std::vector<std::shared_ptr<unit::unit_t>>;

// The living units of the unit map (raw HP 1 or more, not special) of the enemy side (bit 0
// of the second flag byte).
std::int32_t count_enemy_units(system_t& system);

// The player's sight of a unit that arrived, recorded in the batch; the sight code installs
// it, and until then an arrival changes nothing in view.
using arrival_sight_t = std::function<void(pending_view_changes_t&, unit::unit_t& player,
                                           std::uint32_t* sight, unit::unit_t& unit)>;
arrival_sight_t& update_sight_for_unit();

class base_call_t : public action_t {
 public:
  using action_t::action_t;

  // Shows the called units with the timing and flags given (timing 4 for a unit whose arrival
  // hid an object in the player's view), activates NPCs unless `keep_ai_state`, marks them
  // called and lists them as new; false only for an empty list.
  bool present_called_units(const called_units_t& units, bool keep_ai_state, std::int32_t timing,
                            std::uint8_t actor_flag, const std::shared_ptr<void>& hold);

 protected:
  // Hit at level 2 or more, the target living and not special.
  static bool may_call(const act::subject_t& subject, const target_entry_t& target);
  // The user's AI when the user is an NPC; otherwise null after one log line naming the action.
  ai_t* npc_ai_or_log(const char* action) const;
  // present_called_units with text 89 when something came.
  void finish(const called_units_t& units, bool keep_ai_state, std::int32_t timing,
              const std::shared_ptr<void>& hold);
};

class call_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class e_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  // 0 usable, 2 refused while more enemies live than the record's limit.
  static std::int32_t ai_check(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record,
                               std::int32_t mode);
  // round-half-even(level x factor) in 1..99, the floor level added to a base of 0 or below.
  static std::int32_t delivered_level(std::int32_t base, float factor, std::int32_t floor_level);

 private:
  std::vector<const info::unitinf_t*> delivery_list(unit::unit_t& user, std::int32_t wanted);
};

class y_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  static std::int32_t ai_check(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record,
                               std::int32_t mode);
  static bool wants_help(unit::unit_t& user, const info::skillinf_t& record);
  // The user's level less the difficulty's reduction for its kind and the floor level, and
  // configuration 118 for its special forms; at least 1.
  static std::int32_t called_level(system_t& system, const unit::unit_t& user);
};

class z_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  static std::int32_t ai_check(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record,
                               std::int32_t mode);
  static bool wants_help(unit::unit_t& user, const info::skillinf_t& record);
};

}  // namespace velkor::battle::logic
