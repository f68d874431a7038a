#pragma once
// Effects that change the whole floor rather than one target: the alert and the anacoustic state
// raised (31, 81) and lowered (52, 82), the loss state (56), the darkness (72) and the stopped
// time (76). Each acts once per use, before any target is handled.
#include <cstdint>

#include "battle/logic/actions/action.h"
#include "battle/logic/floor/floor_effect_state.h"

namespace velkor::battle::logic {

// The code on the user snapshot that tells the presentation of a trap's use by the player.
inline constexpr std::int32_t kTrapUseCode = 13;

// The use is a floor trap's effect.
bool is_trap_use(const use_context_t* context);
// A floor trap's use by the player appends the code to the act order's user snapshot.
void mark_player_trap_use(act::action_t* act, const target_entry_t* user, const use_context_t* context,
                          std::int32_t code);

class global_bad_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;

 protected:
  // A floor trap's use whose evaluate flag is clear does nothing.
  bool stopped_by_trap_guard() const;
  // A trap's use by the player tells the presentation so (code 13 on the user snapshot).
  void mark_trap_use_by_player();
};

class alert_like_t : public global_bad_t {
 public:
  alert_like_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
               const info::skillinf_t* record, const info::skillinf_t* lead,
               const alert_like_traits_t& traits)
      : global_bad_t(act, user, touched, context, record, lead), traits(&traits) {}
  bool before_compute(const targets_t& targets) override;

  const alert_like_traits_t* traits;
};

class dealert_like_t : public action_t, public has_global_before_compute_t {
 public:
  dealert_like_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
                 const info::skillinf_t* record, const info::skillinf_t* lead,
                 const alert_like_traits_t& traits)
      : action_t(act, user, touched, context, record, lead), traits(&traits) {}
  bool before_compute(const targets_t& targets) override;

  const alert_like_traits_t* traits;
};

class alert_t : public alert_like_t {
 public:
  alert_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
          const info::skillinf_t* record, const info::skillinf_t* lead)
      : alert_like_t(act, user, touched, context, record, lead, alert_traits()) {}
};

// Silence changes which conditions the units' passives grant: every unit is refreshed, even
// when a trap's guard stopped the raise.
class anacoustic_t : public alert_like_t {
 public:
  anacoustic_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
               const info::skillinf_t* record, const info::skillinf_t* lead)
      : alert_like_t(act, user, touched, context, record, lead, anacoustic_traits()) {}
  bool before_compute(const targets_t& targets) override;
};

class dealert_t : public dealert_like_t {
 public:
  dealert_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
            const info::skillinf_t* record, const info::skillinf_t* lead)
      : dealert_like_t(act, user, touched, context, record, lead, alert_traits()) {}
};

class deanacoustic_t : public dealert_like_t {
 public:
  deanacoustic_t(act::action_t* act, target_entry_t* user, touched_items_t* touched, use_context_t* context,
                 const info::skillinf_t* record, const info::skillinf_t* lead)
      : dealert_like_t(act, user, touched, context, record, lead, anacoustic_traits()) {}
  bool before_compute(const targets_t& targets) override;
};

class loss_t : public global_bad_t {
 public:
  using global_bad_t::global_bad_t;
  bool before_compute(const targets_t& targets) override;
};

class dark_kfh_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

class the_world_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

// The darkness level as a floor of terrain scale factor `scale` shows it (single precision).
float displayed_darkness(float level, float scale);

}  // namespace velkor::battle::logic
