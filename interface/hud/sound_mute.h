#pragma once
// The one controller that ducks the game's sound for its holders: while a mute token lives every
// sound but the music is muted and the music fades out over a second; once the last token is gone
// the sound comes back over a second and the controller ends itself.
#include <memory>

#include "device/sound/volume_duck.h"
#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class sound_mute_t : public advancer::node_t,
                     public suicider::node_t,
                     public pre_shared::enable_pre_shared_from_this<sound_mute_t> {
 public:
  sound_mute_t(std::weak_ptr<sound_mute_t> self, core::core_t& core);
  ~sound_mute_t();

  // The running controller's token while it is ducking, else a new token on the running (or a
  // new) controller.
  static std::shared_ptr<int> acquire(core::core_t& core);
  // The current controller, if any (tests).
  static std::shared_ptr<sound_mute_t> current();

  void advance(const inputter::state_t& state) override;

  std::weak_ptr<int> watched;
  sound::volume_duck_t music{1.0, sound::duck_group_t::music};
  sound::volume_duck_t others{1.0, sound::duck_group_t::others};
};

}  // namespace velkor::Interface
