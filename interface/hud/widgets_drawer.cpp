/*
 * Puts a new drawer into the core's draw container through a pointer sharing ownership with self,
 * which must therefore already be live.
 */
#include "interface/hud/widgets_drawer.h"

#include "scene/core/core.h"

namespace velkor::Interface {

widgets_drawer_t::widgets_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t draw_order)
    : has_children_t(draw_order, 0.0f), enable_pre_shared_from_this(std::move(self)), core(&core) {
  core.draws->insert(std::shared_ptr<draw::node_t>(weak_this.lock(), static_cast<draw::node_t*>(this)));
}

}  // namespace velkor::Interface
