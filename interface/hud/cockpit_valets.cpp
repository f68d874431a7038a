/*
 * Tracks the valet drawers of the column in two maps of weak pointers, valets by valet key and
 * turns by serial, which can lead to the same drawer. show_valet_hp makes or updates a drawer,
 * set_valet_turn then ties it to a serial, and remove_valet unties it and slides it out. A valet
 * must have been shown before it can get a turn. Changes to the column go through
 * request_relocation, which lets requests made while a relocater is pending share it.
 */
#include <memory>

#include "interface/hud/cockpit.h"
#include "interface/hud/valet_relocater.h"
#include "interface/hud/vl_drawer.h"
#include "scene/core/core.h"
#include "scene/node/pre_shared.h"

namespace velkor::Interface {

namespace {

// A drawer the column may still use: alive, not leaving, and kept by the core.
std::shared_ptr<vl_drawer_t> usable(const std::weak_ptr<vl_drawer_t>& entry) {
  std::shared_ptr<vl_drawer_t> drawer = entry.lock();
  // A drawer sliding out can still be alive with active off; treating it as absent lets
  // show_valet_hp make a fresh one for the same valet.
  if (!drawer || !drawer->active || !drawer->attached()) return nullptr;
  return drawer;
}

std::shared_ptr<vl_drawer_t> attached_in(const std::map<std::int32_t, std::weak_ptr<vl_drawer_t>>& map,
                                         std::int32_t key) {
  // Zero stands for no valet or serial. Unlike usable, this lookup does not test active, and it
  // never adds an entry.
  if (key == 0) return nullptr;
  const auto found = map.find(key);
  if (found == map.end()) return nullptr;
  std::shared_ptr<vl_drawer_t> drawer = found->second.lock();
  return drawer && drawer->attached() ? drawer : nullptr;
}

}  // namespace

void cockpit_t::show_valet_hp(std::int32_t valet, std::int32_t level, bool immediate, double hp, double max_hp) {
  if (valet == 0) return;
  // The index operator adds an empty entry for an unknown valet, so new and expired ones are both
  // filled by the assignment below.
  std::weak_ptr<vl_drawer_t>& entry = valets[valet];
  if (const std::shared_ptr<vl_drawer_t> drawer = usable(entry)) {
    if (drawer->level != level) {
      drawer->level = level;
      drawer->set_level(false);
    }
    if (drawer->set_value(hp, max_hp, immediate)) drawer->refresh(false);
    return;
  }
  entry = pre_shared::make<vl_drawer_t>(*core, valet, level, true, hp, max_hp);
  request_relocation(immediate);
}

void cockpit_t::set_valet_turn(std::int32_t serial, valet_turn_t turn, std::int32_t& valet, bool immediate) {
  if (serial == 0) return;
  // Zero means untie the serial, and valet is then an output: if serial 7 leads to a live drawer
  // of unit 3, the caller gets 3 and the entry for 7 is erased. If the drawer has expired, valet
  // stays 0.
  if (valet == 0) {
    const auto found = turns.find(serial);
    if (found == turns.end()) return;
    if (const std::shared_ptr<vl_drawer_t> drawer = found->second.lock()) {
      valet = drawer->unit_id;
      drawer->turn_key = -1;
      drawer->turn_flag = false;
    }
    turns.erase(found);
    request_relocation(immediate);
    return;
  }
  const auto found = valets.find(valet);
  if (found == valets.end()) return;
  const std::shared_ptr<vl_drawer_t> drawer = usable(found->second);
  if (!drawer) {
    // The drawer is gone or leaving, so its stale entry is dropped and no turn is recorded.
    valets.erase(found);
    return;
  }
  drawer->turn_key = turn.key;
  drawer->turn_flag = turn.flag;
  std::weak_ptr<vl_drawer_t>& entry = turns[serial];
  if (entry.lock() == drawer) return;
  entry = drawer;
  request_relocation(immediate);
}

void cockpit_t::remove_valet(std::int32_t serial, bool immediate) {
  std::int32_t valet = 0;
  // Passing 0 unties the serial and fetches its valet key; a key still 0 afterwards means there is
  // no drawer to remove.
  set_valet_turn(serial, {}, valet, immediate);
  if (valet == 0) return;
  const auto found = valets.find(valet);
  if (found == valets.end()) return;
  if (const std::shared_ptr<vl_drawer_t> drawer = usable(found->second)) {
    drawer->active = false;
    drawer->move(-300.0f, drawer->y(), immediate, true);
    // The call above untied one serial only; other serials may still lead to this drawer.
    std::erase_if(turns, [&](const auto& turn) { return turn.second.lock() == drawer; });
  }
  valets.erase(found);
  request_relocation(immediate);
}

std::shared_ptr<vl_drawer_t> cockpit_t::find_valet(std::int32_t valet) const { return attached_in(valets, valet); }

std::shared_ptr<vl_drawer_t> cockpit_t::find_valet_by_serial(std::int32_t serial) const {
  return attached_in(turns, serial);
}

void cockpit_t::request_relocation(bool immediate) {
  // A relocater without an owner has already ended even if something still references it, so it
  // cannot take the request.
  if (const std::shared_ptr<valet_relocater_t> pending = relocater.lock(); pending && pending->owner != nullptr) {
    // The flag is only ever raised here: a later gradual request does not slow down an immediate
    // one.
    if (immediate) pending->immediate = true;
    return;
  }
  auto made = std::make_shared<valet_relocater_t>(this, immediate);
  core->advancers->insert(made);
  core->owned->attach(made);
  relocater = made;
}

void cockpit_t::finish_relocation() {
  if (const std::shared_ptr<valet_relocater_t> pending = relocater.lock()) pending->suicide();
}

}  // namespace velkor::Interface
