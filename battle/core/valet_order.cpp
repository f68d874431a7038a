// The companions' order in the battle system's maps: entering companions with strictly
// increasing keys and renumbering when a companion's own key has fallen behind.
#include <algorithm>

#include "battle/core/system.h"
#include "battle/unit/valet.h"

namespace velkor::battle {

namespace {

// Holds walk_depth above zero for its life, so a for_each_companion started meanwhile is not the
// outermost and erases no expired entry from under a loop here.
class walk_t {
 public:
  explicit walk_t(std::int32_t& depth) : depth_(depth) { ++depth_; }
  ~walk_t() { --depth_; }
  walk_t(const walk_t&) = delete;
  walk_t& operator=(const walk_t&) = delete;

 private:
  std::int32_t& depth_;
};

bool key_less(const std::shared_ptr<unit::valet_unit_t>& a, const std::shared_ptr<unit::valet_unit_t>& b) {
  return a->order_key < b->order_key;
}

valet_order_key next_key(const valet_order_key& key) { return {key.order + 1, key.late}; }

}  // namespace

void system_t::register_valet(const std::shared_ptr<unit::valet_unit_t>& valet) {
  walk_t walk(walk_depth);
  // Compares owners, not keys, so a companion is found even after its order_key changed. One
  // already entered keeps its place in valet_order; only the maps below are refreshed.
  const bool entered = std::any_of(valet_order.begin(), valet_order.end(), [&valet](const auto& entry) {
    return !entry.second.owner_before(valet) && !valet->weak_from_this().owner_before(entry.second);
  });
  if (!entered) {
    // A taken key sends the newcomer behind the last entry: with keys 1, 2 and 5 of equal `late`,
    // a second 2 becomes 6.
    while (!valet_order.emplace(valet->order_key, valet).second)
      valet->order_key = next_key(valet_order.rbegin()->first);
  }
  valet_key_by_serial[valet->serial] = valet->order_key;
  valets_by_serial[valet->serial] = valet;
  valets_by_id[valet->valet_id] = valet;
}

void system_t::add_valet(const std::shared_ptr<unit::valet_unit_t>& valet) {
  register_valet(valet);
  normalize_valet_order();
}

void system_t::add_valets(std::vector<std::shared_ptr<unit::valet_unit_t>>& valets) {
  valets.erase(std::remove(valets.begin(), valets.end(), nullptr), valets.end());
  std::stable_sort(valets.begin(), valets.end(), key_less);
  {
    walk_t walk(walk_depth);
    valet_order_key previous = valet_order.empty() ? valet_order_key{0, false} : valet_order.rbegin()->first;
    for (const std::shared_ptr<unit::valet_unit_t>& valet : valets) {
      // Newcomers go behind those present: with 4 as the last key and 2, 3 and 9 arriving, all of
      // equal `late`, they become 5, 6 and 9.
      if (!(previous < valet->order_key)) valet->order_key = next_key(previous);
      register_valet(valet);
      previous = valet->order_key;
    }
  }
  normalize_valet_order();
}

void system_t::normalize_valet_order() {
  walk_t walk(walk_depth);
  std::vector<std::shared_ptr<unit::valet_unit_t>> live;
  for (const auto& [key, weak] : valet_order) {
    std::shared_ptr<unit::npc_unit_t> unit = weak.lock();
    if (unit) live.push_back(std::static_pointer_cast<unit::valet_unit_t>(unit));
  }
  if (live.size() < 2) return;
  // Only a key smaller than the one before it forces a rebuild; otherwise the maps stay as they
  // are, expired entries included.
  bool out_of_order = false;
  for (std::size_t i = 1; i < live.size(); ++i)
    if (live[i]->order_key < live[i - 1]->order_key) out_of_order = true;
  if (!out_of_order) return;

  std::stable_sort(live.begin(), live.end(), key_less);
  // Keys must be strictly increasing, since emplace below would drop a companion with a duplicate
  // key: 5, 3, 3 sorts to 3, 3, 5 and becomes 3, 4, 5.
  for (std::size_t i = 1; i < live.size(); ++i)
    if (!(live[i - 1]->order_key < live[i]->order_key)) live[i]->order_key = next_key(live[i - 1]->order_key);
  std::map<valet_order_key, std::weak_ptr<unit::npc_unit_t>> order;
  std::map<std::int32_t, valet_order_key> keys;
  for (const std::shared_ptr<unit::valet_unit_t>& valet : live) {
    order.emplace(valet->order_key, valet);
    keys[valet->serial] = valet->order_key;
  }
  // for_each_companion finds its next entry by a copied key, so replacing the map from within a
  // walk's body leaves it no stale iterator.
  valet_order = std::move(order);
  valet_key_by_serial = std::move(keys);
}

}  // namespace velkor::battle
