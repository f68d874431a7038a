#include "puppet/implement.h"

#include "puppet/accessory.h"
#include "puppet/holder/holder.h"
#include "puppet/player.h"

namespace velkor::puppet {

implement_t::implement_t(float base_scale) : base_scale(base_scale) {}

implement_t::~implement_t() = default;

std::unique_ptr<locater_t> implement_t::make_locater(const velkor::string_t& name) {
  if (name.empty() || !main_holder) return nullptr;
  return main_holder->make_locater(weak_from_this(), name.c_str());
}

implement_t::motion_store_t* implement_t::motion_store() {
  if (!player) return nullptr;
  if (!player->store) player->store = std::make_unique<motion_store_t>();
  return player->store.get();
}

}  // namespace velkor::puppet
