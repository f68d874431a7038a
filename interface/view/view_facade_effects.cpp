// The facade's aura and effect commands: a unit's sense aura, and an effect asked for by name,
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

constexpr std::int32_t kSenseAuraKind = 2;

bool is_entry_key(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  for (const char* at = name; *at != '\0'; ++at) {
    if (std::isdigit(static_cast<unsigned char>(*at)) == 0) return false;
  }
  return true;
}

}  // namespace

interface_t::command_t view_facade_t::change_aura(where_t& where, std::int32_t serial, float first, float second) {
  return where.push(
      std::make_shared<actor_callback_t>(view, serial, [core = view->core, first, second](actor_t& actor) {
        set_aura(actor, core, {kSenseAuraKind, first, second}, true);
      }));
}

interface_t::command_t view_facade_t::effect(where_t& where, const char* name, double value) {
  if (!is_entry_key(name)) return where.push(play_sound(name, static_cast<float>(value)));
  const auto key = static_cast<std::int32_t>(std::strtol(name, nullptr, 10));
  const auto player = view->display != nullptr ? view->display->get_player() : nullptr;
  if (!player) return finished_dummy(where);
  return where.push(play_effect(*view, key, player->area, player->serial, player->area));
}

}  // namespace velkor::Interface
