#pragma once
// The battle's operation manual: the table of controls shown over the battle until the player
// confirms, cancels or presses F2.
#include <cstdint>
#include <functional>
#include <memory>

#include "interface/hud/click_wait.h"
#include "interface/hud/manual_draw.h"
#include "scene/node/draw.h"

namespace velkor::Interface {

class manual_t : public click_wait_t {
 public:
  class drawer_t : public manual_draw_t, public draw::node_t {
   public:
    static constexpr std::int32_t draw_key = 0x7fff800f;
    drawer_t();
    void draw(const draw::bone_t& parent) override;
  };

  // Enters the core as a click wait without filter or time limit, its table in the core's draws.
  manual_t(std::weak_ptr<manual_t> self, core::core_t* core, std::function<void()> on_finish);
  ~manual_t() override;

  // F2 closes the page too, even after a pad press the held trigger refused.
  bool decide_pushed() override;

  std::shared_ptr<drawer_t> drawer;
};

}  // namespace velkor::Interface
