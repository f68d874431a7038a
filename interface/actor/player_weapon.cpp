#include "interface/actor/player_weapon.h"

#include <memory>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "interface/actor/actor.h"
#include "interface/view/implement.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
namespace {

// The model the player carries in accessory slot 0 until equipment chooses it.
constexpr const char* kPlayerWeapon = "sword";

}  // namespace

void give_player_weapon(implement_t& view, actor_t& actor) {
  if (view.display == nullptr || !actor.puppet || actor.puppet->get() == nullptr) return;
  const auto player = view.display->get_player();
  if (!player || static_cast<gameid::UNIT_ID>(player->serial) != actor.unit) return;
  actor.puppet->get()->set_accessory(0, kPlayerWeapon);
}

}  // namespace velkor::Interface
