/*
 * Ties a mute token to the overlay: on_show takes one only if none is held, and hiding or
 * destroying the overlay gives it up.
 */
#include "interface/hud/anacoustic.h"

#include <utility>

#include "interface/hud/sound_mute.h"

namespace velkor::Interface {

anacoustic_t::anacoustic_t(std::weak_ptr<anacoustic_t> self, core::core_t& core)
    : override_image_t(std::move(self), core, image, priority) {}

anacoustic_t::~anacoustic_t() = default;

void anacoustic_t::on_show(core::core_t& core) {
  if (!mute_token) mute_token = sound_mute_t::acquire(core);
}

void anacoustic_t::on_hide() { mute_token.reset(); }

}  // namespace velkor::Interface
