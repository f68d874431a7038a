#include "interface/state/accessory.h"

#include "interface/actor/actor_info.h"
#include "interface/actor/actor_path.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"

namespace velkor::Interface {

void set_accessory(implement_t& view, std::int32_t unit, std::int32_t slot, std::int32_t record) {
  const actorinf_t* info = find_actorinf(static_cast<gameid::RACE_ID>(record));
  if (info == nullptr) return;
  const std::shared_ptr<actor_t> actor = view.find_actor(unit);
  if (!actor || !actor->puppet || actor->puppet->get() == nullptr) return;
  const velkor::string_t path = actor_path(*info);
  // A refused path or a negative slot would empty the slot instead of filling it.
  if (path.empty() || slot < 0) return;
  actor->puppet->get()->set_accessory(static_cast<std::uint32_t>(slot), path);
}

}  // namespace velkor::Interface
