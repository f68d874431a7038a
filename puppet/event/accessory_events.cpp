#include <cstdint>
#include <memory>

#include "puppet/accessory.h"
#include "puppet/event/event_kinds.h"
#include "puppet/player.h"

namespace velkor::puppet {

// A slot beyond the puppet's accessories is passed over before the store grows for it: no
// accessory could watch its entry, and a slot number from the table must not size the store.
void show_accessory_t::fire(puppet_t* /*handle*/, implement_t& puppet) const {
  if (slots.empty()) return;
  implement_t::motion_store_t* store = puppet.motion_store();
  if (store == nullptr) return;
  const std::size_t accessory_count = puppet.accessories ? puppet.accessories->size() : 0;
  for (const std::int32_t slot : slots) {
    const auto i = static_cast<std::uint32_t>(slot);
    if (i >= accessory_count) continue;
    if (store->handles.size() <= i) store->handles.resize(std::size_t{i} + 1);
    std::shared_ptr<std::int32_t>& handle = store->handles[i];
    if (!handle) handle = make_pooled<std::int32_t>(1);
    if (const std::shared_ptr<implement_t::accessory_t>& accessory = (*puppet.accessories)[i]) {
      accessory->drop_released_show_requests();
      accessory->show_requests.push_back(handle);
    }
  }
}

void hide_accessory_t::fire(puppet_t* /*handle*/, implement_t& puppet) const {
  if (slots.empty() || !puppet.player || !puppet.player->store) return;
  auto& handles = puppet.player->store->handles;
  for (const std::int32_t slot : slots) {
    const auto i = static_cast<std::uint32_t>(slot);
    if (i < handles.size()) handles[i].reset();
  }
}

}  // namespace velkor::puppet
