// A copy of a puppet drawn by a copy of its holder: the look, placement and scales are copied,
// the factor lists are copied (the values stay shared with their owners), and the copy plays
// whatever the shared requests select. Callbacks, faces, trails and the player stay behind.
#include <memory>
#include <utility>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "puppet/accessory.h"
#include "puppet/holder/holder.h"
#include "puppet/implement.h"
#include "puppet/locus.h"
#include "puppet/motion/motion_face.h"
#include "puppet/motion/passive.h"
#include "puppet/player.h"
#include "puppet/shadow.h"

namespace velkor::puppet {
namespace {

template <class T>
std::unique_ptr<T> copy_of(const std::unique_ptr<T>& source) {
  return source ? std::make_unique<T>(*source) : nullptr;
}

}  // namespace

implement_t::implement_t(const implement_t& source, std::unique_ptr<holder_t> holder)
    : host(source.host),
      core(source.core),
      category(source.category),
      table(source.table),
      entry(source.entry),
      passives(source.passives),
      colour(source.colour),
      brightness(source.brightness),
      opacity(source.opacity),
      colour_factors(copy_of(source.colour_factors)),
      brightness_factors(copy_of(source.brightness_factors)),
      alpha_factors(copy_of(source.alpha_factors)),
      alpha(source.alpha),
      inversion_changes(0),
      offset(source.offset),
      position(source.position),
      placed(source.placed),
      base_scale(source.base_scale),
      horizontal_factor(source.horizontal_factor),
      vertical_factor(source.vertical_factor),
      horizontal_scale(source.horizontal_scale),
      vertical_scale(source.vertical_scale),
      rotation(source.rotation),
      pivot_height(source.pivot_height),
      display_scale(source.display_scale),
      scale_overrides(copy_of(source.scale_overrides)),
      scale_additions(copy_of(source.scale_additions)),
      effective_base_scale(source.effective_base_scale),
      base_display_scale(source.base_display_scale),
      motion_scale_override(source.motion_scale_override),
      second_scale(source.second_scale),
      ground(source.ground),
      stand_request(source.stand_request),
      basic_request(source.basic_request) {
  priority = 0;
  set_holder(std::move(holder));
}

std::shared_ptr<implement_t> implement_t::duplicate() const {
  if (!main_holder) return nullptr;
  std::unique_ptr<holder_t> holder = main_holder->clone();
  if (!holder) return nullptr;
  std::shared_ptr<implement_t> copy(new implement_t(*this, std::move(holder)));
  copy->copy_attachments(*this);
  copy->update_passive(true);
  return copy;
}

// The attach points are made on the copy's own holder only once the copy is shared: they observe it.
void implement_t::copy_attachments(const implement_t& source) {
  if (source.shadow) set_shadow(source.shadow->size, source.shadow->opacity_percent, source.shadow->offset);
  if (!source.accessories) return;
  accessories = std::make_unique<accessory_list_t>(source.accessories->size());
  for (std::size_t slot = 0; slot < source.accessories->size(); ++slot) {
    const std::shared_ptr<accessory_t>& original = (*source.accessories)[slot];
    if (!original) continue;
    (*accessories)[slot] = std::make_shared<accessory_t>(original->slot, original->name,
                                                         original->attach ? original->attach->clone() : nullptr);
  }
}

}  // namespace velkor::puppet
