#pragma once
// The root of the camp's side panels: a draw container of the panel's own order in the camp's
// draw tree, and the widgets the panel keeps alive beneath it.
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/node/draw.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {

class system_t;

// A draw container that can be made on its own.
class panel_root_t final : public draw::has_children_t {
 public:
  explicit panel_root_t(int32_t order) : has_children_t(order, 0.0f) {}
  ~panel_root_t() = default;

  // Places the container's origin at (x, y) of the layout space.
  void place(float x, float y);
  // Inserts the widget beneath the root.
  template <class Widget>
  void add(const std::shared_ptr<Widget>& widget) {
    children.insert(widget);
  }
};

class base_viewer_t : public pre_shared::enable_pre_shared_from_this<base_viewer_t> {
 public:
  base_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, int32_t order);
  virtual ~base_viewer_t();

  system_t& system() const { return *system_; }
  panel_root_t& root() const { return *root_; }

 protected:
  // Inserts the widget beneath the root and keeps it for the viewer's life.
  template <class Widget>
  const std::shared_ptr<Widget>& keep(const std::shared_ptr<Widget>& widget) {
    root_->add(widget);
    children_.push_back(widget);
    return widget;
  }

  system_t* system_;
  std::shared_ptr<panel_root_t> root_;
  std::vector<std::shared_ptr<void>> children_;  // the root first
};

// Draw orders of the panels.
inline constexpr int32_t kBalloonOrder = 0x7fff8010;
inline constexpr int32_t kFramedPanelOrder = 0x7fff8013;
inline constexpr int32_t kCaptionsOrder = 0x7fff800a;

}  // namespace velkor::camp
