#pragma once
// Held by the muted and half-volume plays of the battle view: it keeps the two
// volume settings as they were and, when the play ends, makes the effects
// started meanwhile show in this very frame before it writes the settings back
// exactly.
#include "interface/effect/effect_volume.h"
#include "vlib/noncopyable.h"

namespace velkor::Interface {

class quiet_play_guard_t : public noncopyable {
 public:
  quiet_play_guard_t();
  // Billboard view, effect lights, one zero-time effect update, the view marked
  // stale again, then the saved settings.
  ~quiet_play_guard_t();

 private:
  effect_volumes_t saved_;
};

}  // namespace velkor::Interface
