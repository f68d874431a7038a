/*
 * Passes the player's and the valets' figures to the drawers that display them, in most cases
 * redoing a picture only when the figure differs from the last one. The player's HP, MP and TP
 * drawers are tested for presence, the DP drawer is locked from a weak pointer, and valet drawers
 * are looked up on each call, by serial or by valet key.
 */
#include "interface/hud/cockpit.h"
#include "interface/hud/dp_drawer.h"
#include "interface/hud/gauge_rules.h"
#include "interface/hud/mp_drawer.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/tp_drawer.h"
#include "interface/hud/vl_drawer.h"

namespace velkor::Interface {
namespace {

void show_valet_level_on(vl_drawer_t* drawer, std::int32_t level) {
  // A null drawer is the normal result of a failed lookup.
  if (drawer == nullptr || drawer->level == level) return;
  drawer->level = level;
  drawer->set_level(false);
}

}  // namespace

// The player's drawers: a missing drawer makes each request do nothing.
void cockpit_t::show_pc_hp(double hp, double max_hp, bool immediate) {
  if (pc_drawer && pc_drawer->set_value(hp, max_hp, immediate)) pc_drawer->refresh();
}
void cockpit_t::show_pc_level(std::int32_t level) {
  if (!pc_drawer || pc_drawer->level == level) return;
  // set_level takes no value, so the field must hold the new level before the call.
  pc_drawer->level = level;
  pc_drawer->set_level();
}
void cockpit_t::show_pc_face(std::int32_t unit) {
  if (!pc_drawer || pc_drawer->unit_id == unit) return;
  pc_drawer->unit_id = unit;
  pc_drawer->set_face();
}
// The number is set every time; the pips are rebuilt only when a value changed.
void cockpit_t::show_mp(std::int32_t mp, std::int32_t max_mp, bool immediate) {
  if (!mp_drawer) return;
  const shown_gauge_t shown = clamp_mp(mp, max_mp);
  // Compared after clamping and before the fields are overwritten, so two different requests that
  // clamp to the same pair rebuild nothing.
  const bool changed = shown.value != mp_drawer->current || shown.maximum != mp_drawer->maximum;
  mp_drawer->current = shown.value;
  mp_drawer->maximum = shown.maximum;
  mp_drawer->mp.set(shown.value, immediate);
  if (changed) mp_drawer->show();
}
void cockpit_t::flash_mp(std::int32_t pip) {
  if (mp_drawer) mp_drawer->mp_flash(pip, *core);
}
void cockpit_t::show_tp(std::int32_t tp, std::int32_t max_tp) {
  if (!tp_drawer) return;
  const std::int32_t shown = clamp_tp(tp, max_tp);
  // Read before set replaces it. The targets are compared, not the number on its way there.
  const std::int32_t before = tp_drawer->tp.target;
  tp_drawer->tp.set(shown, false);
  if (shown != before) tp_drawer->show();
}
void cockpit_t::show_dp(std::int32_t dp, bool immediate) {
  // Remembered unclamped even without a drawer; dp_drawer_t::set_dp does its own clamping.
  dp_value = dp;
  if (const std::shared_ptr<dp_drawer_t> drawer = dp_drawer.lock()) drawer->set_dp(dp_value, immediate);
}

void cockpit_t::show_valet_hp_by_serial(std::int32_t serial, double hp, double max_hp) {
  const std::shared_ptr<vl_drawer_t> drawer = find_valet_by_serial(serial);
  if (drawer && drawer->set_value(hp, max_hp, false)) drawer->refresh(false);
}
void cockpit_t::show_valet_level(std::int32_t serial, std::int32_t level) {
  // The temporary shared pointer lives until the end of the statement, which keeps the raw pointer
  // valid throughout the call.
  show_valet_level_on(find_valet_by_serial(serial).get(), level);
}
void cockpit_t::show_valet_level_by_key(std::int32_t valet, std::int32_t level) {
  show_valet_level_on(find_valet(valet).get(), level);
}

}  // namespace velkor::Interface
