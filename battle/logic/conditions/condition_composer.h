#pragma once
// The battle-log composer: everything that follows from the difference between a unit's
// condition ids before and after a change. It changes the unit itself (form, HP, level, hug)
// and reports each consequence through nine hooks; what a hook shows is the hook set's business.
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::info {
struct unitinf_t;
}
namespace velkor::battle::unit {
class unit_t;
class enemy_unit_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::logic {

// When a log line shows inside an action: -4 to 4 the timing moments 0 to 8, 5 never, 0 the
// caller's default; any other value the ordinary moment.
using CL_TIMING = std::int32_t;

using condition_ids_t = std::vector<std::int32_t>;
using worded_set_t = std::set<std::int32_t>;

inline constexpr std::int32_t kHugConditionId = 0x24000007;
inline constexpr std::int32_t kFormMarkerA = 0x24800001;
inline constexpr std::int32_t kFormMarkerB = 0x24800002;
inline constexpr std::int32_t kSizeMarker = 0x24800003;

struct change_hooks_t {
  std::function<void(const log_text_t& text, CL_TIMING timing, bool paired)> log;
  std::function<void(std::int32_t shape, float form_scale, float size_scale, bool special_form, bool quiet,
                     std::int32_t marker, const act::footer_value_t& footer)>
      actor;
  std::function<void(bool now_present)> sight;
  std::function<void(unit::unit_t& partner, bool released)> hug;
  std::function<void(bool on)> aura;
  // True when the unit was released: the form, sight and level steps are then skipped.
  std::function<bool()> release;
  std::function<void(std::int32_t level_result_kind, const log_text_t& text)> level;
  // -1: no face.
  std::function<void(std::int32_t face)> face;
  std::function<void(std::int32_t effect, bool on)> passive;

  bool complete() const {
    return log && actor && sight && hug && aura && release && level && face && passive;
  }
};

// Before and after are sorted ascending (duplicates allowed); the worded ids get no end line.
// With a hook unset nothing is changed and the fault is logged once.
void compose_change_log(unit::unit_t& unit, const condition_ids_t& before, const condition_ids_t& after,
                        const worded_set_t& worded, std::int32_t hug_variant, const change_hooks_t& hooks);

struct condition_end_text_t {
  log_text_t text;  // null: the condition has no end line
  CL_TIMING timing = 0;
  bool paired = false;
};
condition_end_text_t condition_end_text(const unit::unit_t& unit, std::int32_t condition_id,
                                        std::int32_t hug_variant);

struct actor_form_t {
  float size_scale = 1.0f;
  float form_scale = 1.0f;
  std::int32_t shape = 0;
};
actor_form_t get_actor_form(const unit::unit_t& unit, bool size_condition, bool disguise);

struct disguise_form_t {
  log_text_t name;
  std::int32_t marker = 0;
  const info::unitinf_t* record = nullptr;
};
// Makes the enemy's spawn pick on first use.
disguise_form_t get_disguise_form(unit::enemy_unit_t& enemy);

struct condition_display_t {
  std::vector<std::pair<std::int32_t, bool>> passives;
  std::int32_t face = -1;
};
condition_display_t get_condition_display(const unit::unit_t& unit, const condition_ids_t& before,
                                          const condition_ids_t& after);

}  // namespace velkor::battle::logic
