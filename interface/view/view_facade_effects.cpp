// The facade's aura and effect commands: a unit's aura of a kind, and an effect asked for by name,
// a singly entry's key over the battle's player or else a sound effect.
#include <cctype>
#include <cstdlib>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "interface/aura/aura_switch.h"
#include "interface/command/callback.h"
#include "interface/effect/unit_effects.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {
namespace {

bool is_entry_key(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  for (const char* at = name; *at != '\0'; ++at) {
    if (std::isdigit(static_cast<unsigned char>(*at)) == 0) return false;
  }
  return true;
}

}  // namespace

interface_t::command_t view_facade_t::change_aura(where_t& where, std::int32_t serial, aura_param_t aura, bool on) {
  return actor_moment(where, serial,
                      [core = view->core, aura, on](actor_t& actor) { set_aura(actor, core, aura, on); });
}

interface_t::command_t view_facade_t::effect(where_t& where, const char* name, double value) {
  if (!is_entry_key(name)) return where.push(play_sound(name, static_cast<float>(value)));
  const auto key = static_cast<std::int32_t>(std::strtol(name, nullptr, 10));
  const auto player = view->display != nullptr ? view->display->get_player() : nullptr;
  if (!player) return finished_dummy(where);
  return play_effect(where, key, player->area, player->serial, player->area);
}

}  // namespace velkor::Interface
