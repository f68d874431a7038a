#pragma once
// Mark auras: an emotion mark shown over the actor for as long as the aura lives. The mark draws
// and animates itself; the aura only owns it and hands it its size.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "interface/aura/aura.h"
#include "scene/node/pre_shared.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

// The emotion marks come with the condition icons, which install their maker and size setter here.
struct aura_mark_hooks_t {
  std::function<std::shared_ptr<void>(core::core_t* core, const std::shared_ptr<actor_t>& actor,
                                      std::vector<std::int32_t> images, std::weak_ptr<const void> owner, float scale,
                                      float particle_size)>
      make;
  std::function<void(void* mark, float size_factor)> set_size;
};

aura_mark_hooks_t& aura_mark_hooks();

class manpu_aura_t : public aura_t, public pre_shared::enable_pre_shared_from_this<manpu_aura_t> {
 public:
  manpu_aura_t(std::weak_ptr<manpu_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor, float scale,
               float particle_size, std::vector<std::int32_t> images);

  // Nothing when both values are the ones held (NaN never is).
  void set_params(float scale, float particle_size) override;

  std::shared_ptr<void> mark;
};

class angry_aura_t : public manpu_aura_t {
 public:
  angry_aura_t(std::weak_ptr<angry_aura_t> self, core::core_t* core, const std::shared_ptr<actor_t>& actor, float scale,
               float particle_size);
};

}  // namespace velkor::Interface
