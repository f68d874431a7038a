/*
 * Clears floor objects of one kind and all enemies, turning each removal into orders for the
 * presentation. defeat_all_enemies drops the objects first, then repeatedly takes the first
 * remaining enemy, ordinary ones before bosses, until none is found. The system's unit map and
 * lower list are changed at once, while the orders only describe what is to be shown.
 */
#include "battle/logic/damage/bulk_removal.h"

#include <memory>

#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/core/system.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kRemovedKind = 4;
constexpr std::int32_t kOrdinaryDefeat = 6;
constexpr std::int32_t kBossDefeat = 0;
constexpr std::int32_t kBossBit = 0x200;

// The first enemy of the unit map that is a boss or not, as asked.
std::shared_ptr<unit::unit_t> first_enemy(const system_t& system, bool boss) {
  for (const auto& [serial, unit] : system.units) {
    if (dynamic_cast<const unit::enemy_unit_t*>(unit.get()) == nullptr) continue;
    if (((unit->type & kBossBit) != 0) == boss) return unit;
  }
  return nullptr;
}

// The erase comes first because the caller's loop ends only when the map runs out of enemies. The
// caller's shared pointer keeps the unit alive for the steps after it.
void defeat_enemy(system_t& system, act::orders_t& orders, const unit::unit_t* player,
                  const std::shared_ptr<unit::unit_t>& enemy, bool boss) {
  system.units.erase(enemy->serial);
  unit::note_unit_map_change();
  auto pose = std::make_shared<act::dead_anime_t>();
  pose->target = enemy->serial;
  set_single_subject(*pose, 0, 0);
  orders.push_back(std::move(pose));
  release_hug(orders, *enemy);
  defeat_to_orders(player, *enemy, boss ? kBossDefeat : kOrdinaryDefeat, orders, nullptr);
}

}  // namespace

std::vector<std::int32_t> remove_kind4_objects(system_t& system) {
  std::vector<std::int32_t> removed;
  std::vector<cell_index_t::entry_t>& entries = system.lowers.entries;
  for (auto at = entries.begin(); at != entries.end();) {
    const unit::lower_t* object = at->object.get();
    if (object == nullptr || object->info == nullptr || object->info->kind != kRemovedKind) {
      ++at;
      continue;
    }
    removed.push_back(object->serial);
    at = entries.erase(at);
  }
  // Zero is skipped when the counter wraps, so a changed floor never has revision 0.
  if (!removed.empty() && ++system.floor_revision == 0) system.floor_revision = 1;
  return removed;
}

void append_kind4_removal(system_t& system, act::orders_t& orders) {
  for (const std::int32_t serial : remove_kind4_objects(system))
    orders.push_back(make_del_unit_actor(serial));
}

act::orders_t defeat_all_enemies(system_t& system) {
  act::orders_t orders;
  append_kind4_removal(system, orders);
  const std::shared_ptr<unit::player_unit_t> player = system.get_player();
  for (const bool boss : {false, true}) {
    // The search restarts after each defeat, so no map iterator is held while units are removed.
    while (const std::shared_ptr<unit::unit_t> enemy = first_enemy(system, boss))
      defeat_enemy(system, orders, player.get(), enemy, boss);
  }
  return orders;
}

}  // namespace velkor::battle::logic
