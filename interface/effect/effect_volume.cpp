/*
 * Reaches both volume settings through pointers, which lead either to integers lent by a caller or
 * to the static pair kept here. A write therefore changes the lender's own integers, which must
 * outlive their use here.
 */
#include "interface/effect/effect_volume.h"

namespace velkor::Interface {
namespace {

struct volume_slots_t {
  int own_sound_effect = 10000;
  int own_voice = 10000;
  // The defaults point into this same object, so a copy would still refer to the members of the
  // original.
  int* sound_effect = &own_sound_effect;
  int* voice = &own_voice;
};

volume_slots_t& slots() {
  static volume_slots_t held;
  return held;
}

}  // namespace

void set_effect_volume_links(effect_volume_links_t links) {
  volume_slots_t& held = slots();
  held.sound_effect = links.sound_effect_volume != nullptr ? links.sound_effect_volume : &held.own_sound_effect;
  held.voice = links.voice_volume != nullptr ? links.voice_volume : &held.own_voice;
}

effect_volumes_t current_effect_volumes() { return {*slots().sound_effect, *slots().voice}; }

void set_effect_volumes(effect_volumes_t volumes) {
  *slots().sound_effect = volumes.sound_effect;
  *slots().voice = volumes.voice;
}

void EffectVoiceVolumeScope(float fraction) {
  // The negated test also catches NaN, which leaves both settings as they are.
  if (!(fraction < 1.0f)) return;
  if (!(fraction > 0.0f)) {
    set_effect_volumes({0, 0});
    return;
  }
  const effect_volumes_t now = current_effect_volumes();
  // The cast drops the fraction: 7501 at 0.5 becomes 3750.
  set_effect_volumes({static_cast<int>(static_cast<float>(now.sound_effect) * fraction),
                      static_cast<int>(static_cast<float>(now.voice) * fraction)});
}

}  // namespace velkor::Interface
