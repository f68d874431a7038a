#include "interface/hud/cockpit.h"

#include "interface/view/implement.h"
#include "widget/screen_box.h"

namespace velkor::Interface {

cockpit_t::cockpit_t(implement_t* owner) : owner(owner), core(owner ? owner->core : nullptr) {
  widget::game_screen_flag = true;
}

// Members go in reverse order of declaration: the overlays' weak slots first, the permanent
// drawers after them, the log's history last.
cockpit_t::~cockpit_t() = default;

// The radar, the manual page, the HUD opacity, the overlays and the pop-ups come
// with their widgets; until then a request does nothing.
void cockpit_t::show_radar(std::int32_t) {}
std::int32_t cockpit_t::radar_mode() const { return 1; }

std::weak_ptr<manual_t> cockpit_t::open_manual(std::function<void()>) { return {}; }

void cockpit_t::show_loss(bool, bool) {}
double cockpit_t::current_hud_opacity() const { return 1.0; }

void cockpit_t::scope(std::int32_t, std::weak_ptr<const void>, bool) {}
void cockpit_t::show_dark(std::int32_t, float) {}
spotlight_state_t cockpit_t::dark_state() const { return {false, -1, 0}; }
void cockpit_t::show_alert(bool) {}
void cockpit_t::show_anacoustic(bool) {}
void cockpit_t::set_miasma(std::int32_t, bool) {}

void cockpit_t::pop_item(std::int32_t, horizontal_t<int>, std::int32_t) {}
void cockpit_t::pop_exclamation(horizontal_t<int>) {}
void cockpit_t::pop_image(std::int32_t, horizontal_t<int>) {}
void cockpit_t::pop_shape(std::int32_t, horizontal_t<int>) {}

}  // namespace velkor::Interface
