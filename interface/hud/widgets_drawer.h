#pragma once
// A status block of the HUD: one 2D draw node of the battle core that draws the widgets it owns
// as its children, under one transform and opacity.
#include <cstdint>
#include <memory>

#include "scene/node/draw.h"
#include "scene/node/pre_shared.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

// Every movable drawer, the TP and floor blocks; the MP block draws just below them.
inline constexpr std::int32_t kStatusDrawOrder = 0x7FFF800E;

class widgets_drawer_t : public draw::has_children_t, public pre_shared::enable_pre_shared_from_this<widgets_drawer_t> {
 public:
  // Registers `self` in the core's draw container.
  widgets_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t draw_order);
  virtual ~widgets_drawer_t() = default;

  // Appends a widget to the children; the drawer keeps the strong pointer itself.
  template <class Widget>
  void add_child(const std::shared_ptr<Widget>& widget) {
    children.insert(std::static_pointer_cast<draw::node_t>(widget));
  }

  core::core_t* core;
};

}  // namespace velkor::Interface
