#include "interface/hud/cockpit.h"
#include "interface/hud/dp_drawer.h"
#include "interface/hud/pc_drawer.h"
#include "interface/hud/vl_drawer.h"

namespace velkor::Interface {

// The player's drawers: a missing drawer makes each request do nothing.
void cockpit_t::show_pc_hp(double hp, double max_hp, bool immediate) {
  if (pc_drawer && pc_drawer->set_value(hp, max_hp, immediate)) pc_drawer->refresh();
}
void cockpit_t::show_pc_level(std::int32_t level) {
  if (!pc_drawer || pc_drawer->level == level) return;
  pc_drawer->level = level;
  pc_drawer->set_level();
}
void cockpit_t::show_pc_face(std::int32_t unit) {
  if (!pc_drawer || pc_drawer->unit_id == unit) return;
  pc_drawer->unit_id = unit;
  pc_drawer->set_face();
}
void cockpit_t::show_mp(std::int32_t, std::int32_t, bool) {}
void cockpit_t::flash_mp(std::int32_t) {}
void cockpit_t::show_tp(std::int32_t, std::int32_t) {}
void cockpit_t::show_dp(std::int32_t dp, bool immediate) {
  dp_value = dp;
  if (const std::shared_ptr<dp_drawer_t> drawer = dp_drawer.lock()) drawer->set_dp(dp_value, immediate);
}

void cockpit_t::show_valet_hp_by_serial(std::int32_t serial, double hp, double max_hp) {
  if (const std::shared_ptr<vl_drawer_t> drawer = find_valet_by_serial(serial))
    if (drawer->set_value(hp, max_hp, false)) drawer->refresh(false);
}
namespace {
void show_level(const std::shared_ptr<vl_drawer_t>& drawer, std::int32_t level) {
  if (!drawer || drawer->level == level) return;
  drawer->level = level;
  drawer->set_level(false);
}
}  // namespace
void cockpit_t::show_valet_level(std::int32_t serial, std::int32_t level) {
  show_level(find_valet_by_serial(serial), level);
}
void cockpit_t::show_valet_level_by_key(std::int32_t valet, std::int32_t level) {
  show_level(find_valet(valet), level);
}

}  // namespace velkor::Interface
