/*
 * Gives battle units a visible puppet on top of what the recording view keeps. add_actor and
 * erase_actor do their work in the functions they hand to callback, and these change puppets, the
 * map from unit serial to figure. A node entered into the battle's advancers calls follow_units,
 * which reads system_.units again and puts the puppets back on their cells. Units and puppets are
 * matched by serial alone, so either side may lack an entry.
 */
#include "interface/puppet_bridge_view.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "vlib/records/fld_table_records.h"
#include "puppet/holder/holder.h"
#include "puppet/puppet.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {
namespace {

// The model the player carries in accessory slot 0 until equipment chooses it.
constexpr const char* kPlayerWeapon = "sword";

// Keeps a bare reference, so it must not be advanced once the view is gone.
class unit_follower_t final : public advancer::node_t {
 public:
  explicit unit_follower_t(puppet_bridge_view_t& view) : view_(view) {}
  void advance(const inputter::state_t&) override { view_.follow_units(); }

 private:
  puppet_bridge_view_t& view_;
};

// The race is the id of the unit's base record.
std::int32_t race_of(const battle::unit::unit_t& unit) { return unit.base_info ? unit.base_info->id : 0; }

void stand_on_cell(puppet::implement_t& puppet, const battle::unit::unit_t& unit) {
  const battle::world_point_t at = battle::grid_point_to_world({unit.area.x0, unit.area.z0});
  puppet.position = D3DXVECTOR3(at.x, at.y, at.z);
  // When the angle is NaN the puppet keeps the facing it had; its position has been updated by
  // then.
  const float facing = battle::grid_vector_angle(battle::dir_step(static_cast<std::uint32_t>(unit.dir)));
  if (!std::isnan(facing) && puppet.main_holder) puppet.main_holder->facing_angle = facing;
}

}  // namespace

puppet_bridge_view_t::puppet_bridge_view_t(battle::system_t& system)
    : recording_view_t(*system.advancers), system_(system) {
  // insert takes the typed pointer, while the member is a shared_ptr<void>; that still destroys
  // the node properly, because the deleter was fixed at make_shared.
  auto follower = std::make_shared<unit_follower_t>(*this);
  system.advancers->insert(follower);
  follower_ = std::move(follower);
}

puppet_bridge_view_t::~puppet_bridge_view_t() = default;

interface_t::command_t puppet_bridge_view_t::add_actor(where_t& where, std::int32_t serial) {
  return callback(where, "add_actor", serial, {}, [this, serial] {
    auto actor = std::make_shared<recorded_actor_t>();
    actor->serial = serial;
    actors[serial] = std::move(actor);
    make_puppet(serial);
  });
}

interface_t::command_t puppet_bridge_view_t::erase_actor(where_t& where, std::int32_t serial) {
  // Erasing a serial that has no puppet does nothing.
  return callback(where, "erase_actor", serial, {}, [this, serial] { puppets.erase(serial); });
}

void puppet_bridge_view_t::make_puppet(std::int32_t serial) {
  const auto unit = system_.units.find(serial);
  // A serial without a live unit gets no puppet, and follow_units will not make one later.
  if (unit == system_.units.end() || !unit->second) return;
  std::shared_ptr<puppet::puppet_t> made =
      puppet::puppet_t::create(&system_, 'M', race_figure_name(race_of(*unit->second)).c_str(), 1.0f, true, false);
  made->get()->set_shadow(1.0f, 100.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  if (serial == system_.get_player_serial()) made->get()->set_accessory(0, kPlayerWeapon);
  // Placed here as well, so the figure is on its cell before the first follow_units.
  stand_on_cell(*made->get(), *unit->second);
  puppets[serial] = std::move(made);
}

void puppet_bridge_view_t::follow_units() {
  for (const auto& [serial, puppet] : puppets) {
    const auto unit = system_.units.find(serial);
    if (unit != system_.units.end() && unit->second) stand_on_cell(*puppet->get(), *unit->second);
  }
}

std::string race_figure_name(std::int32_t race) {
  char name[32];
  // The cast keeps a negative race at eight digits: -1 gives FFFFFFFF. With the ten-character
  // prefix and the terminator that is 19 bytes of the 32.
  std::snprintf(name, sizeof name, "ENEMY\\UNIT%08X", static_cast<unsigned>(race));
  return name;
}

void install_puppet_bridge_view() {
  battle::install_view_maker(
      [](battle::system_t& system) -> std::unique_ptr<interface_t> {
        return std::make_unique<puppet_bridge_view_t>(system);
      });
}

}  // namespace velkor::Interface
