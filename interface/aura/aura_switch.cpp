/*
 * Builds auras by kind number and keeps them in the actor's slots. Switching a kind on runs from
 * set_aura through make_aura to the class constructor, which does its own registering; the result
 * then takes the slot and the previous aura is released. The figure flags of a new actor and the
 * remake after a figure change both go through set_aura with the scale and particle size last
 * recorded in aura_params.
 */
#include "interface/aura/aura_switch.h"

#include <array>
#include <utility>

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/aura/mark_aura.h"
#include "interface/aura/pulse_aura.h"
#include "interface/aura/resident_aura.h"
#include "interface/view/implement.h"
#include "scene/node/pre_shared.h"
#include "vlib/log.h"

namespace velkor::Interface {
namespace {

// pre_shared::make supplies the weak self pointer that the aura constructors take first, so the
// arguments here start at the core; extra ones go last.
template <class Aura, class... Extra>
std::shared_ptr<aura_t> make_of(core::core_t* core, const std::shared_ptr<actor_t>& actor, float scale,
                                float particle_size, Extra... extra) {
  return pre_shared::make<Aura>(core, actor, scale, particle_size, extra...);
}

// Null for an actor without a view; pulse and resident auras made with a null core do not join the
// advancers.
core::core_t* core_of(const actor_t& actor) { return actor.view != nullptr ? actor.view->core : nullptr; }

}  // namespace

std::shared_ptr<aura_t> make_aura(std::int32_t kind, core::core_t* core, const std::shared_ptr<actor_t>& actor,
                                  float scale, float particle_size) {
  switch (kind) {
    case 1:
      return make_of<smoke_aura_t>(core, actor, scale, particle_size);
    case 2:
      return make_of<watery_aura_t>(core, actor, scale, particle_size);
    case 3:
      return make_of<smoke2_aura_t>(core, actor, scale, particle_size);
    case 4:
      return make_of<twinkle_aura_t>(core, actor, scale, particle_size);
    case 5:
      return make_of<red_aura_t>(core, actor, scale, particle_size);
    case 6:
      // The template arguments are the ring's colour and its singly record: kind 6 is colour 4
      // with record 91.
      return make_of<pulse2_aura_t<4, 91>>(core, actor, scale, particle_size);
    case 7:
      return make_of<pulse2_aura_t<1, 92>>(core, actor, scale, particle_size);
    case 8:
      return make_of<angry_aura_t>(core, actor, scale, particle_size);
    case 9:
      return make_of<pulse2_aura_t<3, 93>>(core, actor, scale, particle_size);
    case 10:
      return make_of<pulse2_aura_t<2, 94>>(core, actor, scale, particle_size);
    case 11:
      return make_of<pulse2_aura_t<6, 95>>(core, actor, scale, particle_size);
    case 12:
      return make_of<pulse2_aura_t<7, 96>>(core, actor, scale, particle_size);
    case 13:
      return make_of<evasion_aura_t>(core, actor, scale, particle_size);
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
      // Kinds 14 to 20 become elements 0 to 6, so kind 16 is element 2.
      return make_of<element_aura_t>(core, actor, scale, particle_size, kind - 14);
    case 21:
      // Outside that run: 21 - 14 would give 7, but this kind's element is 12.
      return make_of<element_aura_t>(core, actor, scale, particle_size, 12);
    default:
      return nullptr;
  }
}

void set_aura(actor_t& actor, core::core_t* core, const aura_param_t& request, bool on) {
  if (request.kind < 0 || request.kind >= kAuraKindCount) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      LogPrintf("Interface:set_aura: error. kind(%d)", request.kind);
    }
    return;
  }
  std::shared_ptr<aura_t> made;
  if (on) {
    // Recorded for kind 0 too, because the flagged kinds and remake_auras read these values later.
    actor.aura_params[0] = request.scale;
    actor.aura_params[1] = request.particle_size;
    if (request.kind != 0)
      made = make_aura(request.kind, core, actor.weak_from_this().lock(), request.scale, request.particle_size);
  }
  // The slot already holds the new aura when the old one's destructor runs, and for a moment both
  // exist.
  std::shared_ptr<aura_t> old = std::exchange(actor.auras[static_cast<std::size_t>(request.kind)], std::move(made));
  old.reset();
}

void switch_creation_auras(actor_t& actor, const aura_param_t& record_aura) {
  core::core_t* core = core_of(actor);
  // Goes first because it fills aura_params, which the flagged kinds below read; with kind 0 they
  // use what the actor already holds.
  if (record_aura.kind != 0) set_aura(actor, core, record_aura, true);
  const std::uint32_t flags = actor.info_record != nullptr ? actor.info_record->flags : 0;
  const std::pair<std::uint32_t, std::int32_t> figure_auras[] = {
      {actor_flag_aura_1, 1}, {actor_flag_aura_3, 3}, {actor_flag_aura_4, 4}};
  for (const auto& [flag, kind] : figure_auras) {
    // A kind that the record has just switched on is made a second time here and replaces the
    // first.
    if ((flags & flag) != 0) set_aura(actor, core, {kind, actor.aura_params[0], actor.aura_params[1]}, true);
  }
}

void remake_auras(actor_t& actor) {
  std::array<bool, kAuraKindCount> occupied{};
  for (std::size_t kind = 0; kind < occupied.size(); ++kind) occupied[kind] = actor.auras[kind] != nullptr;
  core::core_t* core = core_of(actor);
  for (std::int32_t kind = 0; kind < kAuraKindCount; ++kind) {
    // For an empty slot this is a switch off, which leaves aura_params as they are.
    set_aura(actor, core, {kind, actor.aura_params[0], actor.aura_params[1]}, occupied[static_cast<std::size_t>(kind)]);
  }
}

}  // namespace velkor::Interface
