#pragma once
// The figure of the companion under a menu's cursor: loaded once the cursor has rested on it for
// the key-repeat delay and a little more, kept while a handle to it lives. A process-wide weak
// cache lets a figure still held be found again instead of loaded twice.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::core {
class core_t;
class has_3d_t;
}

namespace velkor::camp {

class system_t;

// Loads a race's figure at a layout point and scale; the result keeps it on screen. The battle
// view lies above the camp, so the start-up installs the loader.
using figure_loader_t = std::function<std::shared_ptr<void>(core::core_t& core, core::has_3d_t* scene, void* battle_view,
                                                             int32_t race, const D3DXVECTOR2& point, float scale)>;
void install_figure_loader(figure_loader_t loader);

class valet_figure_t : public advancer::node_t {
 public:
  valet_figure_t(std::weak_ptr<valet_figure_t> self, system_t& system, int32_t race);

  void advance(const inputter::state_t& state) override;

  int32_t race() const { return race_; }
  system_t& system() const { return system_; }
  bool loaded() const { return puppet_ != nullptr; }
  // Not loaded yet: the wait starts over.
  void restart_delay();

 private:
  std::weak_ptr<valet_figure_t> self_;
  system_t& system_;
  int32_t race_;
  double delay_;
  bool done_ = false;
  std::shared_ptr<void> puppet_;
};

// The key-repeat delay of the input service (0.5 s without one) plus 0.1 s.
double figure_delay();

std::shared_ptr<valet_figure_t> show_figure(system_t& system, int32_t race);
// A live figure of the race from the cache (its wait restarted while not loaded), else a new one.
std::shared_ptr<valet_figure_t> find_or_show_figure(system_t& system, int32_t race);

}  // namespace velkor::camp
