/*
 * Shows the table of controls as a page that waits for the player. The click wait supplies the
 * waiting and the finish callback, while the drawer member puts the table among the core's draws
 * under a fixed key.
 */
#include "interface/hud/manual.h"

#include <limits>
#include <utility>

#include "scene/core/core.h"
#include "device/input/input_bindings.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kManualF2Key = 0x71;

}  // namespace

// NaN selects the table's default vertical placement.
manual_t::drawer_t::drawer_t()
    : manual_draw_t(std::numeric_limits<float>::quiet_NaN(), 0.0), draw::node_t(draw_key, 1.0f) {}

void manual_t::drawer_t::draw(const draw::bone_t&) { manual_draw_t::draw(); }

manual_t::manual_t(std::weak_ptr<manual_t> self, core::core_t* core, std::function<void()> on_finish)
    : click_wait_t(std::move(self), core, std::move(on_finish), {}, no_time_limit),
      drawer(std::make_shared<drawer_t>()) {
  core->draws->insert(std::static_pointer_cast<draw::node_t>(drawer));
}

manual_t::~manual_t() = default;

bool manual_t::decide_pushed() { return click_wait_t::decide_pushed() || inputter::key_pushed(kManualF2Key); }

}  // namespace velkor::Interface
